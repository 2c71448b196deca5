#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The running game edited through the real live servers, each case in a private network
# namespace of its own (the servers' ports are fixed):
#   qusb2snes-bsnes-mercury  QUsb2Snes in front of Debian's RetroArch (which QUsb2Snes wants at
#                            port 55355) with the bsnes-mercury core: read by the memory map
#   qusb2snes-snes9x         the same with the Snes9x core (DUSKVALE_LIBRETRO_CORES): system RAM
#   nwa                      snes9x-nwa under Xvfb, by emulator network access directly
#   qusb2snes-nwa            snes9x-nwa through QUsb2Snes
#   qusb2snes-compare        QUsb2Snes in front of RetroArch (bsnes-mercury; and
#                            qusb2snes-snes9x-compare: Snes9x), and compare-nwa snes9x-nwa:
#                            the same questions to the real server and to the
#                            tests' stand-in for it (fake_liveserver, with the emulator's work
#                            RAM), whose answers must be the same, byte for byte
#   window                   snes9x-nwa behind QUsb2Snes, and the editor itself under the same
#                            Xvfb, started with --nwa=PORT and then with --usb2snes=PORT, then
#                            opening each from the Running Game menu at its own port: a Hearts
#                            typed and Ctrl+S must reach the game each time
#   window-retroarch         the same through QUsb2Snes in front of RetroArch (bsnes-mercury):
#                            --usb2snes=PORT and the menu
# Each case starts the emulator with the test ROM and waits until it has run; then the editor
# opens the running game (the eight values the ROM stores), the player's two fields (Hearts,
# Current Stage) are edited, a second client writes the other six into the game meanwhile
# (straight to the emulator, as the game itself might), and Save must keep those six: the
# emulator, asked on its own port, holds the two edits and the other client's six. Before the
# editor, a bare client of the protocol reads the eight bytes through the same servers, so that
# a failure tells the servers' set-up from the editor. The editor's code runs in live_edit
# (--wait and the way); the window case runs the editor itself. QUsb2Snes and snes9x-nwa come
# from the emulators' folder beside the checkout (../shared/emulators, or DUSKVALE_EMULATORS).
# Skipped (77) without root, without a private network namespace, or where a program or what it
# needs is absent. KEEP=1 keeps the scratch folder.
# LIVESERVERS_RUN=COMMAND runs COMMAND USB2SNES_PORT NWA_PORT once the servers are up, instead.
# Usage: liveservers.sh CASE TOOLS_DIR EDITOR
set -euo pipefail
case_name=$1 tools=$2 editor=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=../wait.sh
. "$here/../wait.sh"
# shellcheck source=retroarch.sh
. "$here/retroarch.sh"

fail() { echo "FAIL ($case_name): $*" >&2; exit 1; }
skip() { echo "SKIP ($case_name): $*"; exit 77; }

emulators=${DUSKVALE_EMULATORS:-$root/../shared/emulators}
qusb2snes=$emulators/qusb2snes/QUsb2Snes
snes9x_nwa=$emulators/snes9x-nwa/snes9x-gtk
cores=${DUSKVALE_LIBRETRO_CORES:-$emulators/cores}

