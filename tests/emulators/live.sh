#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The running game edited in RetroArch through its network commands, one case per core family:
#   bsnes-mercury (Debian's, the core's memory map), snes9x, snes9x2005, mesen-s (the system RAM
#   alone), bsnes-115 (no memory at all: refused), and window (the editor itself under Xvfb).
# RetroArch runs headless with a private configuration (null drivers, rgui, commands on a free
# port of 127.0.0.1), no session bus, the test ROM and the case's core; a start that dies at once
# is tried again. live_edit opens the game with the editor's code, edits two fields while a
# second client changes the other six, and saves; then SAVE_STATE writes a state, and the
# editor's own reader (state_edit) must find in it the eight values the editor showed.
# The window case starts the editor with --retroarch=PORT, and once more with a retroarch.cfg in
# its home and RetroArch > Open Running Game from the keyboard; each time a typed value and
# Ctrl+S must reach the game's memory. The case run starts RetroArch with bsnes-mercury for the
# COMMAND given, which gets the port as its last argument (the benchmark). Cores from Debian's libretro-bsnes-mercury packages, or
# from the shared cores folder; a missing one skips the case (exit 77). KEEP=1 keeps the scratch.
# Usage: live.sh CASE TOOLS_DIR CORES_DIR EDITOR | live.sh run TOOLS_DIR CORES_DIR COMMAND...
set -euo pipefail
case_name=$1 tools=$2 cores=$3
shift 3
editor=${1:-}

fail() { echo "FAIL ($case_name): $*" >&2; exit 1; }
skip() { echo "SKIP ($case_name): $*"; exit 77; }

