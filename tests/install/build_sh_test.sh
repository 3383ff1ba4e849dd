#!/bin/bash
# build.sh with no command or an unknown one prints its whole usage, the
# comment block at its top, and every command it accepts is named there.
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
