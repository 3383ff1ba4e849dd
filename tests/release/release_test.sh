#!/bin/bash
# Two releases of the sources under test, built apart as two machines would
# build them, must be the same files:
#
#   A  in <work>/a/zarkovane, under umask 022, by the user running the test;
#   B  minutes later, in a folder of another name and depth under /tmp, under
#      umask 077, with an uncommitted file in its tree (so with
#      --ignore-uncommitted), and, when the test runs as root, by `nobody`,
#      with a home and a dependency cache of its own.
#
# Each tree is a git repository of the working tree's files (committed or
# not, as they are now), committed at the date of the source tree's last
# commit, from which each release takes its time. Both SHA256SUMS must be
# the same; where they are not, diffoscope shows what differs. A tree with
# uncommitted changes must be refused without the flag.
#
#   release_test.sh <source tree> <work folder>
set -euo pipefail
source_tree=$1
work=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A release built by ./build.sh, as the user that the command in $builder
# switches to (none: this one), its output kept in a log shown only in part,
# where the build failed.
builder=()
release() {
    local tree=$1 log=$2
    shift 2
    echo "== $(date -u '+%H:%M:%S') building the release in $tree" \
         "(umask $(umask), user $(cd "$tree" && "${builder[@]}" id -un)); log: $log"
    if ! (cd "$tree" && "${builder[@]}" ./build.sh release "$@") >"$log" 2>&1; then
        tail -n 60 "$log" >&2
        fail "the release in $tree failed"
    fi
}

# <folder>: a git repository holding the working tree's files, committed at
# the date of the source tree's last commit.
copy_sources() {
    local tree=$1 date
    date=$(git -C "$source_tree" log -1 --format=%cI) || fail "$source_tree is no git checkout with a commit"
    mkdir -p "$tree"
    (cd "$source_tree" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
        tar --null -T - -c) | tar -x -C "$tree"
    git -C "$tree" init -q
    git -C "$tree" add -A
    GIT_AUTHOR_DATE=$date GIT_COMMITTER_DATE=$date git -C "$tree" \
        -c user.name="Release test" -c user.email=release-test@localhost commit -q -m "The sources under test"
}

rm -rf "$work"
mkdir -p "$work"
elsewhere=$(mktemp -d "${TMPDIR:-/tmp}/zarkovane-release-test.XXXXXX") || fail "no temporary directory"
trap 'rm -rf "$elsewhere"' EXIT
chmod 755 "$elsewhere"

a=$work/a/zarkovane
copy_sources "$a"
epoch=$(git -C "$a" log -1 --format=%ct)
(umask 022 && release "$a" "$work/a.log")

b=$elsewhere/another/place/rebuilt
copy_sources "$b"
echo "notes of the release manager" >"$b/NOTES.txt"

# B's builder: nobody where the test can switch to that user, with a home
# and a copy of the dependency cache of its own (the copy taken under the
# cache's locks, so that no build half written is copied).
if [ "$(id -u)" -eq 0 ]; then
    cache=${ZARKOVANE_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zarkovane/deps}
    own_cache=$elsewhere/home/cache/deps
    mkdir -p "$own_cache"
    (
        for lock in sources web windows linux; do
            exec {fd}>"$cache/.lock-$lock"
            flock -w 3600 "$fd" || fail "the dependency cache is still locked ($lock) after an hour"
        done
        cp -a "$cache/apt" "$cache/sources" "$cache"/web-* "$cache"/windows-* "$cache"/linux-* "$own_cache/"
    )
    # The Debian 11 root the portable game is built in, which A's build made
    # or found: mmdebstrap makes roots only as root, and nobody reads this
    # one, bound read-only, as A did. Linked where the file system allows.
    roots=${ZARKOVANE_ROOTS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zarkovane/roots}
    own_roots=$elsewhere/home/cache/roots
    mkdir -p "$own_roots"
    for complete in "$roots"/build-*.complete; do
        [ -f "$complete" ] || fail "A's release left no complete build root in $roots"
        cp -al "${complete%.complete}" "$own_roots/" 2>/dev/null || cp -a "${complete%.complete}" "$own_roots/"
        cp -a "$complete" "$own_roots/"
    done
    chown nobody:nogroup "$own_roots"
    chown -R nobody:nogroup "$elsewhere/another" "$elsewhere/home/cache/deps"
    chown nobody:nogroup "$elsewhere/home" "$elsewhere/home/cache"
    builder=(setpriv --reuid=nobody --regid=nogroup --clear-groups
             env HOME="$elsewhere/home" ZARKOVANE_DEPS_CACHE="$own_cache" ZARKOVANE_ROOTS_CACHE="$own_roots")
