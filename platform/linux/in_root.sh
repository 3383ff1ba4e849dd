#!/usr/bin/env bash
# Runs a program inside a root made by debian_root.sh, as if that were the
# whole system: the root read-only, with a /dev and /proc of its own and an
# empty /tmp, /home and /root (the home folder, HOME), and the working
# directory kept where the root has it (bubblewrap's way; HOME otherwise).
# The program ends when the caller does. It shares this machine's network
# and X servers (their sockets are in /tmp/.X11-unix, which is shared too).
#
#   platform/linux/in_root.sh <root> [bubblewrap option]... -- <program> [argument]...
#
# The options are bubblewrap's (bwrap(1)): --bind SRC DEST and --ro-bind
# SRC DEST show this machine's folders in the root, --setenv NAME VALUE sets
# the program's environment, --chdir DIR its working directory. A folder
# bound elsewhere than in /tmp, /home or /root gets its mount point (an empty
# folder) made in the root first. The caller's LD_PRELOAD and sanitizer
# settings, which name this machine's libraries, stay out.
set -euo pipefail

root=$(readlink -f -- "${1:?usage: $0 <root> [bubblewrap option]... -- <program> [argument]...}")
shift
[ -f "$root.complete" ] || { echo "in_root.sh: $root is no complete root (see debian_root.sh)" >&2; exit 1; }

options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    case "$1" in
        --bind | --ro-bind | --bind-try | --ro-bind-try)
            [ $# -ge 3 ] || { echo "in_root.sh: $1 wants a source and a destination" >&2; exit 2; }
            case "$3" in
                /tmp/* | /home/* | /root/*) ;;
                /*) [ -d "$root$3" ] || mkdir -p -- "$root$3" ;;
                *) echo "in_root.sh: $1 $2 $3: the destination must be an absolute path" >&2; exit 2 ;;
            esac
            options+=("$1" "$2" "$3")
            shift 3
            ;;
        *)
            options+=("$1")
            shift
            ;;
    esac
done
[ "${1:-}" = -- ] && [ $# -ge 2 ] || { echo "in_root.sh: no program after --" >&2; exit 2; }
shift

exec env -u LD_PRELOAD -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS \
    bwrap --ro-bind "$root" / --dev /dev --proc /proc --tmpfs /tmp --tmpfs /home --tmpfs /root \
    --bind-try /tmp/.X11-unix /tmp/.X11-unix --setenv HOME /root --die-with-parent \
    "${options[@]}" -- "$@"
