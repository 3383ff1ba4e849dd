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

# The test tiers: each one described in the usage; a name that is no tier is
# refused, with the list, before anything is installed or built.
tiers=$(sed -n 's/^TIERS=(\(.*\))$/\1/p' "$script")
[ -n "$tiers" ] || fail "found no TIERS in build.sh"
for tier in $tiers; do
    grep -q "^  $tier  " "$WORK/usage" || fail "the usage does not describe the tier '$tier'"
done
status=0
bash "$script" test unit no-such-tier >"$WORK/out" 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "build.sh test unit no-such-tier: status $status, not 2"
grep -qx "No test tier 'no-such-tier'; the tiers are: $tiers" "$WORK/out" ||
    fail "build.sh test with an unknown tier said: $(cat "$WORK/out")"
echo "tiers: each described, an unknown one refused ($tiers)"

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

# Each tier asks for the packages it needs and for none of the others' big
# tool chains: the packages named by the command the user is told to run,
# checked against a list of prefixes that must and must not be among them.
ln -sf "$WORK/sudo" "$tools/sudo"
while read -r tier needed unwanted; do
    status=0
    PATH="$tools" "$bash_path" "$script" test "$tier" >"$WORK/out" 2>"$WORK/err" || status=$?
    [ "$status" -eq 1 ] || fail "test $tier: status $status, not 1: $(cat "$WORK/err")"
    asked=" $(sed -n 's/^  sudo apt-get update && sudo apt-get install -y //p' "$WORK/err") "
    for prefix in ${needed//,/ }; do
        [[ "$asked" == *" $prefix"* ]] || fail "test $tier does not install $prefix*:$asked"
    done
    for prefix in ${unwanted//,/ }; do
        [[ "$asked" != *" $prefix"* ]] || fail "test $tier installs $prefix*:$asked"
    done
done <<'TIERS'
unit     libgtest-dev,libbenchmark-dev,icoutils     emscripten,gcc-mingw,wine,chromium,nsis,clang,xvfb,lintian,mmdebstrap
e2e      libgtest-dev,xvfb,openbox,libxtst-dev      emscripten,gcc-mingw,wine,chromium,clang,lintian,mmdebstrap
install  lintian,appstream,desktop-file-utils       emscripten,gcc-mingw,wine,chromium,clang,xvfb,mmdebstrap
fuzz     clang,libclang-rt-dev,libgtest-dev         emscripten,gcc-mingw,wine,chromium,xvfb,lintian,mmdebstrap
web      emscripten,chromium,nodejs                 gcc-mingw,wine,clang,xvfb,lintian,mmdebstrap,firefox,webkit,pulseaudio
engines  emscripten,chromium,firefox-esr,webkit2gtk-driver,xvfb,openbox,pulseaudio   gcc-mingw,wine,clang,lintian,mmdebstrap
windows  gcc-mingw,nsis,wine,xvfb,libgtest-dev      emscripten,chromium,clang,lintian,mmdebstrap
linux    mmdebstrap,bubblewrap,xvfb,libgtest-dev    emscripten,gcc-mingw,wine,chromium,clang,lintian
release  diffoscope,strip-nondeterminism,emscripten,gcc-mingw,nsis,dpkg-dev,mmdebstrap,bubblewrap  wine,chromium,clang,xvfb,lintian,libgtest
TIERS
echo "each tier installs what it needs and none of the other tiers' tool chains"

# diffoscope comes without its recommendations, a tool for every file format
# there is, by an apt-get of its own after the others.
PATH="$tools" "$bash_path" "$script" test release >"$WORK/out" 2>"$WORK/err" || true
line=$(grep '^  ' "$WORK/err") || fail "test release: no command to run: $(cat "$WORK/err")"
[[ "$line" == *" && sudo apt-get install -y --no-install-recommends diffoscope-minimal" ]] ||
    fail "test release does not install diffoscope-minimal alone without recommendations: $line"
[[ "${line% && sudo apt-get install -y --no-install-recommends *}" != *diffoscope* ]] ||
    fail "test release installs diffoscope with its recommendations too: $line"
echo "diffoscope without its recommendations"
