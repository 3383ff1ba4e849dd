#!/usr/bin/env bash
# Plays each input of a corpus once through the events fuzzer and checks that
# each plays through without a find and that, between them, they reach every
# state named:
#
#   fuzz/check_corpus_states.sh <events_fuzzer> <corpus folder> <state>...
#
# The states are the words of the fuzzer's "states reached:" lines (see
# events_fuzzer.cpp): panel, game-over, won-back, new-game.
set -euo pipefail
fuzzer=$1 corpus=$2
shift 2
reached=""
for input in "$corpus"/*; do
    status=0
    output=$(ZARKOVANE_FUZZ_STATES=1 "$fuzzer" -close_fd_mask=1 -runs=1 "$input" 2>&1) || status=$?
    if [ "$status" -ne 0 ]; then
        echo "$output"
        echo "$(basename "$input") failed (exit $status)"
        exit 1
    fi
    line="$(basename "$input"):$(sed -n 's/^states reached://p' <<<"$output" | sort -u | tr '\n' ' ')"
    echo "$line"
    reached+="$line"$'\n'
done
missing=()
for state in "$@"; do
    grep -qw -- "$state" <<<"$reached" || missing+=("$state")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "No input of $corpus reaches: ${missing[*]}"
    exit 1
fi
echo "The corpus reaches: $*"
