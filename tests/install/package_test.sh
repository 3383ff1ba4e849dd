#!/bin/bash
# The Debian package, built with CPack from the build tree's install rules.
#   package_test.sh build    <build dir> <package dir> <source dir>
#   package_test.sh contents <build dir> <package dir> <source dir>
#   package_test.sh runs     <build dir> <package dir> <source dir>
#   package_test.sh lintian  <build dir> <package dir> <source dir>
# `build` makes the one .deb the other checks read.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
check=$1
build=$2
package_dir=$3
source_dir=$4

for tool in cpack dpkg-deb dpkg-parsechangelog dpkg-shlibdeps file lintian; do
    command -v "$tool" >/dev/null || fail "$tool is missing (./build.sh test installs it)"
done
version=$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -S Version)
deb=$package_dir/zarkovane_${version}_$(dpkg --print-architecture).deb

case "$check" in
    build)
        rm -rf "$package_dir"
        cpack --config "$build/CPackConfig.cmake" -B "$package_dir" >"$WORK/cpack.log" 2>&1 ||
            fail "cpack failed:
$(cat "$WORK/cpack.log")"
        [ -f "$deb" ] || fail "no $deb; cpack made: $(ls "$package_dir")"
        ;;

    contents)
        # The layout under /usr, every entry root's, the font linked to the
        # font package's copy by a relative link that holds on this machine.
        dpkg-deb -c "$deb" >"$WORK/listing"
        names=$(awk '$1 !~ /^d/ { print $6 }' "$WORK/listing" | sed 's|^\./usr/||' | LC_ALL=C sort)
        [ "$names" = "$(LC_ALL=C sort <<<"$INSTALLED_FILES")" ] || fail "the package's files differ from the layout:
$(diff <(LC_ALL=C sort <<<"$INSTALLED_FILES") <(echo "$names"))"
        awk '$2 != "root/root" { bad = 1; print } END { exit bad }' "$WORK/listing" >&2 ||
            fail "entries not owned by root"
        font=$(awk '$6 == "./usr/share/games/zarkovane/assets/fonts/arial.ttf" { print $1, $8 }' "$WORK/listing")
        case "$font" in
            l*" ../"*)
                target=$(realpath -m "/usr/share/games/zarkovane/assets/fonts/${font#* }")
                [ -f "$target" ] || fail "the font link ${font#* } leads to $target, which this machine lacks"
                dpkg-deb -f "$deb" Depends | grep -q 'fonts-liberation2' || fail "links the font without depending on it"
                ;;
            -*) ;;  # the bundled copy
            *) fail "the font is neither a relative link nor a file: $font" ;;
        esac
        [ "$(dpkg-deb -f "$deb" Package)" = zarkovane ] || fail "wrong package name"
        [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the version is not the changelog's $version"
        [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "not in section games"
        dpkg-deb -f "$deb" Depends | grep -q 'libsdl2-2.0-0 (>=' || fail "no library dependencies computed"
        # The other places that name the version follow the changelog.
        grep -q "<release version=\"$version\"" "$source_dir/packaging/io.github.zarkovane.Zarkovane.metainfo.xml" ||
            fail "the AppStream data has no release $version"
        grep -q "^\.TH ZARKOVANE 6 .* \"Zarkovane $version\"" "$source_dir/packaging/zarkovane.6" ||
            fail "the manual page is not that of version $version"
        ;;

    runs)
        # Unpacked into a directory, next to what its dependencies install
        # (here: the machine's own font package), the game starts with every
        # asset, stripped as a package's program must be.
        dpkg -x "$deb" "$WORK/root"
        expect_installed_files "$WORK/root/usr"
        if [ -L "$WORK/root/usr/share/games/zarkovane/assets/fonts/arial.ttf" ]; then
            mkdir -p "$WORK/root/usr/share/fonts/truetype"
            ln -s /usr/share/fonts/truetype/liberation2 "$WORK/root/usr/share/fonts/truetype/liberation2"
        fi
        expect_usable_files "$WORK/root/usr"
        file -b "$WORK/root/usr/lib/games/zarkovane/zarkovane" | grep -q ', stripped' || fail "the game is not stripped"
        expect_game_starts "$WORK/root/usr/games/zarkovane"
        expect_usage "$WORK/root/usr/games/zarkovane"
        ;;

    lintian)
        # Every tag is shown in the log; an error fails.
        lintian --fail-on error --display-level '>=info' --tag-display-limit 0 "$deb" 2>&1 | tee "$WORK/lintian.log" ||
            fail "lintian reports errors:
$(grep '^E:' "$WORK/lintian.log")"
        ;;

    *)
        fail "unknown check '$check'"
        ;;
esac
echo "package $check: as expected"
