# What the install and package tests share: the installed tree every install
# must lay out, and the launcher's behaviour seen from outside. Sourced.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A scratch directory for this test, removed when it ends.
WORK=$(mktemp -d "${TMPDIR:-/tmp}/zarkovane-install-test.XXXXXX") || fail "no temporary directory"
trap 'rm -rf "$WORK"' EXIT

# Every file and link an install puts under its prefix, and nothing else.
INSTALLED_FILES="games/zarkovane
lib/games/zarkovane/zarkovane
share/applications/io.github.zarkovane.Zarkovane.desktop
share/doc/zarkovane/changelog.gz
share/doc/zarkovane/copyright
share/games/zarkovane/assets/fonts/arial.ttf
share/games/zarkovane/assets/images/icon.png
share/games/zarkovane/assets/images/stars_background.png
share/games/zarkovane/assets/sounds/bullet_shoot.wav
share/games/zarkovane/assets/sounds/enemy_explosion.wav
share/games/zarkovane/assets/sounds/player_explosion.wav
share/icons/hicolor/128x128/apps/zarkovane.png
share/icons/hicolor/256x256/apps/zarkovane.png
share/icons/hicolor/32x32/apps/zarkovane.png
share/icons/hicolor/48x48/apps/zarkovane.png
share/icons/hicolor/64x64/apps/zarkovane.png
share/icons/hicolor/scalable/apps/zarkovane.svg
share/man/man6/zarkovane.6.gz
share/metainfo/io.github.zarkovane.Zarkovane.metainfo.xml"

# The game's usage text under the name the launcher gives it.
USAGE="Usage: zarkovane [options]
Options:
  --width <pixels>    Set screen width (default: 800)
  --height <pixels>   Set screen height (default: 600)
  --fullscreen        Start in fullscreen mode
  --help, -h          Show this help message"

# The tree under `prefix` holds exactly the installed layout's files.
expect_installed_files() {
    local prefix=$1 actual
    actual=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
    if [ "$actual" != "$(LC_ALL=C sort <<<"$INSTALLED_FILES")" ]; then
        fail "the installed files under $prefix differ from the layout:
$(diff <(LC_ALL=C sort <<<"$INSTALLED_FILES") <(echo "$actual"))"
    fi
}

# Each installed file is readable and not empty (links followed), the two
# programs are executable, the game is a real program.
expect_usable_files() {
    local prefix=$1 path
    while read -r path; do
        [ -f "$prefix/$path" ] && [ -s "$prefix/$path" ] && [ -r "$prefix/$path" ] ||
            fail "$prefix/$path is not a readable, non-empty file (a broken link?)"
    done <<<"$INSTALLED_FILES"
    [ -x "$prefix/games/zarkovane" ] || fail "the launcher is not executable"
    [ -x "$prefix/lib/games/zarkovane/zarkovane" ] || fail "the game is not executable"
    file -b "$prefix/lib/games/zarkovane/zarkovane" | grep -q '^ELF' || fail "the game is not a program"
}

expect_layout() {
    expect_installed_files "$1"
    expect_usable_files "$1"
}

# Started from an unrelated directory, headless, the game loads every asset:
# the font's success line and not one warning on standard output. Once that
# line, the last of its start-up, is written, a SIGINT ends it (SDL turns it
# into a quit event, so a sound run exits with 0). timeout passes the SIGINT
# on, and gives it after four minutes if the line never comes.
expect_game_starts() {
    local launcher=$1 status=0 pid
    mkdir -p "$WORK/elsewhere"
    (cd "$WORK/elsewhere" &&
        SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
            exec timeout --preserve-status --kill-after=30 -s INT 240 "$launcher" >"$WORK/stdout" 2>"$WORK/stderr") &
    pid=$!
    while kill -0 "$pid" 2>/dev/null && ! grep -qx "Successfully loaded assets/fonts/arial.ttf" "$WORK/stdout"; do
        sleep 0.1
    done
    kill -INT "$pid" 2>/dev/null || true
    wait "$pid" || status=$?
    if [ "$status" -ne 0 ] || ! grep -qx "Successfully loaded assets/fonts/arial.ttf" "$WORK/stdout" ||
        grep -q "Warning" "$WORK/stdout"; then
        fail "$launcher from $WORK/elsewhere: status $status
--- standard output:
$(cat "$WORK/stdout")
--- standard error:
$(cat "$WORK/stderr")"
    fi
}

# `--help`, and `-h` after other options, reach the game unchanged, and the
# usage names it "zarkovane".
expect_usage() {
    local launcher=$1 arguments actual
    mkdir -p "$WORK/elsewhere"
    for arguments in "--help" "--width 640 -h"; do
        # shellcheck disable=SC2086 # the options are meant to split
        actual=$(cd "$WORK/elsewhere" && "$launcher" $arguments) || fail "$launcher $arguments: status $?"
        [ "$actual" = "$USAGE" ] || fail "$launcher $arguments printed:
$actual"
    done
}
