#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks when needed and runs them: file work (Google Benchmark, then the ratios
# to a bare POSIX baseline in blocks), a Save beside 200 000 other files, and start-up to the first frame on an Xvfb server, the
# editor against a minimal Qt window and the editor with a file against the editor alone.
# Nothing here is a test; it measures and prints.
# Usage: bench.sh [BLOCKS [ROUNDS]]   (the start-up blocks and the rounds in each)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/tools/setup.sh" libbenchmark-dev xvfb xauth pkg-config libxcb1-dev libxcb-damage0-dev \
    valgrind >&2
targets=(duskvale-editor bench_filework bench_compressed bench_crowded bench_startup minimal_window
    bench_livegame bench_liveservers duskvale-livegame make_test_rom udp_command nwa_command
    usb2snes_command)
# A build folder configured earlier learns here that it is to build the benchmarks, and of the
# benchmarks' libraries installed since.
if [ -f "$root/build/CMakeCache.txt" ]; then cmake -DDUSKVALE_BENCH=ON "$root/build" >/dev/null; fi
"$root/tools/build.sh" "$root/build" -DDUSKVALE_BENCH=ON -- "${targets[@]}" >&2
cd "$root/build"
./bench/bench_filework --benchmark_color=false
echo
./bench/bench_compressed --benchmark_color=false
echo
./bench/bench_crowded
echo
./bench/bench_startup ./duskvale-editor ./bench/minimal_window "$@"
echo
# The running game: in RetroArch with bsnes-mercury where it is installed, unthrottled and then
# at the game's own 60 frames a second, else the stand-in.
status=0
bash "$root/tests/emulators/live.sh" run tests/emulators ./bench_livegame || status=$?
if [ "$status" = 77 ]; then
    ./bench_livegame
else
    echo "at the game's own frame rate:"
    LIVE_SETTINGS=vrr_runloop_enable=true \
        bash "$root/tests/emulators/live.sh" run tests/emulators ./bench_livegame
fi
echo
# Through a usb2snes server and through NWA: QUsb2Snes in front of RetroArch with bsnes-mercury,
# then in front of snes9x-nwa with NWA beside it, where they can run (in a private network
# namespace, as root); else against the tests' stand-ins.
status=0
for case in qusb2snes-bsnes-mercury qusb2snes-nwa; do
    LIVESERVERS_RUN="$PWD/bench_liveservers" \
        bash "$root/tests/emulators/liveservers.sh" $case tests/emulators ./duskvale-editor ||
        status=$?
done
if [ "$status" = 77 ]; then ./bench_liveservers; fi
