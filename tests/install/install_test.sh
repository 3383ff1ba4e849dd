#!/bin/bash
# `cmake --install` of the build tree given as the first argument, into a
# staging directory with DESTDIR under a prefix that is not where the tree
# ends up: the layout is right, and the launcher runs the game with every
# asset from there, by its own path, through a link and by name on the PATH.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
build=$1

DESTDIR="$WORK/staging" cmake --install "$build" --prefix /opt/zarkovane >"$WORK/install.log" 2>&1 ||
    fail "cmake --install failed:
$(cat "$WORK/install.log")"
root=$WORK/staging/opt/zarkovane
[ -d "$root" ] || fail "nothing was installed under DESTDIR and the prefix"

expect_layout "$root"
expect_game_starts "$root/games/zarkovane"
expect_usage "$root/games/zarkovane"

mkdir -p "$WORK/bin"
ln -s "$root/games/zarkovane" "$WORK/bin/zarkovane"
expect_usage "$WORK/bin/zarkovane"
PATH="$root/games:$PATH" expect_usage zarkovane
echo "installed under $root: layout, headless start and usage as expected"
