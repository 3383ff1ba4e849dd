#!/usr/bin/env bash
# Makes a Debian root with mmdebstrap, or reuses the one made before: the
# portable Linux game is built in a Debian 11 root (so that it asks for no
# newer glibc than 2.31), and played in minimal roots of several Debian
# releases by its tests.
#
#   platform/linux/debian_root.sh <name> <suite> [package]...
#
# The root holds Debian's essential packages and the packages named, with what
# they depend on, from Debian's archive (and its security and point updates).
# The last line printed is its folder, to run programs in with in_root.sh.
#
# A root is kept in the cache (outside the clone) under a key made of its
# name, the suite, the packages and this script, and reused while none of them
# changes; a root of the same name under another key is removed once the new
# one is complete. Roots are only ever read once made. Environment:
# ZARKOVANE_ROOTS_CACHE (default ~/.cache/zarkovane/roots),
# ZARKOVANE_DEBIAN_MIRROR (default http://deb.debian.org).
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 <name> <suite> [package]..." >&2
    exit 2
fi
name=$1
suite=$2
shift 2
packages=("$@")
cache=${ZARKOVANE_ROOTS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zarkovane/roots}
mirror=${ZARKOVANE_DEBIAN_MIRROR:-http://deb.debian.org}

log() { echo "== root($name): $*" >&2; }

key=$( { echo "$name $suite"; printf '%s\n' "${packages[@]}"; cat "$0"; } | sha256sum | cut -c1-16)
root=$cache/$name-$key
mkdir -p "$cache"
exec 9>"$cache/.lock-$name"
flock -w 3600 9 || { log "another build has been making this root for an hour; giving up"; exit 1; }
if [ -f "$root.complete" ]; then
    log "reusing $root"
    echo "$root"
    exit 0
fi

log "making a Debian $suite root with ${packages[*]:-no more packages} in $root"
rm -rf "$root" "$root.making"
# The essential packages and the ones asked for, nothing recommended; the
# package lists and downloads are not kept.
include=$(IFS=,; echo "${packages[*]}")
if ! mmdebstrap --quiet --mode=root --variant=essential --aptopt='APT::Install-Recommends "false"' \
        ${include:+--include="$include"} "$suite" "$root.making" \
        "deb $mirror/debian $suite main" "deb $mirror/debian $suite-updates main" \
        "deb $mirror/debian-security $suite-security main" >&2; then
    rm -rf "$root.making"
    log "mmdebstrap could not make the root"
    exit 1
fi
mv "$root.making" "$root"
touch "$root.complete"
for old in "$cache/$name"-*; do
    case "$old" in
        "$root" | "$root.complete") ;;
        *) rm -rf "$old" ;;
    esac
done
log "made $root"
echo "$root"
