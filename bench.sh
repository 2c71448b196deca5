#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks when needed and runs them: file work (Google Benchmark, then the ratios
# to a bare POSIX baseline) and whole-process start-up against a minimal Qt program, offscreen
# and under Xvfb. Nothing here is a test; it measures and prints.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/tools/setup.sh" libbenchmark-dev xvfb xauth >&2
# A build folder configured earlier learns here that it is to build the benchmarks, and of a
# Google Benchmark installed since.
if [ -f "$root/build/CMakeCache.txt" ]; then cmake -DDUSKVALE_BENCH=ON "$root/build" >/dev/null; fi
"$root/tools/build.sh" "$root/build" -DDUSKVALE_BENCH=ON -- \
    bench_filework bench_startup editor_startup minimal_startup >&2
cd "$root/build"
./bench/bench_filework --benchmark_color=false
cmake --build . --target bench_compressed >&2; echo; ./bench/bench_compressed --benchmark_color=false
echo
./bench/bench_startup ./bench/editor_startup ./bench/minimal_startup "${STARTUP_RUNS:-31}"
