#!/usr/bin/env bash
# The Windows game as files, read with mingw-w64's binutils, icoutils and
# unzip, before anything runs them:
#
#   package_test.sh program <zarkovane.exe> <source dir> <version> <wine prefix>
#       a 64-bit windowed program (no console window opens for it) that
#       needs no DLL but Windows' own, with the game's icon and version, and
#       a manifest: aware of each monitor's scale, the versions of Windows
#       it is made for
#   package_test.sh zip <zip> <source dir> <version>
#       one folder: the program, assets/ (without the source tree's
#       README.md), README.txt, LICENSE.txt and the licences of everything
#       linked in; every text file named .txt, with Windows' line ends
#   package_test.sh installer <setup.exe> <source dir> <version>
#       a 64-bit Windows program, as 64-bit Windows without 32-bit support
#       needs, with the game's version, maker and copyright
#   package_test.sh uninstaller <Uninstall.exe> <source dir> <version>
#       the uninstaller that the installer wrote: the same, named as itself
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zarkovane-windows-test.XXXXXX") || fail "no temporary directory"
trap 'rm -rf "$WORK"' EXIT

# The libraries linked into the game, each with its licence folder: the
# upstream licences that the SDL libraries install, the Debian copyright
# files of every source package built, and mingw-w64's C and GCC runtimes.
LICENCE_FOLDERS="SDL2
SDL2_image
SDL2_mixer
SDL2_ttf
freetype
gcc-mingw-w64
libpng1.6
libsdl2
libsdl2-image
libsdl2-mixer
libsdl2-ttf
libxmp
mingw-w64
zlib"

# A 64-bit Windows program with a window and no console.
expect_windowed_64_bit() {
    local headers
    headers=$(x86_64-w64-mingw32-objdump -p "$1") || fail "$1 is not a Windows program"
    grep -q "file format pei-x86-64" <<<"$headers" || fail "$1 is not a 64-bit Windows program"
    grep -Eq "^Subsystem[[:space:]]+00000002" <<<"$headers" ||
        fail "$1 is not a windowed program: $(grep ^Subsystem <<<"$headers")"
}

# The version information, as binutils reads the resources back: the
# game's version, name, maker and copyright (the first line of LICENSE that
# names one), with its own description and file name.
expect_version() {
    local file=$1 source=$2 version=$3 description=$4 name=$5
    local resources numbers copyright
    resources=$(x86_64-w64-mingw32-windres --input-format=coff --output-format=rc --input="$file") ||
        fail "binutils reads no resources from $file"
    numbers=$(sed -E 's/^([0-9]+)\.([0-9]+)\.([0-9]+).*/\1, \2, \3, 0/' <<<"$version")
    copyright=$(grep -m 1 '^Copyright ' "$source/LICENSE")
    local line
    for line in "FILEVERSION $numbers" "PRODUCTVERSION $numbers" \
                "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
                "VALUE \"ProductName\", \"Zarkovane\"" "VALUE \"FileDescription\", \"$description\"" \
                "VALUE \"OriginalFilename\", \"$name\"" \
                "VALUE \"CompanyName\", \"The Zarkovane developers\"" \
                "VALUE \"LegalCopyright\", \"$copyright\""; do
        grep -qF "$line" <<<"$resources" || fail "the version information of $file lacks: $line"
    done
}