command -v retroarch >/dev/null || skip "no retroarch"
info_dir=/usr/share/libretro/info
case $case_name in
    bsnes-mercury | window | run)
        core=$(ls /usr/lib/*/libretro/bsnes_mercury_balanced_libretro.so 2>/dev/null | head -n 1)
        [ -n "$core" ] || skip "no bsnes-mercury core (libretro-bsnes-mercury-balanced)"
        ;;
    snes9x | snes9x2005 | mesen-s) core=$cores/$case_name/${case_name}_libretro.so ;;
    bsnes-115) core=$cores/bsnes-115/bsnes_libretro.so ;;
    *) fail "unknown case" ;;
esac
[ -f "$core" ] || skip "no core $core"
[ -d "$info_dir" ] || skip "no $info_dir"

scratch=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ -n "${KEEP:-}" ]; then echo "kept $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT
log=$scratch/retroarch.log
fail_log() {
    echo "--- RetroArch's output (end)" >&2
    tail -n 20 "$log" >&2 || true
    fail "$@"
}
wait_for() {
    local tries=$(($1 * 20))
    shift
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.05
    done
}
alive() { kill -0 "$1" 2>/dev/null && ! grep -qs '^State:[[:space:]]*Z' "/proc/$1/status"; }

"$tools/make_test_rom" "$scratch/rom.sfc"
port=$("$tools/udp_command" --free-port)
mkdir -p "$scratch/home" "$scratch/states"
cat >"$scratch/retroarch.cfg" <<EOF
video_driver = "null"
audio_driver = "null"
input_driver = "null"
joypad_driver = "null"
menu_driver = "rgui"
libretro_directory = "$(dirname "$core")"
libretro_info_path = "$info_dir"
core_info_cache_enable = "false"
network_cmd_enable = "true"
network_cmd_port = "$port"
stdin_cmd_enable = "false"
savestate_directory = "$scratch/states"
savefile_directory = "$scratch/states"
savestate_file_compression = "false"
savestate_thumbnail_enable = "false"
savestate_auto_save = "false"
savestate_auto_load = "false"
state_slot = "0"
config_save_on_exit = "false"
EOF
reply() { "$tools/udp_command" "$port" "$1" 500; }
playing() { reply GET_STATUS | grep -q '^GET_STATUS PLAYING'; }
# RetroArch 1.14 now and then dies as it starts; the same start then works.
emulator=''
for attempt in 1 2 3; do
    HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_RUNTIME_DIR=$scratch \
        DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/no-bus DBUS_FATAL_WARNINGS=0 \
        retroarch --config "$scratch/retroarch.cfg" -L "$core" "$scratch/rom.sfc" \
        >>"$log" 2>&1 </dev/null &
    emulator=$!
    pids+=("$emulator")
    if wait_for 10 playing; then break; fi
    alive "$emulator" && fail_log "RetroArch runs but does not play on port $port"
    echo "RetroArch died as it started (try $attempt)" >&2
    emulator=''
done
[ -n "$emulator" ] || fail_log "RetroArch did not start"
# The ROM's last store: the game has run past its set-up. bsnes 115 shows no memory to look at.
[ "$case_name" = bsnes-115 ] || wait_for 5 sh -c "'$tools/udp_command' $port 'READ_CORE_RAM 1ffff 1' 500 | grep -q 'A5'" ||
    fail_log "the ROM did not run"

opened="opened: Lives=3 Hearts=99 Weapon=3 (3-Holy Water) Health=10 Throw=1 (1-Two) Whip=2 (2-Chain L) Stage=5 Enemy=4 (4-Full)"
saved="saved:  Lives=10 Hearts=42 Weapon=1 (1-Knife) Health=7 Throw=2 (2-Three) Whip=0 (0-Normal) Stage=12 Enemy=1 (1-4 bars left)"

run_core() {
    local out status=0
    out=$("$tools/live_edit" "$port") || status=$?
    echo "$out"
    if [ "$case_name" = bsnes-115 ]; then
        [ "$status" = 3 ] || fail "the game was not refused (status $status)"
        grep -q "shows none of the game's memory" <<<"$out" || fail "refused without the reason"
        grep -q "another core" <<<"$out" || fail "refused without what to do"
        return
    fi
    [ "$status" = 0 ] || fail "live_edit failed with status $status"
    grep -qxF "$opened" <<<"$out" || fail "the editor did not read the ROM's values"
    grep -qxF "$saved" <<<"$out" || fail "the game does not hold the edit and the other client's values"
    local state=$scratch/states/rom.state
    "$tools/udp_command" "$port" SAVE_STATE
    wait_for 10 "$tools/state_bytes" complete "$state" || fail_log "SAVE_STATE wrote no whole state"
    local read
    read=$("$tools/state_edit" "$state") || fail "the editor cannot read RetroArch's state"
    grep -qxF "loaded: ${saved#saved:  }" <<<"$read" || fail "the state holds other values: $read"
}

run_window() {
    local tool
    for tool in Xvfb xdotool; do command -v $tool >/dev/null || skip "no $tool"; done
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
    pids+=($!)
    wait_for 5 test -s "$scratch/display" || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$scratch/display")"
    # The editor's own home: its settings, and the retroarch.cfg it finds the port in.
    local home=$scratch/editor-home
    mkdir -p "$home/.config/retroarch"
    printf 'network_cmd_enable = "true"\nnetwork_cmd_port = "%s"\n' "$port" \
        >"$home/.config/retroarch/retroarch.cfg"
    memory_is() { [ "$(reply "READ_CORE_MEMORY $1 1")" = "READ_CORE_MEMORY $1 $2" ]; }
    local way
    for way in option menu; do
        local arguments=()
        [ $way = option ] && arguments=(--retroarch="$port")
        HOME=$home XDG_CONFIG_HOME=$home/.config QT_QPA_PLATFORM=xcb \
            "$editor" "${arguments[@]}" >>"$scratch/editor.log" 2>&1 </dev/null &
        local shown=$!
        pids+=("$shown")
        local window=''
        find_window() { window=$(xdotool search --onlyvisible --pid "$shown" --name "$1" | head -n 1) && [ -n "$window" ]; }
        wait_for 10 find_window 'Duskvale' || fail "no editor window ($way)"
        if [ $way = menu ]; then
            xdotool windowfocus --sync "$window" key --clearmodifiers alt+r o
        fi
        wait_for 5 find_window 'rom (live in RetroArch)' ||
            fail "the title does not name the running game ($way): $(xdotool getwindowname "$window")"
        # From Lives, where the focus starts, the Tab key reaches Hearts sixth.
        local value=21
        [ $way = menu ] && value=22
        xdotool windowfocus --sync "$window" key --clearmodifiers Tab Tab Tab Tab Tab Tab
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 20 "$value"
        xdotool key --clearmodifiers ctrl+s
        wait_for 5 memory_is 7e13f2 "$(printf '%02X' $value)" ||
            fail "Ctrl+S did not write Hearts $value into the game ($way): $(reply 'READ_CORE_MEMORY 7e13f2 1')"
        kill "$shown"
        wait "$shown" 2>/dev/null || true
        echo "window ($way): Hearts $value written into the running game"
    done
}

case $case_name in
    window) run_window ;;
    run) "$@" "$port" ;;
    *) run_core ;;
esac
kill "$emulator"
wait "$emulator" 2>/dev/null || true
[ "$case_name" = run ] || echo "$case_name: 1 passed, 0 failed"
