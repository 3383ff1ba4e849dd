#!/bin/sh
# Writes the files of the folder that the installer packs as an NSIS list:
# a line `!insertmacro ZARKOVANE_FILE "<path>"` for each, its path under the
# folder with backslashes, in a fixed order. NSIS.template.in includes it
# to check every file after installing and after uninstalling.
#
#   list_game_files.sh <folder> <output>
#
# A name that NSIS would read as a variable or the end of a string ($, ")
# stops it, with exit status 1.
set -eu
cd "$1"
if find . -type f -name '*[$"]*' | grep -q .; then
    echo "list_game_files.sh: a file name with \$ or \" in $1" >&2
    exit 1
fi
find . -type f -printf '%P\n' | LC_ALL=C sort |
    sed 's|/|\\|g; s|.*|!insertmacro ZARKOVANE_FILE "&"|' >"$2"