check_program() {
    local exe=$1 source=$2 version=$3 prefix=$4
    expect_windowed_64_bit "$exe"

    # Every DLL it imports is one of Windows' own, as wine's system folder
    # has them: no C++ runtime, no SDL.
    local dll
    while read -r dll; do
        [ -n "$(find "$prefix/drive_c/windows/system32" -maxdepth 1 -iname "$dll" -print -quit)" ] ||
            fail "$exe needs $dll, which is not part of Windows"
    done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')

    expect_version "$exe" "$source" "$version" "Zarkovane" "zarkovane.exe"

    # The manifest Windows reads before it starts the program (RT_MANIFEST,
    # 1): per-monitor DPI awareness, v2 first, for the window to be drawn
    # sharp in its own pixels at any display scale; and Windows 7 to 11 as
    # the versions it is made for.
    local manifest
    manifest=$(wrestool --extract --raw --type=24 --name=1 "$exe") || fail "no manifest in $exe"
    local element
    for element in '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>' \
                   '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>' \
                   '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
                   '<supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"/>' \
                   '<supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"/>' \
                   '<supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>' \
                   '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>'; do
        grep -qF "$element" <<<"$manifest" || fail "the manifest of $exe lacks $element"
    done
    /usr/bin/python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parseString(sys.stdin.buffer.read())' \
        <<<"$manifest" || fail "the manifest of $exe is no well-formed XML"

    # The icon: every picture of the committed .ico, the same pixels.
    mkdir -p "$WORK/resource" "$WORK/from-program" "$WORK/committed"
    wrestool --extract --type=group_icon --output="$WORK/resource" "$exe" || fail "no icon in $exe"
    [ "$(find "$WORK/resource" -name '*.ico' | wc -l)" -eq 1 ] || fail "not exactly one icon in $exe"
    icotool --extract --output="$WORK/from-program" "$WORK/resource"/*.ico
    icotool --extract --output="$WORK/committed" "$source/packaging/icons/zarkovane.ico"
    # icotool names each picture <stem>_<index>_<width>x<height>x<bits>.png.
    local sizes
    sizes=$(cd "$WORK/committed" && ls | sed 's/.*_//' | sort)
    [ "$(cd "$WORK/from-program" && ls | sed 's/.*_//' | sort)" = "$sizes" ] ||
        fail "the program's icon has other sizes than packaging/icons/zarkovane.ico ($sizes)"
    local picture
    for picture in "$WORK/committed"/*.png; do
        cmp -s "$picture" "$WORK/from-program"/*_"${picture##*_}" ||
            fail "the program's icon differs from packaging/icons/zarkovane.ico at ${picture##*_}"
    done
}

check_zip() {
    local zip=$1 source=$2 version=$3
    local top=zarkovane-$version-win64
    unzip -q "$zip" -d "$WORK/unpacked" || fail "unzip cannot read $zip"
    [ "$(ls "$WORK/unpacked")" = "$top" ] || fail "the zip does not hold the one folder $top: $(ls "$WORK/unpacked")"
    local folder=$WORK/unpacked/$top

    # Every text file: a name that Windows opens as text, and Windows' line
    # ends on every line.
    local path
    while read -r path; do
        grep -Iq . "$folder/$path" || continue
        [[ $path == *.txt ]] || fail "$path is text without a .txt name"
        [ "$(grep -c '' "$folder/$path")" = "$(grep -c $'\r$' "$folder/$path")" ] ||
            fail "$path has lines without Windows' line end"
    done < <(cd "$folder" && find . -type f -printf '%P\n')

    # The program, the readme, the licence and assets/ as in the source,
    # nothing else: the source tree's assets/README.md speaks of Linux, and
    # the font's licence is named as text.
    local expected actual
    expected=$( { echo zarkovane.exe; echo README.txt; echo LICENSE.txt;
                  (cd "$source" && find assets -type f -not -path assets/README.md | sed 's|/LICENSE$|/LICENSE.txt|'); } |
                LC_ALL=C sort)
    actual=$(cd "$folder" && find . -type f -not -path './licenses/*' | sed 's|^\./||' | LC_ALL=C sort)
    [ "$actual" = "$expected" ] || fail "the zip's files differ:
$(diff <(echo "$expected") <(echo "$actual"))"
    # The text files' words are the source's.
    same_text() { cmp -s <(tr -d '\r' <"$1") <(tr -d '\r' <"$2"); }
    same_text "$folder/LICENSE.txt" "$source/LICENSE" || fail "LICENSE.txt is not the game's LICENSE"
    same_text "$folder/assets/fonts/LICENSE.txt" "$source/assets/fonts/LICENSE" ||
        fail "assets/fonts/LICENSE.txt is not the font's licence"
    while read -r path; do
        cmp -s "$folder/$path" "$source/$path" || fail "$path differs from the source's"
    done < <(cd "$source" && find assets -type f -not -path assets/README.md -not -name LICENSE)

    # A licence folder for each library linked in, each with text files
    # that name a copyright, and a README.txt that names every folder and
    # gives FreeType's credit, which its licence asks of binaries.
    actual=$(cd "$folder/licenses" && find . -mindepth 1 -maxdepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort)
    [ "$actual" = "$(LC_ALL=C sort <<<"$LICENCE_FOLDERS")" ] || fail "the licence folders differ:
$(diff <(LC_ALL=C sort <<<"$LICENCE_FOLDERS") <(echo "$actual"))"
    local licence
    for licence in "$folder"/licenses/*/*; do
        [[ $licence == *.txt ]] || fail "${licence#"$folder"/} does not open as text on Windows"
        grep -qi copyright "$licence" || fail "${licence#"$folder"/} names no copyright"
    done
    local readme=$folder/licenses/README.txt
    [ "$(cd "$folder/licenses" && find . -maxdepth 1 -type f)" = "./README.txt" ] ||
        fail "licenses/ holds other files than the folders and README.txt"
    while read -r licence; do
        grep -Eq "(^|[ ,])$licence([ ,]|$)" "$readme" || fail "licenses/README.txt does not name $licence"
    done <<<"$LICENCE_FOLDERS"
    grep -qF "Portions of this software are copyright (c) The FreeType Project" "$readme" ||
        fail "licenses/README.txt lacks FreeType's credit"
}

case "${1:-}" in
    program) check_program "$2" "$3" "$4" "$5" ;;
    zip) check_zip "$2" "$3" "$4" ;;
    installer)
        expect_windowed_64_bit "$2"
        expect_version "$2" "$3" "$4" "Zarkovane $4 Setup" "$(basename "$2")"
        ;;
    uninstaller)
        expect_windowed_64_bit "$2"
        expect_version "$2" "$3" "$4" "Zarkovane $4 Uninstall" "Uninstall.exe"
        ;;
    *) fail "usage: $0 program|zip|installer|uninstaller ..." ;;
esac
echo "ok: $1"
