#!/usr/bin/env bash
# What the portable game finds in a Debian root without SDL (prepare.sh), as
# that root's own dynamic linker resolves it:
#
#   libraries_test.sh <in_root.sh> <root> <unpacked folder> <player's folder>
#
# ldd, run there on the game unpacked in the player's folder, finds every
# library the game links, all of them glibc's; and the root has no SDL.
set -euo pipefail
in_root=$1
root=$2
unpacked=$3
player=$4/$(basename "$unpacked")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

sdl=$("$in_root" "$root" -- find / -xdev -iname '*libSDL*' -print) || fail "cannot look for SDL in $root"
[ -z "$sdl" ] || fail "the root $root has an SDL of its own: $sdl"

found=$("$in_root" "$root" --ro-bind "$unpacked" "$player" -- ldd "$player/bin/zarkovane") ||
    fail "ldd in $root: $found"
! grep -q "not found" <<<"$found" || fail "ldd in $root finds no library for:
$found"
while read -r library _; do
    case "$library" in
        linux-vdso.so.1 | /lib64/ld-linux-x86-64.so.2) ;;
        libc.so.6 | libm.so.6 | libpthread.so.0 | libdl.so.2 | librt.so.1) ;;
        *) fail "ldd in $root shows $library, which is no part of glibc:
$found" ;;
    esac
done <<<"$found"
echo "in $(basename "$root"): $(awk '{ print $1 }' <<<"$found" | tr '\n' ' ')"
