#!/usr/bin/env bash
# Builds the benchmarks when needed and runs them: file work (Google Benchmark, then the ratios
# to a bare POSIX baseline in blocks), and start-up to the first frame on an Xvfb server, the
# editor against a minimal Qt window and the editor with a file against the editor alone.
# Nothing here is a test; it measures and prints.
# Usage: bench.sh [BLOCKS [ROUNDS]]   (the start-up blocks and the rounds in each)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/tools/setup.sh" libbenchmark-dev xvfb xauth pkg-config libxcb1-dev libxcb-damage0-dev \
    valgrind >&2
targets=(duskvale-editor bench_filework bench_startup minimal_window)
"$root/tools/build.sh" "$root/build" -- duskvale-editor minimal_window >&2
# A build configured before the benchmarks' libraries were installed learns of them here.
cmake "$root/build" >/dev/null
cmake --build "$root/build" --target "${targets[@]}" >&2
cd "$root/build"
./bench/bench_filework --benchmark_color=false
echo
./bench/bench_startup ./duskvale-editor ./bench/minimal_window "$@"
