#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# RetroArch for the tests: Debian's retroarch run headless on a core and a ROM, talked to
# through its network commands on 127.0.0.1, stopped by its PID. A private configuration in a
# scratch folder (null video, audio and input drivers, the rgui menu, the core's own folder as
# libretro_directory, the system's info files, commands on a port free at start), a private
# home, and no session bus: its GameMode client cannot reach one, and a start that dies anyway
# is tried again, up to three times. The start returns once GET_STATUS answers PLAYING.
#
# Sourced (after tests/wait.sh), it gives:
#   retroarch_start TOOLS SCRATCH CORE ROM [SETTING=VALUE...]
#       TOOLS holds udp_command; SCRATCH is a folder the caller owns and removes; CORE is a
#       libretro core whose .info is in /usr/share/libretro/info under the core's file name
#       (RetroArch saves no state for a core it has no info for); each SETTING=VALUE replaces
#       one of the configuration's or adds one (savestate_file_compression=true for RZIP;
#       network_cmd_port=N for a fixed port instead of a free one).
#       Sets RETROARCH_PID, RETROARCH_PORT, RETROARCH_LOG and RETROARCH_STATES, the states'
#       folder: slot 0 of ROM is NAME.state there, slot N NAME.stateN (NAME: ROM's file name
#       without its extension). Status 77 when retroarch is not installed, 1 when it did not
#       start playing.
#   retroarch_command COMMAND [WAIT_MS]  sends COMMAND; with WAIT_MS prints the reply (status
#       1 without one in time)
#   retroarch_frames N  returns once N GET_STATUS commands were answered one after the other:
#       each answer is a turn of RetroArch's loop, which runs a frame while the game plays
#   retroarch_stop      QUIT, then its exit awaited (60 s, else SIGKILL); its exit status
# Run as a program, it starts RetroArch in a scratch folder of its own, runs COMMAND with
# RETROARCH_PORT, RETROARCH_PID and RETROARCH_STATES in its environment, stops RetroArch and
# exits with COMMAND's status (77 without retroarch or the core):
#   retroarch.sh TOOLS CORE ROM [SETTING=VALUE...] -- COMMAND [ARG...]

# Seconds RetroArch has to answer PLAYING after its start, and to quit.
RETROARCH_START_BOUND=${RETROARCH_START_BOUND:-60}

