#!/usr/bin/env bash
# The tarball is the same, byte for byte, when built again from the same
# sources in another folder, at another time, under another umask:
#
#   reproducible_test.sh <tarball> <source tree> <scratch folder>
#
# copies the source tree's files (those git tracks, and new ones it does not
# ignore) into the scratch folder, builds the tarball there as
# `./build.sh linux` does, with the sources' time of the first build, and
# compares. Where they differ, the entries that differ are named and
# diffoscope, where it is installed, shows how.
set -euo pipefail
tarball=$1
source=$2
scratch=$3

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ -f "$tarball" ] || fail "no $tarball: build it with ./build.sh linux"
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct)}
rm -rf "$scratch"
copy="$scratch/another folder"
mkdir -p "$copy"
# Files git tracks but the tree lacks (deleted, not yet committed) are left out.
git -C "$source" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
        if [ -e "$source/$file" ] || [ -L "$source/$file" ]; then printf '%s\0' "$file"; fi
    done |
    tar -C "$source" --null --files-from=- --create --file=- | tar -C "$copy" --extract --file=-
# Kind to the tests beside it, which wait on a game's frames.
again=$(cd "$copy" && umask 0077 && nice -n 10 platform/linux/build_portable.sh build-linux -DZARKOVANE_WERROR=ON |
        tail -n 1)

if cmp "$tarball" "$again"; then
    echo "the same $(stat -c %s "$tarball") bytes, built again in $copy under umask 0077"
    exit 0
fi
mkdir -p "$scratch/first" "$scratch/second"
tar -xzf "$tarball" -C "$scratch/first"
tar -xzf "$again" -C "$scratch/second"
echo "--- entries (first, second):" >&2
diff <(tar -tvzf "$tarball" --numeric-owner --full-time) <(tar -tvzf "$again" --numeric-owner --full-time) >&2 || true
echo "--- contents:" >&2
diff -rq "$scratch/first" "$scratch/second" >&2 || true
if command -v diffoscope >/dev/null 2>&1; then
    diffoscope --text - "$tarball" "$again" >&2 || true
fi
fail "$again differs from $tarball"
