#!/usr/bin/env bash
# What every Linux test of the tarball starts from, made again for each run:
#
#   <stage>/unpacked/zarkovane-<version>-linux-x86_64/  the tarball unpacked,
#                                        as a player unpacks it
#   <stage>/roots/<name>                 the Debian roots it is played in
#                                        (links to the cached roots)
#
#   prepare.sh <tarball> <stage>
#
# The roots are a player's desktop without SDL: Debian's essential packages
# and the X client libraries that SDL loads, with Mesa's OpenGL driver in
# debian11 and debian12, and without it in debian12-without-gl. Each is made
# once by platform/linux/debian_root.sh and kept, under a key of its
# packages, in its cache.
set -euo pipefail
tarball=$1
stage=$2
platform=$(cd "$(dirname "$0")/../../platform/linux" && pwd)

[ -f "$tarball" ] || { echo "FAIL: no $tarball: build it with ./build.sh linux" >&2; exit 1; }
rm -rf "$stage"
mkdir -p "$stage/unpacked" "$stage/roots"
tar -xzf "$tarball" -C "$stage/unpacked"

x_libraries=(libx11-6 libxext6 libxcursor1 libxfixes3 libxi6 libxrandr2 libxss1)
gl_driver=(libgl1 libgl1-mesa-dri)
root() {
    local name=$1 made
    shift
    made=$("$platform/debian_root.sh" "play-$name" "$@" | tail -n 1)
    ln -s "$made" "$stage/roots/$name"
}
root debian11 bullseye "${x_libraries[@]}" "${gl_driver[@]}"
root debian12 bookworm "${x_libraries[@]}" "${gl_driver[@]}"
root debian12-without-gl bookworm "${x_libraries[@]}"
