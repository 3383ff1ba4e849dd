#!/bin/bash
# The files the desktop reads are valid, each by its own tool, without one
# warning:
#   metadata_test.sh desktop_entry <file>
#   metadata_test.sh appstream     <file>
#   metadata_test.sh manual_page   <file>
# and what the manual page and the AppStream data tell a player is what the
# game does:
#   metadata_test.sh controls      <file>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
check=$1
file=$2
[ -f "$file" ] || fail "no $file"

status=0
case "$check" in
    desktop_entry)
        # A sound entry gives no output at all, not even a hint. It starts the
        # launcher by name, shows the theme's icon and sits in the games menu.
        desktop-file-validate "$file" >"$WORK/out" 2>&1 || status=$?
        [ -s "$WORK/out" ] && status=1
        for line in Type=Application Exec=zarkovane Icon=zarkovane "Categories=Game;ArcadeGame;"; do
            grep -qx "$line" "$file" || { echo "no $line" >>"$WORK/out"; status=1; }
        done
        ;;
    appstream)
        # Errors and warnings fail the validation; infos (a missing content
        # rating is one) do not, so they are looked for too.
        appstreamcli validate --no-net "$file" >"$WORK/out" 2>&1 || status=$?
        grep -E '^[EWI]: ' "$WORK/out" >/dev/null && status=1
        ;;
    manual_page)
        # man prints the formatted page on standard output and every
        # formatting warning on standard error.
        LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" >/dev/null 2>"$WORK/out" || status=$?
        [ -s "$WORK/out" ] && status=1
        ;;
    controls)
        # The text as one line: the page as man shows it, or the XML as is.
        if [[ "$file" == *.6 ]]; then
            LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$file" 2>/dev/null >"$WORK/text" || status=$?
        else
            cp "$file" "$WORK/text"
        fi
        text=$(tr -s ' \n' '  ' <"$WORK/text" | sed 's/‐ //g')
        : >"$WORK/out"
        # There is no music, only a slider for it.
        if grep -qiE 'of the music|music volume|volumes' <<<"$text"; then
            echo "promises music" >>"$WORK/out"
        fi
        for said in "has no music" "Escape does nothing" "[ESC] Settings" "held for one second"; do
            grep -qF "$said" <<<"$text" || echo "does not say: $said" >>"$WORK/out"
        done
        [ -s "$WORK/out" ] && status=1
        ;;
    *)
        fail "unknown check '$check'"
        ;;
esac
cat "$WORK/out"
[ "$status" -eq 0 ] || fail "$check: $file is not valid"
echo "$check: $file is valid"
