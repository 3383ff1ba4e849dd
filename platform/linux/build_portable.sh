#!/usr/bin/env bash
# Builds the portable Linux game and packs it, inside the Debian 11 root of
# build_root.sh, against the libraries that platform/deps/build_deps.sh
# builds in that root:
#
#   SOURCE_DATE_EPOCH=<seconds> platform/linux/build_portable.sh <folder> [CMake option]...
#
# writes <folder>/zarkovane-<version>-linux-x86_64.tar.gz, whose path is the
# one line it prints on its standard output. The build tree,
# <folder>/tree, is kept for the next build, and started afresh when the
# libraries or the root change. Inside the root the sources, the build tree
# and the libraries always lie at the same places, so the game is the same
# whichever folder it is built from.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repository=$(cd "$here/../.." && pwd)
out=${1:?usage: $0 <folder> [CMake option]...}
shift
: "${SOURCE_DATE_EPOCH:?the time of the sources, in seconds since 1970}"

deps=$("$repository/platform/deps/build_deps.sh" linux | tail -n 1)
root=$("$here/build_root.sh" | tail -n 1)
mkdir -p "$out/tree"
out=$(cd "$out" && pwd)
if [ "$(cat "$out/tree/.inputs" 2>/dev/null)" != "$deps $root" ]; then
    rm -rf "$out/tree"
    mkdir -p "$out/tree"
    echo "$deps $root" > "$out/tree/.inputs"
fi
rm -f "$out"/zarkovane-*-linux-x86_64.tar.gz "$out"/tree/zarkovane-*-linux-x86_64.tar.gz

inside=/tmp/zarkovane
"$here/in_root.sh" "$root" --ro-bind "$repository" "$inside/source" --bind "$out/tree" "$inside/build" \
    --ro-bind "$deps" "$inside/deps" --setenv SOURCE_DATE_EPOCH "$SOURCE_DATE_EPOCH" -- \
    bash -euo pipefail -c '
        cmake -S "$1/source" -B "$1/build" -DCMAKE_TOOLCHAIN_FILE="$1/source/platform/linux/x86_64-linux.cmake" \
            -DCMAKE_FIND_ROOT_PATH="$1/deps" -DCMAKE_BUILD_TYPE=Release "${@:3}"
        cmake --build "$1/build" -j "$2" --target tarball' \
    build "$inside" "$(nproc 2>/dev/null || echo 2)" "$@" >&2

tarballs=("$out"/tree/zarkovane-*-linux-x86_64.tar.gz)
[ ${#tarballs[@]} -eq 1 ] && [ -f "${tarballs[0]}" ] || { echo "no tarball was made in $out/tree" >&2; exit 1; }
mv -- "${tarballs[0]}" "$out/"
echo "$out/$(basename "${tarballs[0]}")"
