#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One round trip through a real emulator: make the test ROM, let the emulator save a state of
# it, edit the eight values in that state, load the edited state back into the emulator and
# read the emulator's memory at the eight addresses. The edited file must also decode to the
# saved one's bytes except those eight, in the same compression.
#
# RetroArch (case retroarch-PROFILE-plain|rzip, with bsnes-mercury's Accuracy, Balanced or
# Performance core) runs on the harness in retroarch.sh: headless, its network commands on
# 127.0.0.1 at a port picked free at run time. SAVE_STATE writes states/rom.state (RZIP with compression on); once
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
# The cores Debian does not ship (case core-FOLDER-plain|rzip|bare|damaged; FOLDER bsnes-115,
# bsnes-115.1, snes9x, snes9x2010, snes9x2005 or mesen-s, under DUSKVALE_LIBRETRO_CORES) show
# no memory or not all of it to a front end, so each is read through its own save: the real
# state of the kind from tests/states gets four values edited by the editor's code, the
# emulator loads it, runs a few frames and saves a state of its own, in which the editor must
# find the four edits and the other four values as they were. plain and rzip run RetroArch on
# the harness (LOAD_STATE from slot 0, SAVE_STATE into slot 1, compression as the kind's);
# bare runs libretro_host, the tests' own front end. damaged hands the core's bare state, cut
# or altered, to the editor and to the core, each of which must take or refuse it as the table
# below says.
#
# The edit is made by state_edit, the editor's own load and save code; ROUNDTRIP_EDIT=bytes
# puts the eight bytes in with state_bytes instead, which checks the harness alone. A missing
# emulator, core, Xvfb, xdotool or import, or a compiler for the ZSNES shim, skips the case
# (exit 77). KEEP=1 keeps the scratch folder.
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
# Why a window did not show: the windows on the display and what the emulator is doing.
fail_window() {
    {
        echo "--- windows on $DISPLAY"
        xwininfo -root -tree 2>&1 | head -n 20
        echo "--- emulator $1: $(grep -s '^State' "/proc/$1/status"), in $(cat "/proc/$1/wchan" 2>/dev/null)"
        echo "--- Xvfb $XVFB_PID: $(grep -s '^State' "/proc/$XVFB_PID/status" || echo ended)"
        tail -n 5 "$scratch/xvfb.log" 2>/dev/null || true
    } >&2
    fail_log "$2"
}

here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=../wait.sh
. "$here/../wait.sh"
# shellcheck source=retroarch.sh
. "$here/retroarch.sh"
# How long an emulator has for each step that it takes in a second or two when all is well.
bound=60

# RetroArch on the harness, its PID among the ones to stop and its log the one to show.
start_retroarch() {
    local status=0
    retroarch_start "$tools" "$scratch" "$@" || status=$?
    [ "$status" -ne 77 ] || skip "no retroarch"
    log=$RETROARCH_LOG
    [ "$status" -eq 0 ] || fail_log "RetroArch did not start playing"
    pids+=("$RETROARCH_PID")
}
stop_retroarch() {
    local status=0
    retroarch_stop || status=$?
    forget "$RETROARCH_PID"
    [ "$status" -eq 0 ] || fail_log "RetroArch ended with status $status"
}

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

# The emulators under X read the keyboard once a frame, and a busy machine gives them few
# frames: a key is held for a good many of them, and one whose effect is seen (a state
# written) until then. The window takes the keyboard's focus first (no window manager).
# The keys go by their keycodes in the evdev map that Xvfb starts with: given a key's name,
# xdotool presses whatever modifiers the keyboard data lists it under, and with newer data
# (xkb-data 2.48) that is Alt for F5.
window=''
declare -A keycodes=([F2]=68 [F4]=70 [F5]=71 [F7]=73)
key() {
    xdotool windowfocus --sync "$window" keydown "${keycodes[$1]}" sleep 0.3 \
        keyup "${keycodes[$1]}" || fail_log "xdotool could not press $1"
}
hold() {  # KEY COMMAND [ARG...]
    local key=$1 seen=0
    shift
    xdotool windowfocus --sync "$window" keydown "${keycodes[$key]}" ||
        fail_log "xdotool could not press $key"
    wait_for $bound "$@" || seen=1
    xdotool keyup "${keycodes[$key]}" || fail_log "xdotool could not release $key"
    return $seen
}

