#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One round trip through a real emulator: make the test ROM, let the emulator save a state of
# it, edit the eight values in that state, load the edited state back into the emulator and
# read the emulator's memory at the eight addresses. The edited file must also decode to the
# saved one's bytes except those eight, in the same compression.
#
# RetroArch (case retroarch-PROFILE-plain|rzip, with bsnes-mercury's Accuracy, Balanced or
# Performance core) runs with null drivers and its network commands on 127.0.0.1 at a port
# picked free at run time. SAVE_STATE writes states/rom.state (RZIP with compression on); once
# the edited file is in its place, LOAD_STATE loads it into the running game and
# READ_CORE_MEMORY reads the eight bytes. Until the load they hold the ROM's values, so the
# edited ones prove the load.
#
# Mednafen (case mednafen-snes|snes_faust-mca|mc0) runs under its own Xvfb. It has no way to
# be asked for memory, so its memory is read from a state it saves after loading the edited
# one: WRAM in that state is what the game held. Had the load failed, the game would hold the
# ROM's values, which the state it saved first holds. The ROM turns the screen red once it has
# stored them; a pixel of the window (ImageMagick's import) tells when the game has started.
#   mca: with -autosave 1 a first run writes mcs/*.mca as it quits on SIGTERM; a second run
#        loads the edited .mca as the game starts and writes it again as it quits.
#   mc0: F5 (xdotool) saves slot 0; F7 loads the edited .mc0; F5 saves it again.
#
# ZSNES (case zsnes) runs under its own Xvfb with -m (no menu). It takes its folder from the
# account's entry in the password database, not from $HOME: passwd_home.c, built here for the
# emulator's word size and preloaded, gives it a home in the scratch folder, where it writes
# .zsnes/rom.zst. F2 saves slot 0, F4 loads it; like Mednafen it is read through the state it
# saves again after loading the edited one.
#
# The edit is made by state_edit, the editor's own load and save code; ROUNDTRIP_EDIT=bytes
# puts the eight bytes in with state_bytes instead, which checks the harness alone. A missing
# emulator, core, Xvfb, xdotool or import, or a compiler for the ZSNES shim, skips the case
# (exit 77). KEEP=1 keeps the scratch
# folder.
# Usage: roundtrip.sh CASE TOOLS_DIR
set -euo pipefail
case_name=$1
tools=$2
edit=${ROUNDTRIP_EDIT:-editor}

fail() { echo "FAIL ($case_name): $*" >&2; exit 1; }
skip() { echo "SKIP ($case_name): $*"; exit 77; }
started=$(date +%s%N)
elapsed() {
    local ms=$((($(date +%s%N) - started) / 1000000))
    printf '%d.%d s' $((ms / 1000)) $((ms % 1000 / 100))
}

# Field, value typed into the editor, address, byte stored. None is the ROM's own value.
edits=(
    "Lives 5 7E007C 04"
    "Hearts 42 7E13F2 2A"
    "Weapon 1 7E008E 01"
    "Health 7 7E13F4 07"
    "Throw 2 7E0090 02"
    "Whip 0 7E0092 00"
    "Stage 12 7E0086 0C"
    "Enemy 1 7E0587 01"
)
rom_bytes=(7E007C=02 7E0086=05 7E008E=03 7E0090=01 7E0092=02 7E0587=04 7E13F2=63 7E13F4=0A)
typed=() edited_bytes=()
for row in "${edits[@]}"; do
    read -r field value address byte <<<"$row"
    typed+=("$field=$value")
    edited_bytes+=("$address=$byte")
done

scratch=$(mktemp -d)
# The processes this script started and has not yet waited for.
pids=()
forget() {
    local kept=() pid
    for pid in "${pids[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
    pids=("${kept[@]}")
}
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ -n "${KEEP:-}" ]; then echo "kept $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT
log=$scratch/emulator.log
fail_log() {
    echo "--- emulator output (end)" >&2
    tail -n 25 "$log" >&2 || true
    fail "$@"
}

# Polls a command until it succeeds, every 50 ms for at most SECONDS.
wait_for() {
    local seconds=$1
    shift
    local tries=$((seconds * 20))
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.05
    done
}