# What the case needs, before anything starts.
usable() {
    [ -x "$1" ] || skip "no $1"
    local missing
    missing=$(ldd "$1" 2>/dev/null | awk '/not found/ { print $1 }' | tr '\n' ' ')
    [ -z "$missing" ] || skip "$(basename "$1") lacks $missing"
}
core=
case $case_name in
    qusb2snes-bsnes-mercury | qusb2snes-compare | window-retroarch)
        # Without one the pattern stays as it is, which is no file.
        found=(/usr/lib/*/libretro/bsnes_mercury_balanced_libretro.so)
        core=${found[0]}
        [ -f "$core" ] || skip "no bsnes-mercury core (libretro-bsnes-mercury-balanced)"
        ;;
    qusb2snes-snes9x | qusb2snes-snes9x-compare) core=$cores/snes9x/snes9x_libretro.so ;;
    nwa | qusb2snes-nwa | compare-nwa | window) ;;
    *) fail "unknown case" ;;
esac
case $case_name in
    window*)
        for tool in Xvfb xdotool; do command -v $tool >/dev/null || skip "no $tool"; done
        usage=$("$editor" --help 2>&1 || true)
        for option in --nwa --usb2snes; do
            grep -qF -- "$option" <<<"$usage" || skip "the editor has no $option"
        done
        ;;
esac
if [ -n "$core" ]; then
    [ -f "$core" ] || skip "no core $core"
    command -v retroarch >/dev/null || skip "no retroarch"
fi
case $case_name in qusb2snes-* | window*) usable "$qusb2snes" ;; esac
case $case_name in
    *nwa | window)
        usable "$snes9x_nwa"
        command -v Xvfb >/dev/null || skip "no Xvfb"
        ;;
esac

# A network namespace of its own, with only the loopback interface.
if [ -z "${LIVESERVERS_NAMESPACE:-}" ]; then
    [ "$(id -u)" = 0 ] || skip "not root: no private network namespace"
    for tool in unshare ip; do command -v $tool >/dev/null || skip "no $tool"; done
    unshare -n true 2>/dev/null || skip "unshare -n is refused here"
    LIVESERVERS_NAMESPACE=1 exec unshare -n bash "${BASH_SOURCE[0]}" "$@"
fi
ip link set lo up

scratch=$(mktemp -d)
pids=()
RETROARCH_PID=
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    # snes9x-nwa was seen holding SIGTERM blocked under load, which left the case waiting until
    # CTest's timeout: what has not ended in 10 s is killed.
    for pid in "${pids[@]}"; do wait_for 10 ended "$pid" || kill -KILL "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ -n "$RETROARCH_PID" ] && ! ended "$RETROARCH_PID"; then kill -KILL "$RETROARCH_PID"; fi
    if [ -n "${KEEP:-}" ]; then echo "kept $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT
trap 'exit 1' TERM INT
logs() {
    local log
    for log in "$scratch"/*.log "$scratch"/retroarch/retroarch.log; do
        [ -f "$log" ] || continue
        echo "--- $(basename "$log") (end)" >&2
        tail -n 15 "$log" >&2
    done
}
fail_log() {
    logs
    fail "$@"
}

"$tools/make_test_rom" "$scratch/rom.sfc"

# The eight fields' offsets in work RAM, in the field map's order; what the ROM stores there;
# what the player and the other client leave there.
offsets=(7c 13f2 8e 13f4 90 92 86 587)
rom_values=0263030a01020504
edited=092a010702000c01
# The other client's six (all but Hearts and Current Stage), offset and byte.
others=(7c:09 8e:01 13f4:07 90:02 92:00 587:01)

nwa_port=48879
usb2snes_port=23074

# --- the emulators, and what they say on their own ports
start_retroarch() {
    local status=0
    retroarch_start "$tools" "$scratch/retroarch" "$core" "$scratch/rom.sfc" \
        network_cmd_port=55355 || status=$?
    [ "$status" = 0 ] || fail_log "RetroArch did not start"
    verb=RAM first=0
    case $case_name in
        qusb2snes-bsnes-mercury | qusb2snes-compare | window-retroarch) verb=MEMORY first=7e0000 ;;
    esac
    wait_for 60 rom_ran || fail_log "the ROM did not run in RetroArch"
}
# A byte of work RAM from the emulator itself, as two hex digits.
emulator_byte() {
    if [ -n "$core" ]; then
        local address reply
        address=$(printf '%x' $((0x$first + 0x$1)))
        reply=$(retroarch_command "READ_CORE_$verb $address 1" 1000) || return 1
        [[ $reply =~ ^READ_CORE_$verb\ $address\ ([0-9A-F]{2})$ ]] || return 1
        echo "${BASH_REMATCH[1],,}"
    else
        local reply
        reply=$("$tools/nwa_command" $nwa_port "CORE_READ WRAM;\$$1;1") || return 1
        [[ $reply =~ ^binary:\ ([0-9a-f]{2})$ ]] || return 1
        echo "${BASH_REMATCH[1]}"
    fi
}
emulator_bytes() {
    local offset bytes='' byte
    for offset in "${offsets[@]}"; do
        byte=$(emulator_byte "$offset") || return 1
        bytes+=$byte
    done
    echo "$bytes"
}
byte_is() { [ "$(emulator_byte "$1")" = "$2" ]; }
# The ROM's last store: the game has run past its set-up.
rom_ran() { byte_is 1ffff a5; }
# The other client: the six other fields written straight into the emulator.
other_client() {
    local pair offset byte
    for pair in "${others[@]}"; do
        offset=${pair%:*} byte=${pair#*:}
        if [ -n "$core" ]; then
            retroarch_command "WRITE_CORE_$verb $(printf '%x' $((0x$first + 0x$offset))) ${byte^^}"
        else
            "$tools/nwa_command" $nwa_port "bCORE_WRITE WRAM;\$$offset;1=$byte" >/dev/null
        fi
    done
    # Each write has landed once the emulator tells the last one back.
    wait_for 10 byte_is 587 01 || fail "the other client's writes did not land"
}

start_snes9x() {
    start_xvfb "$scratch" || fail "Xvfb did not start"
    pids+=("$XVFB_PID")
    local home=$scratch/snes9x-home
    mkdir -p "$home/.config/snes9x"
    printf '[Emulator Network Access]\nEmulatorNetworkAccessEnabled = true\n' \
        >"$home/.config/snes9x/snes9x.conf"
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home SDL_AUDIODRIVER=dummy \
        DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/no-bus \
        "$snes9x_nwa" "$scratch/rom.sfc" >"$scratch/snes9x.log" 2>&1 </dev/null &
    pids+=("$!")
    wait_for 60 "$tools/nwa_command" $nwa_port EMULATION_STATUS || fail_log "snes9x-nwa does not answer"
    wait_for 60 rom_ran || fail_log "the ROM did not run in snes9x-nwa"
    "$tools/nwa_command" $nwa_port EMULATION_STATUS | grep -qx 'game:WRAM TEST ROM' ||
        fail_log "snes9x-nwa runs another game: $("$tools/nwa_command" $nwa_port EMULATION_STATUS)"
}

# --- QUsb2Snes, with a home and settings of its own
device=
start_qusb2snes() {
    local home=$scratch/qusb2snes-home retroarch=false nwa=false
    [ -n "$core" ] && retroarch=true device="RetroArch Localhost"
    [ -z "$core" ] && nwa=true device="Snes9x - Happy Duck"
    mkdir -p "$home/.config/nyo.fr"
    # It also looks for an SNES Classic at 169.254.13.37 unless told another address.
    printf '[General]\nlisten=127.0.0.1\nport=%s\nretroarchdevice=%s\nemunwaccess=%s\nSNESClassicIP=127.0.0.2\n' \
        $usb2snes_port $retroarch $nwa >"$home/.config/nyo.fr/QUsb2Snes.conf"
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home QUSB2SNES_NOGUI=1 \
        QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/no-bus \
        "$qusb2snes" >"$scratch/qusb2snes.log" 2>&1 </dev/null &
    pids+=("$!")
    # The list is often empty on the first asks after the start.
    listed() { usb2snes DeviceList wait:300 | grep -qF "\"$device\""; }
    wait_for 60 listed || fail_log "QUsb2Snes does not list $device: $(usb2snes DeviceList wait:300)"
}
json() {
    local opcode=$1 operands='' operand
    shift
    for operand in "$@"; do operands+=",\"$operand\""; done
    printf '{"Opcode":"%s","Space":"SNES","Operands":[%s]}' "$opcode" "${operands#,}"
}
# usb2snes_command with JSON requests given as OPCODE[:OPERAND...] words, other steps as they are.
usb2snes() {
    local steps=() step
    for step in "$@"; do
        case $step in
            wait:* | bytes:* | texts:* | bin:* | '{'*) steps+=("$step") ;;
            *) IFS=: read -r -a words <<<"$step"; steps+=("$(json "${words[@]}")") ;;
        esac
    done
    "$tools/usb2snes_command" "${USB2SNES_PORT:-$usb2snes_port}" "${steps[@]}"
}

# --- the bare clients: the eight bytes
ranges() {
    local offset list=()
    for offset in "${offsets[@]}"; do list+=("$(printf 'F%X' $((0x50000 + 0x$offset)))" 1); done
    local IFS=:
    echo "${list[*]}"
}
bare_read() {
    local out
    if [ "$case_name" = nwa ]; then
        local arguments='WRAM' offset
        for offset in "${offsets[@]}"; do arguments+=";\$$offset;1"; done
        out=$("$tools/nwa_command" $nwa_port "CORE_READ $arguments") || return 1
    else
        out=$(usb2snes DeviceList wait:300 "Attach:$device" "GetAddress:$(ranges)" bytes:8:5000) ||
            return 1
    fi
    grep '^binary: ' <<<"$out" | cut -d' ' -f2 | tr -d '\n'
}

# The editor under the emulator's X server, started with WAY (an option, or menu:KEY for the
# Running Game menu's entry KEY, which takes the protocol's own port): Hearts typed and Ctrl+S.
run_window() {
    local way=$1 value=$2 arguments=("$1")
    [[ $way == menu:* ]] && arguments=()
    fail_editor() {
        echo "--- the editor's output (end)" >&2
        tail -n 30 "$scratch/editor.log" >&2 || true
        fail "$@"
    }
    local home=$scratch/editor-home
    mkdir -p "$home"
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
        QT_QPA_PLATFORM=xcb "$editor" "${arguments[@]}" >>"$scratch/editor.log" 2>&1 </dev/null &
    local shown=$!
    pids+=("$shown")
    local window=''
    find_window() { window=$(xdotool search --all --onlyvisible --pid "$shown" --name "$1" | head -n 1) && [ -n "$window" ]; }
    if [[ $way == menu:* ]]; then
        wait_for 60 find_window 'Duskvale' || fail_editor "no editor window ($way)"
        xdotool windowfocus --sync "$window" key --clearmodifiers alt+r "${way#menu:}"
    fi
    # The title names the game once the game has been read: only then are the values there.
    wait_for 60 find_window '.+ live via ' ||
        fail_editor "the title does not name the running game ($way): $(xdotool search --pid "$shown" getwindowname 2>/dev/null)"
    echo "window ($way): $(xdotool getwindowname "$window")"
    # From Lives, where the focus starts, the Tab key reaches Hearts sixth.
    xdotool windowfocus --sync "$window" key --clearmodifiers Tab Tab Tab Tab Tab Tab
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$value"
    # The edit is taken: the title marks the game modified.
    wait_for 10 find_window '^[*]' ||
        fail_editor "the typed Hearts was not kept ($way): the title is $(xdotool getwindowname "$window")"
    xdotool key --clearmodifiers ctrl+s
    wait_for 60 byte_is 13f2 "$(printf '%02x' "$value")" ||
        fail_editor "Ctrl+S did not write Hearts $value into the game ($way): $(emulator_byte 13f2); the title: $(xdotool getwindowname "$window")"
    # The save ends with a read back, and snes9x-nwa was seen to stop taking connections after
    # a client left in the middle of a reply while QUsb2Snes held one: the editor is closed
    # once the title shows the game saved, as a player would close it: by File > Exit, after
    # which the program must end, the running game's thread and its connection with it.
    wait_for 10 find_window '^[^*]' ||
        fail_editor "the title stays marked after the save ($way): $(xdotool getwindowname "$window")"
    xdotool windowfocus --sync "$window" key --clearmodifiers alt+f
    menu_open() { [ "$(xdotool search --all --onlyvisible --pid "$shown" 2>/dev/null | wc -l)" -gt 1 ]; }
    wait_for 10 menu_open || fail_editor "File > Exit: no File menu ($way)"
    xdotool key --clearmodifiers e
    wait_for 10 ended "$shown" || fail_editor "the editor did not end after File > Exit ($way)"
    wait "$shown" 2>/dev/null || true
    echo "window ($way): Hearts $value written into the running game"
}

# --- the real servers and their stand-ins, asked the same
# The questions to a usb2snes server at PORT, each on a connection of its own, most after a
# DeviceList; the answers as usb2snes_command prints them.
usb2snes_questions() {
    local A="Attach:$device"
    ask() { echo "== $*"; usb2snes "$@" wait:800 || echo "(status $?)"; }
    listed_at() { usb2snes DeviceList wait:300 | grep -qF "\"$device\""; }
    wait_for 30 listed_at || echo "never listed"
    ask DeviceList texts:1:5000 "$A" Info
    ask DeviceList texts:1:5000 "$A" "GetAddress:$(ranges)"
    ask DeviceList texts:1:5000 "$A" GetAddress:F5007C:4 GetAddress:F50000:1000
    ask DeviceList texts:1:5000 "$A" GetAddress:F70000:8
    ask DeviceList texts:1:5000 "$A" GetAddress:F6FFFC:8 GetAddress:F5007C:1
    ask DeviceList texts:1:5000 "$A" GetAddress:F6FFFE:4:F50000:1
    ask DeviceList texts:1:5000 "$A" GetAddress:F70001:8
    # The device is lost after that error until a DeviceList finds it again.
    ask "$A" GetAddress:F5007C:1
    ask DeviceList texts:1:5000 "$A" GetAddress:F80000:8
    ask DeviceList texts:1:5000 "$A" GetAddress:F50000:8000
    ask DeviceList texts:1:5000 "$A" GetAddress:F50000:100:F5007C:1
    ask DeviceList texts:1:5000 "$A" GetAddress:F5007C:0
    ask DeviceList texts:1:5000 GetAddress:F5007C:1
    ask DeviceList texts:1:5000 Attach:Nothing
    ask DeviceList texts:1:5000 "$A" Bogus '{bad' \
        '{"Opcode":"GetAddress","Space":"XYZ","Operands":["F5007C","1"]}' GetAddress:F5007C:1
    ask DeviceList texts:1:5000 "$A" PutAddress:F5007C:1 bin:09 wait:300 GetAddress:F5007C:1
    ask DeviceList texts:1:5000 "$A" PutAddress:F5007C:1:F513F2:1 bin:0203 wait:300 \
        GetAddress:F5007C:1:F513F2:1
    ask DeviceList texts:1:5000 "$A" PutAddress:F5007C:1 bin:0405
    ask AppVersion
}
nwa_questions() {
    local question
    for question in EMULATOR_INFO EMULATION_STATUS GAME_INFO CORES_LIST CORE_INFO \
        CORE_CURRENT_INFO CORE_MEMORIES "MY_NAME_IS test" 'CORE_READ WRAM;$7c;1' \
        'CORE_READ WRAM;124;4' 'CORE_READ WRAM;$7c;1;$13f2;1' 'CORE_READ WRAM;$7c;0' \
        'CORE_READ BOGUS;0;1' 'CORE_READ WRAM;-1;1' BOGUS 'bCORE_WRITE WRAM;$7c;1=09' \
        'bCORE_WRITE WRAM;$7c;1;$13f2;1=0203' 'CORE_READ WRAM;$7c;1;$13f2;1' \
        'bCORE_WRITE WRAM;$7c;1=0607' 'CORE_READ WRAM;$7c;2' EMULATION_PAUSE EMULATION_STATUS \
        EMULATION_RESUME EMULATION_STATUS; do
        echo "== $question"
        "$tools/nwa_command" "$1" "$question" 2>/dev/null || echo "(no reply)"
    done
}
# Work RAM as the emulator holds it, in hex.
wram_hex() {
    if [ -n "$core" ]; then
        local chunk reply
        for ((chunk = 0; chunk < 128; ++chunk)); do
            reply=$(retroarch_command "READ_CORE_$verb $(printf '%x' $((0x$first + chunk * 1024))) 1024" 2000) ||
                return 1
            # The command and the address, then the bytes.
            cut -d' ' -f3- <<<"$reply" | tr -d ' \n'
        done
    else
        "$tools/nwa_command" $nwa_port 'CORE_READ WRAM;0;131072' | sed -n 's/^binary: //p'
    fi
}
compare() {
    wram_hex >"$scratch/wram.hex" || fail_log "the emulator's work RAM could not be read"
    [ "$(wc -c <"$scratch/wram.hex")" -ge 262144 ] || fail_log "the emulator's work RAM came short"
    local arguments=(nwa "$scratch/wram.hex" "WRAM TEST ROM" "$scratch/rom.sfc")
    if [ -n "$core" ]; then
        # The game as QUsb2Snes names it: the content's name.
        local access=retroarch-ram
        [ "$verb" = MEMORY ] && access=retroarch-map
        arguments=(usb2snes qusb2snes $access "$scratch/wram.hex" rom)
    fi
    coproc fake { exec "$tools/fake_liveserver" "${arguments[@]}"; }
    # shellcheck disable=SC2154 # set by coproc
    local fake_pid=$fake_PID fake_port
    pids+=("$fake_pid")
    read -r -t 30 fake_port <&"${fake[0]}" || fail "the stand-in did not start"
    if [ -n "$core" ]; then
        usb2snes_questions >"$scratch/real.txt"
        USB2SNES_PORT=$fake_port usb2snes_questions >"$scratch/stand-in.txt"
    else
        nwa_questions $nwa_port >"$scratch/real.txt"
        nwa_questions "$fake_port" >"$scratch/stand-in.txt"
    fi
    diff -u --label real --label stand-in "$scratch/real.txt" "$scratch/stand-in.txt" ||
        fail "the stand-in answers otherwise than the real server"
    echo "$(grep -c '^== ' "$scratch/real.txt") questions, the same answers from both"
}

case $case_name in
    qusb2snes-bsnes-mercury | qusb2snes-snes9x | qusb2snes-*compare) start_retroarch ;;
    window-retroarch)
        start_retroarch
        # The editor's display: headless RetroArch has none.
        start_xvfb "$scratch" || fail "Xvfb did not start"
        pids+=("$XVFB_PID")
        ;;
    *) start_snes9x ;;
esac
case $case_name in qusb2snes-* | window*) start_qusb2snes ;; esac
if [[ $case_name == *compare* ]]; then
    compare
    [ -z "$core" ] || retroarch_stop || fail_log "RetroArch ended with status $?"
    RETROARCH_PID=
    echo "$case_name: 1 passed, 0 failed"
    exit 0
fi
# A benchmark instead of the edit: run with the servers' ports (0 for NWA where the case has no
# emulator that speaks it).
if [ -n "${LIVESERVERS_RUN:-}" ]; then
    served_nwa=0
    [[ $case_name == *nwa ]] && served_nwa=$nwa_port
    status=0
    $LIVESERVERS_RUN $usb2snes_port $served_nwa || status=$?
    exit $status
fi
if [ "$case_name" = window ]; then
    run_window --nwa=$nwa_port 21
    run_window --usb2snes=$usb2snes_port 22
    run_window menu:e 23
    run_window menu:u 24
    echo "$case_name: 1 passed, 0 failed"
    exit 0
fi
if [ "$case_name" = window-retroarch ]; then
    run_window --usb2snes=$usb2snes_port 25
    run_window menu:u 26
    retroarch_stop || fail_log "RetroArch ended with status $?"
    RETROARCH_PID=
    echo "$case_name: 1 passed, 0 failed"
    exit 0
fi

# The servers first, by the bare client of the protocol: the ROM's eight bytes are there, so a
# failure below is the editor's.
opened=$(bare_read) || fail_log "the bare client could not read the eight bytes"
[ "$opened" = "$rom_values" ] || fail "the bare client read $opened, not the ROM's $rom_values"
echo "bare client: the eight bytes $opened"

# live_edit opens the game with the editor's code, sets the two fields and waits for a line
# before it saves: meanwhile the other client writes.
way=--usb2snes=$usb2snes_port
[ "$case_name" = nwa ] && way=--nwa=$nwa_port
coproc edit { exec timeout 120 "$tools/live_edit" --wait "$way" 2>&1; }
# Bash forgets the coprocess's PID once it has ended.
# shellcheck disable=SC2154 # set by coproc
edit_pid=$edit_PID
pids+=("$edit_pid")
read -r -t 60 line <&"${edit[0]}" || fail_log "live_edit did not open the game"
echo "$line"
[[ $line == opened:* ]] || fail_log "live_edit: $line $(timeout 5 cat <&"${edit[0]}")"
other_client
echo save >&"${edit[1]}"
out=$(timeout 130 cat <&"${edit[0]}" || true)
echo "$out"
wait "$edit_pid" || fail_log "live_edit failed (status $?; 124: it did not end in 120 s)"
saved="saved:  Lives=10 Hearts=42 Weapon=1 (1-Knife) Health=7 Throw=2 (2-Three) Whip=0 (0-Normal) Stage=12 Enemy=1 (1-4 bars left)"
grep -qxF "$saved" <<<"$out" || fail "the editor does not show the edit and the other client's values"
held=$(emulator_bytes) || fail_log "the emulator does not answer"
[ "$held" = "$edited" ] || fail "the game holds $held, not the edit with the other client's six ($edited)"
echo "the game holds the two edits and the other client's six: $held"

if [ -n "$core" ]; then
    retroarch_stop || fail_log "RetroArch ended with status $?"
    RETROARCH_PID=
fi
echo "$case_name: 1 passed, 0 failed"