run_retroarch() {
    local profile=$1 compression=$2
    local cores=(/usr/lib/*/libretro/bsnes_mercury_"$profile"_libretro.so)
    local core=${cores[0]} info=/usr/share/libretro/info/bsnes_mercury_${profile}_libretro.info
    if [ ! -f "$core" ] || [ ! -f "$info" ]; then skip "no bsnes-mercury $profile core"; fi
    start_retroarch "$core" "$scratch/rom.sfc" savestate_file_compression="$compression"
    memory_is() {  # ADDRESS=HEX
        local reply
        reply=$(retroarch_command "READ_CORE_MEMORY ${1%=*} 1" 500) || return 1
        [ "${reply^^}" = "READ_CORE_MEMORY ${1%=*} ${1#*=}" ]
    }
    all_memory_is() {
        local pair
        for pair in "$@"; do memory_is "$pair" || return 1; done
    }
    # The last byte the ROM stores: the game has run past its set-up.
    wait_for $bound memory_is 7FFFFF=A5 || fail_log "the ROM's stores did not show in memory"
    all_memory_is "${rom_bytes[@]}" || fail_log "memory does not hold the ROM's values"

    local state=$RETROARCH_STATES/rom.state
    retroarch_command SAVE_STATE
    wait_for $bound "$tools/state_bytes" complete "$state" || fail_log "no whole state saved"
    "$tools/state_bytes" expect "$state" "${rom_bytes[@]}" >/dev/null ||
        fail "the saved state does not hold the ROM's values"
    cp "$state" "$scratch/saved.state"
    edit_state "$state" "$scratch/saved.state"

    retroarch_command LOAD_STATE
    wait_for $bound all_memory_is "${edited_bytes[@]}" || {
        for pair in "${edited_bytes[@]}"; do
            retroarch_command "READ_CORE_MEMORY ${pair%=*} 1" 500 >&2 || true
        done
        fail_log "after LOAD_STATE memory does not hold the edited values"
    }
    echo "RetroArch memory holds the edited values ($(elapsed))"
    stop_retroarch
}

run_mednafen() {
    local module=$1 kind=$2
    local mednafen
    mednafen=$(PATH=$PATH:/usr/games command -v mednafen) || skip "no mednafen"
    local tool
    for tool in Xvfb xdotool import; do command -v $tool >/dev/null || skip "no $tool"; done
    start_xvfb "$scratch" || fail "Xvfb did not start"
    pids+=("$XVFB_PID")
    export MEDNAFEN_HOME=$scratch/mednafen
    mkdir -p "$MEDNAFEN_HOME"

    local emulator=''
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
        wait_for $bound xdotool search --pid "$emulator" ||
            fail_window "$emulator" "no Mednafen window"
        window=$(xdotool search --pid "$emulator" | head -n 1)
        wait_for $bound screen_red || fail_log "the game did not start"
    }
    # SIGTERM makes it quit as from its menu, writing the autosave state with -autosave 1.
    stop() {
        kill -TERM "$emulator"
        wait_for $bound ended "$emulator" || fail_log "Mednafen did not quit"
        wait "$emulator" || fail_log "Mednafen ended with status $?"
        forget "$emulator"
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
        hold F5 new_state mc0 /dev/null || fail_log "F5 saved no state"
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
        # F7 loads the edited state from the slot, F5 saves what the game then holds.
        edits_loaded() {
            cp "$edited" "$state"
            key F7 && hold F5 new_state mc0 "$edited" &&
                "$tools/state_bytes" expect "$state" "${edited_bytes[@]}"
        }
        wait_for $bound edits_loaded || true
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

    start_xvfb "$scratch" || fail "Xvfb did not start"
    pids+=("$XVFB_PID")
    local home=$scratch/home
    mkdir -p "$home"
    HOME=$home PASSWD_HOME=$home LD_PRELOAD=$shim SDL_AUDIODRIVER=dummy \
        "$zsnes" -m "$scratch/rom.sfc" >>"$log" 2>&1 </dev/null &
    local emulator=$!
    pids+=("$emulator")
    wait_for $bound xdotool search --pid "$emulator" || fail_window "$emulator" "no ZSNES window"
    window=$(xdotool search --pid "$emulator" | head -n 1)
    # Its configuration in the scratch home shows that the shim took: nothing went elsewhere.
    wait_for $bound test -f "$home/.zsnes/zsnesl.cfg" || fail_log "ZSNES did not use the private home"
    screen_red() {
        import -window "$window" -crop 1x1+100+100 -depth 8 txt:- | grep -q '(2[0-9][0-9],0,0)'
    }
    wait_for $bound screen_red || fail_log "the game did not start"
    local state=$home/.zsnes/rom.zst
    # Whole, no longer the file $1, and of one size for a fifth of a second: written.
    new_state() {
        [ -f "$state" ] && ! cmp -s "$state" "$1" && "$tools/state_bytes" complete "$state" &&
            local size && size=$(stat -c %s "$state") && sleep 0.2 &&
            [ "$(stat -c %s "$state")" = "$size" ]
    }

    hold F2 new_state /dev/null || fail_log "F2 saved no state"
    "$tools/state_bytes" expect "$state" "${rom_bytes[@]}" >/dev/null ||
        fail "the saved state does not hold the ROM's values"
    cp "$state" "$scratch/saved.zst"
    edit_state "$state" "$scratch/saved.zst"
    cp "$state" "$scratch/edited.zst"
    # F4 loads the edited state from the slot, F2 saves what the game then holds.
    edits_loaded() {
        cp "$scratch/edited.zst" "$state"
        key F4 && hold F2 new_state "$scratch/edited.zst" &&
            "$tools/state_bytes" expect "$state" "${edited_bytes[@]}"
    }
    wait_for $bound edits_loaded || true
    "$tools/state_bytes" expect "$state" "${edited_bytes[@]}" ||
        fail "ZSNES's memory does not hold the edited values"
    echo "ZSNES memory holds the edited values ($(elapsed))"
    kill -TERM "$emulator"
    wait_for $bound ended "$emulator" || { kill -KILL "$emulator"; fail_log "ZSNES did not quit"; }
    wait "$emulator" 2>/dev/null || true
    forget "$emulator"
}

# The libretro cores that Debian does not ship, from DUSKVALE_LIBRETRO_CORES: a folder with one
# folder per core as upstream builds them (CORE/NAME_libretro.so). Each starts from the real
# state of its kind in tests/states (Snes9x's bare state: the core's own, made here), edits four
# values with the editor's code, has the emulator load it, run and save a state of its own,
# and reads that with the editor's code: the four edits and the other four values as before.
core_edits=("Lives=5" "Hearts=42" "Weapon=1" "Stage=12")

# The values the editor shows in FILE, one FIELD=SHOWN a line.
shown() {
    "$tools/state_edit" "$1" | sed -n 's/^loaded: //p' | sed 's/ \([A-Z][a-z]*=\)/\n\1/g'
}

# Whether the editor finds the four edits in FILE and every other value as in ORIGINAL.
holds_edits() {
    local file=$1 original=$2 line field value edited wrong=''
    while IFS= read -r line; do
        field=${line%%=*} value=${line#*=} edited=''
        for pair in "${core_edits[@]}"; do [ "${pair%%=*}" = "$field" ] && edited=${pair#*=}; done
        if [ -n "$edited" ]; then
            [ "${value%% *}" = "$edited" ] || wrong+=" $field=$value (edited to $edited);"
        else
            grep -qxF "$line" <<<"$original" || wrong+=" $field=$value;"
        fi
    done < <(shown "$file")
    [ "$(shown "$file" | wc -l)" -eq 8 ] || wrong+=" not eight values;"
    [ -z "$wrong" ] || { echo "$file:$wrong" >&2; return 1; }
}

# The core and ROM of the core's FOLDER: sets core, name and rom.
find_core() {
    local folders=${DUSKVALE_LIBRETRO_CORES:-}
    if [ -z "$folders" ] || [ ! -d "$folders" ]; then
        skip "no libretro cores (DUSKVALE_LIBRETRO_CORES)"
    fi
    [ -f "$libretro_host" ] || skip "no libretro_host (built with retroarch-dev's header)"
    name=${1%%-1*} rom=$scratch/rom.sfc
    core=$folders/$1/${name}_libretro.so
    [ -f "$core" ] || skip "no $core"
    [ "$1" != snes9x2010 ] || "$tools/make_test_rom" --128k "$rom"
}
libretro_host=$tools/libretro_host
states=$here/../states

# The bare state of FOLDER's core in tests/states; for Snes9x the core's own, saved here.
bare_state() {
    local folder=$1 core=$2 rom=$3
    case $folder in
        bsnes-*) echo "$states/libretro-$folder.bst" ;;
        snes9x2010) echo "$states/libretro-$folder.s9x" ;;
        snes9x2005) echo "$states/libretro-$folder.bin" ;;
        mesen-s) echo "$states/libretro-$folder.mss" ;;
        *)
            "$libretro_host" "$core" "$rom" "$scratch/core.state" >>"$log" 2>&1 ||
                fail_log "the core did not save a state of its own"
            echo "$scratch/core.state"
            ;;
    esac
}

run_core() {
    local folder=$1 kind=$2 core name rom
    find_core "$folder"
    local state
    case $kind in
        plain) state=$states/retroarch-$folder.state ;;
        rzip) state=$states/retroarch-$folder-rzip.state ;;
        bare) state=$(bare_state "$folder" "$core" "$rom") ;;
    esac
    local original
    original=$(shown "$state") || fail "the editor does not load $state"
    local edited=$scratch/edited.state after
    cp "$state" "$edited"
    "$tools/state_edit" "$edited" "${core_edits[@]}" >/dev/null || fail "state_edit failed"
    holds_edits "$edited" "$original" || fail "the editor's save does not hold the edits"

    if [ "$kind" = bare ]; then
        after=$scratch/after.state
        "$libretro_host" "$core" "$rom" "$after" "$edited" >>"$log" 2>&1 ||
            fail_log "the core did not load the edited state and save again"
    else
        mkdir -p "$scratch/states"
        cp "$edited" "$scratch/states/rom.state"
        local compression=false
        [ "$kind" = plain ] || compression=true
        start_retroarch "$core" "$rom" savestate_file_compression=$compression
        retroarch_command LOAD_STATE
        wait_for $bound grep -q 'Loading state' "$log" || fail_log "LOAD_STATE loaded nothing"
        retroarch_frames 3 || fail_log "RetroArch stopped answering"
        # The next slot, so that the edited state stays as it was.
        retroarch_command STATE_SLOT_PLUS
        retroarch_command SAVE_STATE
        after=$RETROARCH_STATES/rom.state1
        wait_for $bound "$tools/state_bytes" complete "$after" || fail_log "no whole state saved"
        stop_retroarch
        local magic
        magic=$(head -c 6 "$after")
        [ "$magic" = "$([ "$kind" = plain ] && echo RASTAT || echo '#RZIPv')" ] ||
            fail "RetroArch saved a state that begins \"$magic\""
    fi
    holds_edits "$after" "$original" ||
        fail "the state the emulator saved does not hold the edits and the other values"
    echo "the state $name saved holds the four edits and the other values ($(elapsed))"
}

# Damaged copies of a core's bare state, each with what the editor and what the core do with
# it: "refuses" or "takes" (retro_unserialize's answer; what a taken damaged state does to the
# game afterwards, a crash, a hang or nonsense, is not waited for). The editor refuses every
# one that is damaged where the core would notice or choke; Snes9x 2005's first byte is a
# register that any value fits.
#   damage: half (cut to half its length), short (its last byte cut), first (its first byte
#   inverted), long (a zero byte added)
damage_table=(
    "bsnes-115    half refuses takes   short refuses takes   first refuses refuses long refuses takes"
    "bsnes-115.1  half refuses takes   short refuses takes   first refuses refuses long refuses takes"
    "snes9x       half refuses refuses short refuses refuses first refuses refuses long refuses takes"
    "snes9x2010   half refuses refuses short refuses refuses first refuses refuses long refuses takes"
    "snes9x2005   half refuses refuses short refuses refuses first takes   takes   long refuses refuses"
    "mesen-s      half refuses takes   short refuses takes   first refuses refuses long refuses takes"
)

damage() {  # DAMAGE FROM TO
    local size first
    size=$(stat -c %s "$2")
    case $1 in
        half) head -c $((size / 2)) "$2" >"$3" ;;
        short) head -c $((size - 1)) "$2" >"$3" ;;
        first)
            first=$(od -An -tu1 -N1 "$2" | tr -d ' ')
            { printf '%b' "\\$(printf %03o $((first ^ 0xFF)))"; tail -c +2 "$2"; } >"$3"
            ;;
        long) { cat "$2"; printf '\0'; } >"$3" ;;
    esac
}

run_core_damaged() {
    local folder=$1 core name rom
    find_core "$folder"
    local state row
    state=$(bare_state "$folder" "$core" "$rom")
    for row in "${damage_table[@]}"; do [ "${row%% *}" = "$folder" ] && break; done
    [ "${row%% *}" = "$folder" ] || fail "no row for $folder"
    read -r -a cells <<<"${row#* }"
    local i kind editor emulator copy status wrong=''
    for ((i = 0; i < ${#cells[@]}; i += 3)); do
        kind=${cells[i]} copy=$scratch/${cells[i]}.state
        damage "$kind" "$state" "$copy"
        cmp -s "$copy" "$state" && fail "the $kind copy is not damaged"
        editor=refuses emulator=refuses
        "$tools/state_edit" "$copy" >/dev/null 2>&1 && editor=takes
        status=0
        "$libretro_host" "$core" "$rom" - "$copy" >>"$log" 2>&1 || status=$?
        case $status in
            0) emulator=takes ;;
            3) ;;
            *) fail_log "the core failed on the $kind copy with status $status" ;;
        esac
        echo "$kind: the editor $editor it, $name $emulator it"
        [ "$editor" = "${cells[i + 1]}" ] && [ "$emulator" = "${cells[i + 2]}" ] ||
            wrong+=" $kind (expected: the editor ${cells[i + 1]}, $name ${cells[i + 2]});"
    done
    [ -z "$wrong" ] || fail "$wrong"
}

case $case_name in
    retroarch-*-plain) run_retroarch "$(cut -d- -f2 <<<"$case_name")" false ;;
    retroarch-*-rzip) run_retroarch "$(cut -d- -f2 <<<"$case_name")" true ;;
    mednafen-*-mca | mednafen-*-mc0)
        name=${case_name#mednafen-}
        run_mednafen "${name%-*}" "${name##*-}"
        ;;
    zsnes) run_zsnes ;;
    core-*-damaged) run_core_damaged "$(sed 's/^core-//; s/-damaged$//' <<<"$case_name")" ;;
    core-*-plain | core-*-rzip | core-*-bare)
        name=${case_name#core-}
        run_core "${name%-*}" "${name##*-}"
        ;;
    *) fail "unknown case" ;;
esac
echo "$case_name: passed in $(elapsed) (edit: $edit)"
