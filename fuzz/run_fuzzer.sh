#!/usr/bin/env bash
# Runs one fuzz target from its corpus, for a time or a number of runs, and
# says how fast it went and what it found.
#
#   fuzz/run_fuzzer.sh [--min-rate RUNS] TARGET LENGTH FOUND_DIR ARTIFACT_PREFIX CORPUS...
#
# LENGTH is libFuzzer's own word for it: -max_total_time=SECONDS, or
# -runs=COUNT (the same work however busy the machine is).
#
# New inputs go to FOUND_DIR; a crash, a stuck input or a leak to
# ARTIFACT_PREFIX<kind>-<hash>. The last line gives the rate: runs a second of
# the wall clock, and runs a second of the target's processor time with its
# start-up left out (measured by a run that fuzzes nothing), which a busy
# machine does not cut. With --min-rate, a target that makes fewer runs than
# RUNS a second of processor time fails.
#
# Exits 0 when the target ran its time and found nothing; otherwise non-zero,
# with a line that names the target and its find.
set -euo pipefail

min_rate=0
if [ "${1:-}" = --min-rate ]; then
    min_rate=$2
    shift 2
fi
if [ $# -lt 5 ]; then
    sed -n '2,/^set/ s/^# \{0,1\}//p' "$0" | sed '$d' >&2
    exit 2
fi
target=$1 length=$2 found=$3 prefix=$4
shift 4
name=$(basename "$target")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$found" "$work/empty"

# The processor time (user and system, in seconds) of the command run, into
# the file named first. Its output goes where this script's goes.
TIMEFORMAT='%3U %3S'
timed() {
    local into=$1
    shift
    local status=0
    { time "$@" 2>&3 ; } 3>&2 2>"$into.time" || status=$?
    awk '{ print $1 + $2 }' "$into.time" >"$into"
    return "$status"
}

# The events target keeps one game for the whole run, whose caches and lists
# grow as play reaches new states; libFuzzer would take each growth for a
# leak and scan the whole heap after it, again and again. Its leaks are
# looked for once, by LeakSanitizer at the end of the run. Its game's
# warnings (no font where it plays) go to standard output, which is closed.
flags=()
case $name in
    events_fuzzer) flags=(-detect_leaks=0 -close_fd_mask=1) ;;
esac

timed "$work/start" "$target" "${flags[@]}" -runs=0 "$work/empty" >/dev/null 2>&1 || true

status=0
run() {
    "$target" "${flags[@]}" "$length" -max_len=1024 -timeout=600 -artifact_prefix="$prefix" \
        -print_final_stats=1 "$found" "$@" 2>&1 | tee "$work/log"
}
timed "$work/cpu" run "$@" || status=$?

find=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$work/log" | tail -n 1)
if [ "$status" -ne 0 ] || [ -n "$find" ]; then
    kind=$(grep -o 'ERROR: [A-Za-z]*: [a-z -]*' "$work/log" | head -n 1 || true)
    echo "$name FOUND SOMETHING (exit $status): ${kind:-see its output above}; the input: ${find:-none written}"
    exit $(( status == 0 ? 1 : status ))
fi

runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1/p' "$work/log")
wall=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\2/p' "$work/log")
if [ -z "$runs" ]; then
    echo "$name ended without saying how many runs it made"
    exit 1
fi
awk -v name="$name" -v runs="$runs" -v wall="$wall" -v start="$(cat "$work/start")" \
    -v cpu="$(cat "$work/cpu")" -v min="$min_rate" 'BEGIN {
    fuzzing = cpu - start
    if (fuzzing < 0.001) fuzzing = 0.001
    rate = runs / fuzzing
    printf "%s: %d runs in %d s, %d a second; %.1f s of processor time after a start-up of %.1f s, %d runs a second of it\n",
        name, runs, wall, runs / (wall > 0 ? wall : 1), fuzzing, start, rate
    if (rate < min) {
        printf "%s makes fewer than %d runs a second of processor time\n", name, min
        exit 1
    }
}'