retroarch_command() {
    if [ $# -gt 1 ]; then
        "$RETROARCH_TOOLS/udp_command" "$RETROARCH_PORT" "$1" "$2"
    else
        "$RETROARCH_TOOLS/udp_command" "$RETROARCH_PORT" "$1"
    fi
}

retroarch_playing() { retroarch_command GET_STATUS 500 | grep -q '^GET_STATUS PLAYING'; }

retroarch_frames() {
    local turn
    for ((turn = 0; turn < $1; ++turn)); do
        wait_for "$RETROARCH_START_BOUND" retroarch_playing || return 1
    done
}

retroarch_start() {
    RETROARCH_TOOLS=$1
    local scratch=$2 core=$3 rom=$4
    shift 4
    command -v retroarch >/dev/null || { echo "no retroarch"; return 77; }
    RETROARCH_STATES=$scratch/states
    RETROARCH_LOG=$scratch/retroarch.log
    mkdir -p "$scratch/home" "$RETROARCH_STATES"
    local -A settings=(
        [video_driver]=null [audio_driver]=null [input_driver]=null [joypad_driver]=null
        [menu_driver]=rgui [libretro_directory]=$(dirname "$core")
        [libretro_info_path]=/usr/share/libretro/info [core_info_cache_enable]=false
        [network_cmd_enable]=true [stdin_cmd_enable]=false
        [savestate_directory]=$RETROARCH_STATES [savefile_directory]=$RETROARCH_STATES
        # RetroArch 1.20 and later sort them into a folder per core unless told not to.
        [sort_savestates_enable]=false [sort_savestates_by_content_enable]=false
        [sort_savefiles_enable]=false [sort_savefiles_by_content_enable]=false
        [savestate_file_compression]=false [savestate_thumbnail_enable]=false
        [savestate_auto_save]=false [savestate_auto_load]=false [state_slot]=0
        [config_save_on_exit]=false [quit_press_twice]=false
    )
    local setting
    for setting in "$@"; do settings[${setting%%=*}]=${setting#*=}; done
    # A port given among the settings is kept (a private network namespace's fixed one).
    local fixed=${settings[network_cmd_port]:-}
    local try
    for try in 1 2 3; do
        RETROARCH_PORT=${fixed:-$("$RETROARCH_TOOLS/udp_command" --free-port)} || return 1
        settings[network_cmd_port]=$RETROARCH_PORT
        local key
        for key in "${!settings[@]}"; do
            printf '%s = "%s"\n' "$key" "${settings[$key]}"
        done >"$scratch/retroarch.cfg"
        echo "--- start $try, port $RETROARCH_PORT" >>"$RETROARCH_LOG"
        HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config \
            XDG_RUNTIME_DIR=$scratch/home DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/no-bus \
            DBUS_FATAL_WARNINGS=0 \
            retroarch --verbose --config "$scratch/retroarch.cfg" -L "$core" "$rom" \
            >>"$RETROARCH_LOG" 2>&1 </dev/null &
        RETROARCH_PID=$!
        local deadline=$(($(date +%s) + RETROARCH_START_BOUND))
        while ! ended "$RETROARCH_PID"; do
            retroarch_playing && return 0
            if [ "$(date +%s)" -ge "$deadline" ]; then
                echo "RetroArch did not answer PLAYING on port $RETROARCH_PORT" \
                    "in $RETROARCH_START_BOUND s" >&2
                retroarch_stop >/dev/null 2>&1 || true
                return 1
            fi
            sleep 0.05
        done
        local status=0
        wait "$RETROARCH_PID" || status=$?
        echo "--- ended with status $status before it played" >>"$RETROARCH_LOG"
    done
    echo "RetroArch ended three times before it played" >&2
    return 1
}

retroarch_stop() {
    retroarch_command QUIT || true
    if ! wait_for "$RETROARCH_START_BOUND" ended "$RETROARCH_PID"; then
        kill -KILL "$RETROARCH_PID" 2>/dev/null || true
    fi
    wait "$RETROARCH_PID"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    # shellcheck source=../wait.sh
    . "$(dirname "${BASH_SOURCE[0]}")/../wait.sh"
    tools=$1 core=$2 rom=$3
    shift 3
    extra=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        extra+=("$1")
        shift
    done
    [ $# -gt 1 ] || { echo "Usage: $0 TOOLS CORE ROM [SETTING=VALUE...] -- COMMAND [ARG...]" >&2; exit 2; }
    shift
    [ -f "$core" ] || { echo "SKIP: no core $core"; exit 77; }
    scratch=$(mktemp -d)
    RETROARCH_PID=
    stop_left() {
        if [ -n "$RETROARCH_PID" ] && ! ended "$RETROARCH_PID"; then kill -KILL "$RETROARCH_PID"; fi
        rm -rf "$scratch"
    }
    trap stop_left EXIT
    status=0
    retroarch_start "$tools" "$scratch" "$core" "$rom" "${extra[@]}" || status=$?
    if [ "$status" -ne 0 ]; then
        tail -n 25 "$RETROARCH_LOG" >&2 || true
        exit "$status"
    fi
    export RETROARCH_PORT RETROARCH_PID RETROARCH_STATES
    "$@" || status=$?
    stopped=0
    retroarch_stop || stopped=$?
    if [ "$stopped" -ne 0 ]; then
        echo "RetroArch ended with status $stopped" >&2
        [ "$status" -ne 0 ] || status=1
    fi
    exit "$status"
fi