else
    echo "== not root: B is built by $(id -un) too, with the same dependency cache"
fi

# Refused: the tree has a file that is not committed.
status=0
(cd "$b" && "${builder[@]}" ./build.sh release) >"$work/refused.log" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "a release of a tree with uncommitted changes: status $status, not 1: $(cat "$work/refused.log")"
grep -q "uncommitted changes" "$work/refused.log" && grep -q "NOTES.txt" "$work/refused.log" ||
    fail "the refusal does not name the uncommitted file: $(cat "$work/refused.log")"
[ ! -e "$b/dist" ] || fail "the refused release made dist/ all the same"
echo "refused: a tree with an uncommitted file, which the refusal names"

# Built with the flag: the same files as A's, and said plainly to leave the
# uncommitted file out.
(umask 077 && release "$b" "$work/b.log" --ignore-uncommitted)
grep -A 3 "NOT in this release" "$work/b.log" | grep -q "NOTES.txt" ||
    fail "the release with --ignore-uncommitted does not say what it left out"
[ ! -e "$b/build-release/source/NOTES.txt" ] || fail "the uncommitted file went into the release's sources"

# Every file in dist/ is in its SHA256SUMS, which hold.
for dist in "$a/dist" "$b/dist"; do
    (cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "$dist/SHA256SUMS do not hold"
    listed=$(cut -d ' ' -f 3- "$dist/SHA256SUMS" | sort)
    present=$(cd "$dist" && ls | grep -vx SHA256SUMS | sort)
    [ "$listed" = "$present" ] || fail "$dist holds $present, its SHA256SUMS list $listed"
done
# One file for each entry of build.sh's RELEASE_FILES, and no other.
patterns=$(sed -n '/^RELEASE_FILES=(/,/^)/ s/^ *"[a-z-]* \(.*\)"$/\1/p' "$a/build.sh")
[ -n "$patterns" ] || fail "found no RELEASE_FILES in build.sh"
while read -r pattern; do
    found=no
    while read -r _ file; do
        # shellcheck disable=SC2053 # the pattern is meant to match
        [[ $file == ${pattern##*/} ]] && found=yes
    done <"$a/dist/SHA256SUMS"
    [ "$found" = yes ] || fail "the release has no ${pattern##*/}"
done <<<"$patterns"
[ "$(wc -l <"$a/dist/SHA256SUMS")" -eq "$(wc -l <<<"$patterns")" ] ||
    fail "the release holds other files than RELEASE_FILES names: $(cat "$a/dist/SHA256SUMS")"

if ! cmp -s "$a/dist/SHA256SUMS" "$b/dist/SHA256SUMS"; then
    echo "The two releases differ:" >&2
    diff "$a/dist/SHA256SUMS" "$b/dist/SHA256SUMS" >&2 || true
    diffoscope --text - --max-text-report-size 300000 --exclude-directory-metadata=yes \
        "$a/dist" "$b/dist" >&2 || true
    fail "two releases of the same sources differ"
fi
echo "the same SHA256SUMS from both releases:"
cat "$a/dist/SHA256SUMS"

# The time stored is the last commit's.
deb=$(ls "$a"/dist/*.deb)
times=$(dpkg-deb --fsys-tarfile "$deb" | tar -t -v --utc --full-time | awk '{ print $4 " " $5 }' | sort -u)
[ "$times" = "$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" ] ||
    fail "the package's files are dated $times, not at the last commit ($(date -u -d "@$epoch"))"
echo "the package's files are dated at the last commit, $times"
