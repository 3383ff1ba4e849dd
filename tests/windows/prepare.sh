#!/usr/bin/env bash
# What every Windows test starts from, made again for each test run:
#
#   <stage>/zarkovane-<version>-win64/  the zip unpacked, as a player unpacks it
#   <stage>/wine-prefix/                a fresh wine prefix (a Windows of its
#                                       own), which each test program copies
#   <stage>/home/                       the home folder wine saw meanwhile
#   <stage>/prefixes/                   the test programs' copies, made and
#                                       removed by them (wine_prefix.cpp)
#
#   prepare.sh <zip> <stage>
#
# Everything an earlier run left there goes first, copies of killed test
# programs among it.
#
# A new prefix's first boot is slow and the same each time for one wine and
# one set of wine settings, so the booted prefix is kept in a cache outside
# the clone, under a key made of wine's version, the settings and this
# script, and copied from there. Environment: ZARKOVANE_WINE_CACHE (default
# ~/.cache/zarkovane/wine).
#
# The wine settings (quiet, no menu entries on this machine's desktop) come
# from the test's environment.
set -euo pipefail
zip=$1
stage=$2
cache=${ZARKOVANE_WINE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zarkovane/wine}

[ -f "$zip" ] || { echo "FAIL: no $zip: build it with ./build.sh windows" >&2; exit 1; }
rm -rf "$stage"
mkdir -p "$stage/home"
unzip -q "$zip" -d "$stage"

key=$( { wine --version 2>/dev/null; echo "${WINEDLLOVERRIDES:-}"; cat "$0"; } | sha256sum | cut -c1-16)
booted=$cache/prefix-$key
# The home folder of the boot, which the prefix's user folders lead into.
boot_home=$cache/home
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ ! -f "$booted/system.reg" ]; then
    echo "Booting a wine prefix for $(wine --version 2>/dev/null) into $booted"
    rm -rf "$cache/booting" "$boot_home"
    mkdir -p "$boot_home"
    WINEPREFIX=$cache/booting HOME=$boot_home wine wineboot --init
    # The prefix is complete once its server has written it out and ended.
    WINEPREFIX=$cache/booting wineserver --wait
    [ -f "$cache/booting/system.reg" ] || { echo "FAIL: wineboot made no prefix in $cache/booting" >&2; exit 1; }
    for old in "$cache"/prefix-*; do
        [ "$old" = "$booted" ] || rm -rf "$old"
    done
    mv "$cache/booting" "$booted"
fi
cp -a "$booted" "$stage/wine-prefix"
flock -u 9

# Here, the user folders lead into the stage's home folder instead.
while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    case "$target" in
        "$boot_home" | "$boot_home"/*) ln -sfn "$stage/home${target#"$boot_home"}" "$link" ;;
    esac
done < <(find "$stage/wine-prefix/drive_c/users" -type l -print0)
