#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the libFuzzer targets side by side for a bounded time on a scratch copy of their seed
# corpora; a crash or a difference from the reference leaves its input in FINDINGS and fails.
# Copy such an input into regressions/TARGET/ to keep it as a test.
# Usage: run.sh FUZZ_BUILD_DIR SECONDS FINDINGS
set -euo pipefail
build=$1 seconds=$2 findings=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$findings"

declare -A max_len=([number]=4096 [load]=9000 [formats]=9000)
declare -A corpus=([number]=number [load]=load [formats]=load)
targets=(number load formats)
pids=()
for target in "${targets[@]}"; do
    mkdir -p "$scratch/$target"
    cp "$here/corpus/${corpus[$target]}/"* "$scratch/$target/"
    "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="${max_len[$target]}" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
        "$scratch/$target" >"$findings/$target.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        echo "fuzz $target: $(grep -m1 -o 'Done [0-9]* runs' "$findings/$target.log" || echo 'done'), no finding"
    else
        echo "fuzz $target: FINDING, see $findings/$target.log"
        tail -n 30 "$findings/$target.log"
        failed=$((failed + 1))
    fi
done
[ $failed -eq 0 ] && echo "fuzz: ${#targets[@]} passed, 0 failed" ||
    { echo "fuzz: $((${#targets[@]} - failed)) passed, $failed failed"; exit 1; }
