#!/usr/bin/env bash
# Builds the libraries the game links for a foreign target (the browser or
# 64-bit Windows): SDL2, SDL2_image, SDL2_mixer and SDL2_ttf with zlib,
# libpng, FreeType and (for Windows) libxmp, all from Debian's own source
# packages, as static libraries in one prefix. What is built, and how, is
# recipe.sh's, and that of the target's own folder where it has one (web/).
#
#   platform/deps/build_deps.sh web|windows
#
# The last line printed is the prefix, to hand to CMake as
# CMAKE_FIND_ROOT_PATH. A build is kept in the cache (outside the clone) under
# a key made of the target, the source versions, the recipe, the target's
# toolchain and the compiler, and is reused while none of them changes.
#
# The sources come through a private apt configuration with deb-src copies of
# the machine's own Debian sources, so the system's configuration is left
# alone. Where a suite lists a version that its mirror no longer serves (a
# security update not yet mirrored, say), the next older one is taken.
#
# Environment: ZARKOVANE_DEPS_CACHE (default ~/.cache/zarkovane/deps).
set -euo pipefail

target=${1:-}
here=$(cd "$(dirname "$0")" && pwd)
repository=$(cd "$here/../.." && pwd)
cache=${ZARKOVANE_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zarkovane/deps}
jobs=$(nproc 2>/dev/null || echo 2)

case "$target" in
    web)
        toolchain_file=
        compiler_version=$(emcc --version | sed -n 1p)
        ;;
    windows)
        toolchain_file=$repository/platform/windows/mingw-w64-x86_64.cmake
        compiler_version=$(x86_64-w64-mingw32-g++-win32 --version | sed -n 1p)
        ;;
    *)
        echo "usage: $0 web|windows" >&2
        exit 2
        ;;
esac
# shellcheck source=recipe.sh
. "$here/recipe.sh"
# A target's own folder, where it has one, holds its recipe.sh (sourced after
# the shared one, whose choices it may replace) and the files that recipe
# uses; all of them are part of that target's key.
target_files=()
if [ -d "$here/$target" ]; then
    mapfile -t target_files < <(find "$here/$target" -type f | LC_ALL=C sort)
    # shellcheck source=web/recipe.sh
    . "$here/$target/recipe.sh"
fi

log() { echo "== deps($target): $*" >&2; }

# --- the sources -------------------------------------------------------------------

apt_dir=$cache/apt
sources_dir=$cache/sources

# deb-src twins of the machine's Debian entries, in both of apt's formats.
write_source_entries() {
    local parts=$apt_dir/etc/sources.list.d
    rm -rf "$parts" && mkdir -p "$parts"
    : > "$apt_dir/etc/sources.list"
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        # One stanza per paragraph; only those that fetch Debian's own archive.
        awk -v RS= -v ORS='\n\n' '/URIs:[^\n]*debian/ && /Types:[^\n]*deb/ {
                 sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$file" > "$parts/$(basename "$file")"
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        sed -n 's/^[[:space:]]*deb\([[:space:]].*debian.*\)$/deb-src\1/p' "$file" >> "$apt_dir/etc/sources.list"
    done
}

private_apt() {
    mkdir -p "$apt_dir"/{etc/preferences.d,lists/partial,cache/archives/partial}
    cat > "$apt_dir/apt.conf" <<EOF
Dir::Etc::SourceList "$apt_dir/etc/sources.list";
Dir::Etc::SourceParts "$apt_dir/etc/sources.list.d";
Dir::Etc::Preferences "$apt_dir/etc/preferences";
Dir::Etc::PreferencesParts "$apt_dir/etc/preferences.d";
Dir::State::Lists "$apt_dir/lists";
Dir::State::Status "/var/lib/dpkg/status";
Dir::Cache "$apt_dir/cache";
APT::Sandbox::User "$(id -un)";
EOF
    write_source_entries
    export APT_CONFIG=$apt_dir/apt.conf
    log "reading Debian's source lists"
    if ! apt-get update -qq >&2; then
        # Lists fetched before still name the versions the cache was built from.
        ls "$apt_dir"/lists/*Sources* >/dev/null 2>&1 || { log "cannot read the source lists"; exit 1; }
        log "using the source lists fetched before"
    fi
}

# The newest version of a source package that can be fetched; its .dsc lands
# in $sources_dir. Prints the .dsc's name.
fetch_source() {
    local package=$1 version dsc
    for version in $(apt-cache showsrc --only-source "$package" 2>/dev/null |
                     sed -n 's/^Version: //p' | sort -u | sort -rV); do
        dsc=${package}_${version#*:}.dsc
        if [ -f "$sources_dir/$dsc" ] ||
           (cd "$sources_dir" && apt-get source -qq --download-only "$package=$version" >/dev/null 2>&1); then
            echo "$dsc"
            return 0
        fi
        log "$package $version cannot be fetched, trying an older one"
    done
    log "no version of $package can be fetched"
    return 1
}

mkdir -p "$cache" "$sources_dir"

# The sources are shared by every target, each target's build is its own: a
# build for the browser need not wait for one for Windows.
exec 9> "$cache/.lock-sources"
flock 9
private_apt
dscs=()
for package in "${SOURCE_PACKAGES[@]}"; do
    dscs+=("$(fetch_source "$package")")
done
exec 9>&-
exec 9> "$cache/.lock-$target"
flock 9

key=$( { echo "$target"; printf '%s\n' "${dscs[@]}"; echo "$compiler_version";
         cat "$here/recipe.sh" ${toolchain_file:+"$toolchain_file"} "${target_files[@]}"; } | sha256sum | cut -c1-16)
prefix=$cache/$target-$key
if [ -f "$prefix/.complete" ]; then
    log "reusing $prefix"
    echo "$prefix"
    exit 0
fi

# Runs a step of a package's build with its output in the package's log,
# showing the log's end when the step fails.
logged() {
    local package=$1
    shift
    "$@" >> "$work/$package.log" 2>&1 || { tail -n 40 "$work/$package.log" >&2; exit 1; }
}

work=$cache/work-$target
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
for dsc in "${dscs[@]}"; do
    package=${dsc%%_*}
    log "unpacking $dsc"
    # apt checked the files against the archive's signed lists; dpkg-source
    # checks them again, and its word on the signature, which needs Debian's
    # keyring, goes to the log.
    logged "$package" dpkg-source --no-copy -x "$sources_dir/$dsc" "$work/$package"
    # Each library's licence goes with the prefix, for whatever ships it.
    install -D -m 644 "$work/$package/debian/copyright" "$prefix/share/licenses/$package/copyright"
done

# --- the build ---------------------------------------------------------------------

build_libraries

rm -rf "$work"
touch "$prefix/.complete"
# Builds for older sources or an older recipe are of no more use.
for old in "$cache/$target"-*; do
    [ "$old" = "$prefix" ] || rm -rf "$old"
done
log "built $prefix"
echo "$prefix"
