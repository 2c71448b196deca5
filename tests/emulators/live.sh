#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The running game edited in RetroArch through its network commands, one case per core family:
#   bsnes-mercury (Debian's) and snes9x2010 (the core's memory map), snes9x, snes9x2005, mesen-s
#   (the system RAM alone), bsnes-115 (no memory at all: refused), and window (the editor itself
#   under Xvfb).
# RetroArch runs headless through the tests' harness (retroarch.sh) with the test ROM and the
# case's core. live_edit opens the game with the editor's code, edits two fields while a second
# client changes the other six, and saves; then SAVE_STATE writes a state, and the editor's own
# reader (state_edit) must find in it the eight values the editor showed.
# The window case starts the editor with --retroarch=PORT, and once more with a retroarch.cfg in
# its home and RetroArch > Open Running Game from the keyboard; each time a typed value and
# Ctrl+S must reach the game's memory. The case run starts RetroArch with bsnes-mercury for the
# COMMAND given, which gets the port as its last argument (the benchmark); LIVE_SETTINGS adds
# settings to RetroArch's configuration, e.g. vrr_runloop_enable=true for the game's own frame
# rate instead of an unthrottled run. The bsnes-mercury
# core is Debian's; the others come from DUSKVALE_LIBRETRO_CORES (one folder per core); a
# missing one skips the case (exit 77). LIVE_ROOT names another system's root whose
# bsnes-mercury core the cases use (the chroot live_chroot.sh runs RetroArch in). KEEP=1 keeps
# the scratch folder.
# Usage: live.sh CASE TOOLS_DIR EDITOR | live.sh run TOOLS_DIR COMMAND...
set -euo pipefail
case_name=$1 tools=$2
shift 2
editor=${1:-}
here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=../wait.sh
. "$here/../wait.sh"
# shellcheck source=retroarch.sh
. "$here/retroarch.sh"

fail() { echo "FAIL ($case_name): $*" >&2; exit 1; }
skip() { echo "SKIP ($case_name): $*"; exit 77; }

cores=${DUSKVALE_LIBRETRO_CORES:-}
case $case_name in
    bsnes-mercury | window | run)
        # Without one the pattern stays as it is, which is no file.
        # LIVE_ROOT: the system RetroArch runs in (a chroot's), where the core is looked for.
        live_root=${LIVE_ROOT:-}
        found=("$live_root"/usr/lib/*/libretro/bsnes_mercury_balanced_libretro.so)
        [ -f "${found[0]}" ] || skip "no bsnes-mercury core (libretro-bsnes-mercury-balanced)"
        core=${found[0]#"$live_root"}
        ;;
    snes9x | snes9x2010 | snes9x2005 | mesen-s | bsnes-115)
        [ -n "$cores" ] && [ -d "$cores" ] || skip "no libretro cores (DUSKVALE_LIBRETRO_CORES)"
        name=${case_name%%-1*}
        core=$cores/$case_name/${name}_libretro.so
        ;;
    *) fail "unknown case" ;;
esac
[ -f "${live_root:-}$core" ] || skip "no core $core"

scratch=$(mktemp -d)
pids=()
RETROARCH_PID=
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ -n "$RETROARCH_PID" ] && ! ended "$RETROARCH_PID"; then kill -KILL "$RETROARCH_PID"; fi
    if [ -n "${KEEP:-}" ]; then echo "kept $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT
fail_log() {
    echo "--- RetroArch's output (end)" >&2
    tail -n 20 "$RETROARCH_LOG" >&2 || true
    fail "$@"
}

# Snes9x 2010 takes the ROM only at 128 KiB.
rom_size=()
[ "$case_name" != snes9x2010 ] || rom_size=(--128k)
"$tools/make_test_rom" "${rom_size[@]}" "$scratch/rom.sfc"
status=0
# LIVE_SETTINGS: more SETTING=VALUE words for RetroArch's configuration (the benchmark's).
read -r -a settings <<<"${LIVE_SETTINGS:-}"
retroarch_start "$tools" "$scratch/retroarch" "$core" "$scratch/rom.sfc" "${settings[@]}" || status=$?
[ "$status" = 77 ] && skip "no retroarch"
[ "$status" = 0 ] || fail_log "RetroArch did not start"
port=$RETROARCH_PORT
reply() { retroarch_command "$1" 500; }
# The ROM's last store: the game has run past its set-up. bsnes 115 shows no memory to look at.
rom_ran() { reply 'READ_CORE_RAM 1ffff 1' | grep -q 'A5$'; }
[ "$case_name" = bsnes-115 ] || wait_for 60 rom_ran || fail_log "the ROM did not run"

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
    local family="system RAM"
    case $case_name in bsnes-mercury | snes9x2010) family="memory map" ;; esac
    grep -qxF "access: $family" <<<"$out" || fail "the game was not read by the $family"
    grep -qxF "$opened" <<<"$out" || fail "the editor did not read the ROM's values"
    grep -qxF "$saved" <<<"$out" || fail "the game does not hold the edit and the other client's values"
    local state=$RETROARCH_STATES/rom.state
    retroarch_command SAVE_STATE
    wait_for 60 "$tools/state_bytes" complete "$state" || fail_log "SAVE_STATE wrote no whole state"
    local read
    read=$("$tools/state_edit" "$state") || fail "the editor cannot read RetroArch's state"
    grep -qxF "loaded: ${saved#saved:  }" <<<"$read" || fail "the state holds other values: $read"
}

run_window() {
    fail_editor() {
        echo "--- the editor's output (end)" >&2
        tail -n 30 "$scratch/editor.log" >&2 || true
        fail "$@"
    }
    local tool
    for tool in Xvfb xdotool; do command -v $tool >/dev/null || skip "no $tool"; done
    start_xvfb "$scratch" || fail "Xvfb did not start"
    pids+=("$XVFB_PID")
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
        find_window() { window=$(xdotool search --all --onlyvisible --pid "$shown" --name "$1" | head -n 1) && [ -n "$window" ]; }
        wait_for 60 find_window 'Duskvale' || fail_editor "no editor window ($way)"
        if [ $way = menu ]; then
            xdotool windowfocus --sync "$window" key --clearmodifiers alt+r r
        fi
        # The title: the game's name, then the way (a dash between them).
        wait_for 60 find_window '^rom [^ ]+ live [^ ]' ||
            fail_editor "the title does not name the running game ($way): $(xdotool getwindowname "$window")"
        # From Lives, where the focus starts, the Tab key reaches Hearts sixth.
        local value=21
        [ $way = menu ] && value=22
        xdotool windowfocus --sync "$window" key --clearmodifiers Tab Tab Tab Tab Tab Tab
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 20 "$value"
        xdotool key --clearmodifiers ctrl+s
        wait_for 60 memory_is 7e13f2 "$(printf '%02X' $value)" ||
            fail_editor "Ctrl+S did not write Hearts $value into the game ($way): $(reply 'READ_CORE_MEMORY 7e13f2 1')"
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
retroarch_stop || fail_log "RetroArch ended with status $?"
RETROARCH_PID=
[ "$case_name" = run ] || echo "$case_name: 1 passed, 0 failed"
