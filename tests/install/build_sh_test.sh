#!/bin/bash
# The first words of build.sh: with no command or an unknown one it prints its
# whole usage, the comment block at its top, and every command it accepts is
# named there; without root it tells a command that installs what is missing.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
script=$1/build.sh

for arguments in "" "no-such-command"; do
    status=0
    # shellcheck disable=SC2086 # no argument at all for the first case
    bash "$script" $arguments >"$WORK/usage" 2>&1 || status=$?
    [ "$status" -eq 2 ] || fail "build.sh $arguments: status $status, not 2"
    awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$script" >"$WORK/header"
    diff "$WORK/header" "$WORK/usage" >&2 || fail "build.sh $arguments: the usage is not the whole comment block"
done

commands=$(sed -n '/^case "\$command" in/,/^esac/ s/^    \([a-z][a-z-]*\))$/\1/p' "$script")
[ -n "$commands" ] || fail "found no commands in build.sh"
for command in $commands; do
    grep -q "^  \./build\.sh $command\b" "$WORK/usage" || fail "the usage does not name '$command'"
done
echo "usage: the whole comment block, every command named ($(echo $commands))"

# A user who is not root, on a machine that lacks the packages, is told one
# command that works there: through sudo where it exists, otherwise su. The
# command is then run against stand-ins for sudo, su and apt-get, which must
# see the package lists refreshed and every missing package installed.
tools="$WORK/tools"
mkdir -p "$tools"
for tool in dirname grep sh cat; do
    ln -s "$(command -v "$tool")" "$tools/$tool"
done
printf '#!/bin/sh\necho 1000\n' >"$tools/id"
printf '#!/bin/sh\nexit 1\n' >"$tools/dpkg-query"            # nothing is installed
printf '#!/bin/sh\necho "apt-get $*" >>"$APT_LOG"\n' >"$tools/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$WORK/sudo"
printf '#!/bin/sh\n[ "$1" = -c ] && exec sh -c "$2"\n' >"$tools/su"
chmod +x "$tools"/* "$WORK/sudo"
bash_path=$(command -v bash)

for helper in sudo su; do
    [ "$helper" = sudo ] && ln -sf "$WORK/sudo" "$tools/sudo" || rm -f "$tools/sudo"
    status=0
    PATH="$tools" "$bash_path" "$script" run >"$WORK/out" 2>"$WORK/err" || status=$?
    [ "$status" -eq 1 ] || fail "with $helper: status $status, not 1"
    line=$(grep '^  ' "$WORK/err") || fail "with $helper: no command to run: $(cat "$WORK/err")"
    case "$line" in
        "  sudo apt-get update && sudo apt-get install -y cmake "*) [ "$helper" = sudo ] ;;
        "  su -c 'apt-get update && apt-get install -y cmake "*"'") [ "$helper" = su ] ;;
        *) false ;;
    esac || fail "with $helper: the wrong command: $line"

    export APT_LOG="$WORK/apt-$helper.log"
    PATH="$tools" sh -c "$line" || fail "with $helper: the command failed: $line"
    packages=$(sed -n 's/^RUN_PACKAGES=(\(.*\))$/\1/p' "$script")
    [ "$(cat "$APT_LOG")" = "apt-get update
apt-get install -y $packages" ] || fail "with $helper: apt-get was run as: $(cat "$APT_LOG")"
done
echo "a user without root is told a working command, with sudo and with su"