# Whether the child PID has ended (a zombie until it is waited for).
ended() { ! kill -0 "$1" 2>/dev/null || grep -qs '^State:[[:space:]]*Z' "/proc/$1/status"; }

# Puts the edited values into FILE, then checks it against the copy BEFORE.
edit_state() {
    local file=$1 before=$2
    case $edit in
        editor) "$tools/state_edit" "$file" "${typed[@]}" || fail "state_edit failed" ;;
        bytes) "$tools/state_bytes" patch "$file" "${edited_bytes[@]}" || fail "patch failed" ;;
        *) fail "ROUNDTRIP_EDIT=$edit: not editor or bytes" ;;
    esac
    "$tools/state_bytes" compare "$before" "$file" "${edited_bytes[@]}" ||
        fail "the edited state is not the saved one with the eight values"
}

"$tools/make_test_rom" "$scratch/rom.sfc"

run_retroarch() {
    local profile=$1 compression=$2
    command -v retroarch >/dev/null || skip "no retroarch"
    local cores=(/usr/lib/*/libretro/bsnes_mercury_"$profile"_libretro.so)
    local core=${cores[0]} info=/usr/share/libretro/info/bsnes_mercury_${profile}_libretro.info
    if [ ! -f "$core" ] || [ ! -f "$info" ]; then skip "no bsnes-mercury $profile core"; fi
    local port
    port=$("$tools/udp_command" --free-port)
    mkdir -p "$scratch/home" "$scratch/states"
    # Without the core's info file in its folders RetroArch refuses to save states.
    cat >"$scratch/retroarch.cfg" <<EOF
video_driver = "null"
audio_driver = "null"
input_driver = "null"
joypad_driver = "null"
menu_driver = "null"
libretro_directory = "$(dirname "$core")"
libretro_info_path = "$(dirname "$info")"
core_info_cache_enable = "false"
network_cmd_enable = "true"
network_cmd_port = "$port"
stdin_cmd_enable = "false"
savestate_directory = "$scratch/states"
savefile_directory = "$scratch/states"
sort_savestates_enable = "false"
sort_savestates_by_content_enable = "false"
sort_savefiles_enable = "false"
sort_savefiles_by_content_enable = "false"
savestate_file_compression = "$compression"
savestate_thumbnail_enable = "false"
savestate_auto_save = "false"
savestate_auto_load = "false"
state_slot = "0"
config_save_on_exit = "false"
quit_press_twice = "false"
EOF
    # Without a session bus its GameMode client would abort in libdbus.
    HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config DBUS_FATAL_WARNINGS=0 \
        retroarch --verbose --config "$scratch/retroarch.cfg" -L "$core" "$scratch/rom.sfc" \
        >"$log" 2>&1 </dev/null &
    local emulator=$!
    pids+=("$emulator")
    command_reply() { "$tools/udp_command" "$port" "$1" 500; }
    memory_is() {  # ADDRESS=HEX
        local reply
        reply=$(command_reply "READ_CORE_MEMORY ${1%=*} 1") || return 1
        [ "${reply^^}" = "READ_CORE_MEMORY ${1%=*} ${1#*=}" ]
    }
    all_memory_is() {
        local pair
        for pair in "$@"; do memory_is "$pair" || return 1; done
    }
    playing() { command_reply GET_STATUS | grep -q '^GET_STATUS PLAYING'; }
    wait_for 10 playing || fail_log "RetroArch did not start playing on port $port"
    # The last byte the ROM stores: the game has run past its set-up.
    wait_for 5 memory_is 7FFFFF=A5 || fail_log "the ROM's stores did not show in memory"
    all_memory_is "${rom_bytes[@]}" || fail_log "memory does not hold the ROM's values"

    local state=$scratch/states/rom.state
    "$tools/udp_command" "$port" SAVE_STATE
    wait_for 10 "$tools/state_bytes" complete "$state" || fail_log "no whole state saved"
    "$tools/state_bytes" expect "$state" "${rom_bytes[@]}" >/dev/null ||
        fail "the saved state does not hold the ROM's values"
    cp "$state" "$scratch/saved.state"
    edit_state "$state" "$scratch/saved.state"

    "$tools/udp_command" "$port" LOAD_STATE
    wait_for 5 all_memory_is "${edited_bytes[@]}" || {
        for pair in "${edited_bytes[@]}"; do
            command_reply "READ_CORE_MEMORY ${pair%=*} 1" >&2 || true
        done
        fail_log "after LOAD_STATE memory does not hold the edited values"
    }
    echo "RetroArch memory holds the edited values ($(elapsed))"
    "$tools/udp_command" "$port" QUIT
    wait_for 5 ended "$emulator" || fail_log "RetroArch did not quit"
    wait "$emulator" || fail_log "RetroArch ended with status $?"
    forget "$emulator"
}

run_mednafen() {
    local module=$1 kind=$2
    local mednafen
    mednafen=$(PATH=$PATH:/usr/games command -v mednafen) || skip "no mednafen"
    local tool
    for tool in Xvfb xdotool import; do command -v $tool >/dev/null || skip "no $tool"; done
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
    pids+=($!)
    wait_for 5 test -s "$scratch/display" || fail "Xvfb did not start"
    DISPLAY=":$(cat "$scratch/display")"
    export DISPLAY
    export MEDNAFEN_HOME=$scratch/mednafen
    mkdir -p "$MEDNAFEN_HOME"

    local emulator='' window=''
    # The ROM turns the screen red once it has stored its values (248 or 255, 0, 0).
    screen_red() {
        import -window "$window" -crop 1x1+100+100 -depth 8 txt:- | grep -q '(2[0-9][0-9],0,0)'
    }
    # Mednafen writes the command line's settings into its configuration: give them all.
    start() {
        "$mednafen" -force_module "$module" -autosave "$1" -sound 0 -video.driver sdl \
            -video.fs 0 -cheats 0 -filesys.state_comp_level 6 "$scratch/rom.sfc" \
            >>"$log" 2>&1 </dev/null &
        emulator=$!
        pids+=("$emulator")
        wait_for 10 xdotool search --pid "$emulator" || fail_log "no Mednafen window"
        window=$(xdotool search --pid "$emulator" | head -n 1)
        wait_for 10 screen_red || fail_log "the game did not start"
    }
    # SIGTERM makes it quit as from its menu, writing the autosave state with -autosave 1.
    stop() {
        kill -TERM "$emulator"
        wait "$emulator" || fail_log "Mednafen ended with status $?"
        forget "$emulator"
    }
    # Mednafen reads the keyboard once a frame: a key is held for a good many frames. The
    # window takes the keyboard's focus first (there is no window manager).
    key() {
        xdotool windowfocus --sync "$window" keydown "$1" sleep 0.3 keyup "$1" ||
            fail_log "xdotool could not press $1"
    }
    state_file() { find "$MEDNAFEN_HOME/mcs" -name "rom.*.$1" 2>/dev/null | head -n 1; }
    # Whether the .$1 state is whole and no longer the file $2 (what it was before).
    new_state() {
        local file
        file=$(state_file "$1") && [ -n "$file" ] && ! cmp -s "$file" "$2" &&
            "$tools/state_bytes" complete "$file"
    }

    local state saved=$scratch/saved.$kind edited=$scratch/edited.$kind
    if [ "$kind" = mc0 ]; then
        start 0
        key F5
        wait_for 5 new_state mc0 /dev/null || fail_log "F5 saved no state"
    else
        start 1
        stop
    fi
    state=$(state_file "$kind")
    [ -n "$state" ] || fail_log "no .$kind state saved"
    "$tools/state_bytes" expect "$state" "${rom_bytes[@]}" >/dev/null ||
        fail "the saved state does not hold the ROM's values"
    cp "$state" "$saved"
    edit_state "$state" "$saved"
    cp "$state" "$edited"

    local after
    if [ "$kind" = mc0 ]; then
        # Held, F7 has been handled before F5 is pressed.
        key F7
        key F5
        wait_for 5 new_state mc0 "$edited" || fail_log "F5 saved no state after F7"
        after=$state
    else
        # The .mca is loaded as the game starts, before its first frame.
        start 1
        rm "$state"
        stop
        after=$(state_file mca)
        [ -n "$after" ] || fail_log "no state saved as Mednafen quit"
    fi
    "$tools/state_bytes" expect "$after" "${edited_bytes[@]}" ||
        fail "Mednafen's memory does not hold the edited values"
    echo "Mednafen memory holds the edited values ($(elapsed))"
}

run_zsnes() {
    local zsnes
    zsnes=$(PATH=$PATH:/usr/games command -v zsnes) || skip "no zsnes"
    local tool
    for tool in Xvfb xdotool import; do command -v $tool >/dev/null || skip "no $tool"; done
    # The ELF header's class byte: 1 for a 32-bit program, 2 for a 64-bit one.
    local class bits
    class=$(od -An -tu1 -j4 -N1 "$zsnes" | tr -d ' ')
    case $class in 1) bits=32 ;; 2) bits=64 ;; *) skip "$zsnes is not an ELF program" ;; esac
    local shim=$scratch/passwd_home.so
    ${CC:-cc} -m$bits -shared -fPIC -nostdlib -fno-stack-protector -O2 -o "$shim" \
        "$(dirname "${BASH_SOURCE[0]}")/passwd_home.c" 2>>"$log" ||
        skip "cannot build a $bits-bit library for $zsnes"

    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
    pids+=($!)
    wait_for 5 test -s "$scratch/display" || fail "Xvfb did not start"
    DISPLAY=":$(cat "$scratch/display")"
    export DISPLAY
    local home=$scratch/home
    mkdir -p "$home"
    HOME=$home PASSWD_HOME=$home LD_PRELOAD=$shim SDL_AUDIODRIVER=dummy \
        "$zsnes" -m "$scratch/rom.sfc" >>"$log" 2>&1 </dev/null &
    local emulator=$!
    pids+=("$emulator")
    wait_for 10 xdotool search --pid "$emulator" || fail_log "no ZSNES window"
    local window
    window=$(xdotool search --pid "$emulator" | head -n 1)
    # Its configuration in the scratch home shows that the shim took: nothing went elsewhere.
    wait_for 5 test -f "$home/.zsnes/zsnesl.cfg" || fail_log "ZSNES did not use the private home"
    screen_red() {
        import -window "$window" -crop 1x1+100+100 -depth 8 txt:- | grep -q '(2[0-9][0-9],0,0)'
    }
    wait_for 10 screen_red || fail_log "the game did not start"
    key() {
        xdotool windowfocus --sync "$window" keydown "$1" sleep 0.3 keyup "$1" ||
            fail_log "xdotool could not press $1"
    }
    local state=$home/.zsnes/rom.zst
    # Whole, no longer the file $1, and of one size for a fifth of a second: written.
    new_state() {
        [ -f "$state" ] && ! cmp -s "$state" "$1" && "$tools/state_bytes" complete "$state" &&
            local size && size=$(stat -c %s "$state") && sleep 0.2 &&
            [ "$(stat -c %s "$state")" = "$size" ]
    }

    key F2
    wait_for 5 new_state /dev/null || fail_log "F2 saved no state"
    "$tools/state_bytes" expect "$state" "${rom_bytes[@]}" >/dev/null ||
        fail "the saved state does not hold the ROM's values"
    cp "$state" "$scratch/saved.zst"
    edit_state "$state" "$scratch/saved.zst"
    cp "$state" "$scratch/edited.zst"
    # Held, F4 has been handled before F2 is pressed.
    key F4
    key F2
    wait_for 5 new_state "$scratch/edited.zst" || fail_log "F2 saved no state after F4"
    "$tools/state_bytes" expect "$state" "${edited_bytes[@]}" ||
        fail "ZSNES's memory does not hold the edited values"
    echo "ZSNES memory holds the edited values ($(elapsed))"
    kill -TERM "$emulator"
    wait_for 5 ended "$emulator" || { kill -KILL "$emulator"; fail_log "ZSNES did not quit"; }
    wait "$emulator" 2>/dev/null || true
    forget "$emulator"
}

case $case_name in
    retroarch-*-plain) run_retroarch "$(cut -d- -f2 <<<"$case_name")" false ;;
    retroarch-*-rzip) run_retroarch "$(cut -d- -f2 <<<"$case_name")" true ;;
    mednafen-*-mca | mednafen-*-mc0)
        name=${case_name#mednafen-}
        run_mednafen "${name%-*}" "${name##*-}"
        ;;
    zsnes) run_zsnes ;;
    *) fail "unknown case" ;;
esac
echo "$case_name: passed in $(elapsed) (edit: $edit)"
