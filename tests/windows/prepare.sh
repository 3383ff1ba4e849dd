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
# The wine settings (quiet, no menu entries on this machine's desktop) come
# from the test's environment.
set -euo pipefail
zip=$1
stage=$2

[ -f "$zip" ] || { echo "FAIL: no $zip: build it with ./build.sh windows" >&2; exit 1; }
rm -rf "$stage"
mkdir -p "$stage/home"
unzip -q "$zip" -d "$stage"

export WINEPREFIX=$stage/wine-prefix HOME=$stage/home
wine wineboot --init
# The prefix is complete once its server has written it out and ended.
wineserver --wait
[ -f "$WINEPREFIX/system.reg" ] || { echo "FAIL: wineboot made no prefix in $WINEPREFIX" >&2; exit 1; }
