#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The running game edited through the real live servers, each case in a private network
# namespace of its own (the servers' ports are fixed):
#   qusb2snes-bsnes-mercury  QUsb2Snes in front of Debian's RetroArch (which QUsb2Snes wants at
#                            port 55355) with the bsnes-mercury core: read by the memory map
#   qusb2snes-snes9x         the same with the Snes9x core (DUSKVALE_LIBRETRO_CORES): system RAM
#   nwa                      snes9x-nwa under Xvfb, by emulator network access directly
#   qusb2snes-nwa            snes9x-nwa through QUsb2Snes
# Each case starts the emulator with the test ROM and waits until it has run; then the editor
# opens the running game (the eight values the ROM stores), the player's two fields (Hearts,
# Current Stage) are edited, a second client writes the other six into the game meanwhile
# (straight to the emulator, as the game itself might), and Save must keep those six: the
# emulator, asked on its own port, holds the two edits and the other client's six. Where the
# editor has no option for the way yet, the bare client of the protocol makes the same edit
# (and the case says so). QUsb2Snes and snes9x-nwa come from the emulators' folder beside the
# checkout (../shared/emulators, or DUSKVALE_EMULATORS). Skipped (77) without root, without a
# private network namespace, or where a program or what it needs is absent. KEEP=1 keeps the
# scratch folder.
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
    qusb2snes-bsnes-mercury)
        # Without one the pattern stays as it is, which is no file.
        found=(/usr/lib/*/libretro/bsnes_mercury_balanced_libretro.so)
        core=${found[0]}
        [ -f "$core" ] || skip "no bsnes-mercury core (libretro-bsnes-mercury-balanced)"
        ;;
    qusb2snes-snes9x) core=$cores/snes9x/snes9x_libretro.so ;;
    nwa | qusb2snes-nwa) ;;
    *) fail "unknown case" ;;
esac
if [ -n "$core" ]; then
    [ -f "$core" ] || skip "no core $core"
    command -v retroarch >/dev/null || skip "no retroarch"
fi
case $case_name in qusb2snes-*) usable "$qusb2snes" ;; esac
case $case_name in
    *nwa)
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
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ -n "$RETROARCH_PID" ] && ! ended "$RETROARCH_PID"; then kill -KILL "$RETROARCH_PID"; fi
    if [ -n "${KEEP:-}" ]; then echo "kept $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT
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
    [ "$case_name" = qusb2snes-bsnes-mercury ] && verb=MEMORY first=7e0000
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
# The ROM's last store: the game has run past its set-up.
rom_ran() { [ "$(emulator_byte 1ffff)" = a5 ]; }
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
    wait_for 10 [ "$(emulator_byte 587)" = 01 ] || fail "the other client's writes did not land"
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
            wait:* | bytes:* | bin:*) steps+=("$step") ;;
            *) IFS=: read -r -a words <<<"$step"; steps+=("$(json "${words[@]}")") ;;
        esac
    done
    "$tools/usb2snes_command" $usb2snes_port "${steps[@]}"
}

# --- the bare clients: the eight bytes, and the player's two written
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
bare_edit() {
    if [ "$case_name" = nwa ]; then
        "$tools/nwa_command" $nwa_port "bCORE_WRITE WRAM;\$13f2;1;\$86;1=2a0c" | grep -qx ok
    else
        usb2snes DeviceList wait:300 "Attach:$device" PutAddress:F513F2:1:F50086:1 bin:2a0c wait:300 >/dev/null
    fi
}

case $case_name in
    qusb2snes-bsnes-mercury | qusb2snes-snes9x) start_retroarch ;;
    *) start_snes9x ;;
esac
case $case_name in qusb2snes-*) start_qusb2snes ;; esac
# A benchmark instead of the edit: run with the servers' ports (0 for NWA where the case has no
# emulator that speaks it).
if [ -n "${LIVESERVERS_RUN:-}" ]; then
    served_nwa=0
    [[ $case_name == *nwa ]] && served_nwa=$nwa_port
    status=0
    $LIVESERVERS_RUN $usb2snes_port $served_nwa || status=$?
    exit $status
fi

# The editor's way to the game and its port, where the editor has the option.
way=--usb2snes=$usb2snes_port
[ "$case_name" = nwa ] && way=--nwa=$nwa_port
if "$tools/live_edit" --help 2>&1 | grep -qF -- "${way%%=*}"; then
    # live_edit opens the game and waits for a line before it edits and saves: meanwhile the
    # other client writes.
    coproc edit { "$tools/live_edit" --wait "$way" 2>&1; }
    pids+=("$edit_PID")
    read -r -t 60 line <&"${edit[0]}" || fail_log "live_edit did not open the game"
    echo "$line"
    [[ $line == opened:* ]] || fail_log "live_edit: $line $(cat <&"${edit[0]}")"
    other_client
    echo save >&"${edit[1]}"
    out=$(cat <&"${edit[0]}")
    echo "$out"
    wait "$edit_PID" || fail_log "live_edit failed"
    saved="saved:  Lives=10 Hearts=42 Weapon=1 (1-Knife) Health=7 Throw=2 (2-Three) Whip=0 (0-Normal) Stage=12 Enemy=1 (1-4 bars left)"
    grep -qxF "$saved" <<<"$out" || fail "the editor does not show the edit and the other client's values"
else
    opened=$(bare_read) || fail_log "the bare client could not read the eight bytes"
    [ "$opened" = "$rom_values" ] || fail "the bare client read $opened, not the ROM's $rom_values"
    echo "bare client: read the eight bytes $opened (the editor has no ${way%%=*} yet)"
    other_client
    bare_edit || fail_log "the bare client's edit was not taken"
    echo "bare client: wrote Hearts and Current Stage"
fi
held=$(emulator_bytes) || fail_log "the emulator does not answer"
[ "$held" = "$edited" ] || fail "the game holds $held, not the edit with the other client's six ($edited)"
echo "the game holds the two edits and the other client's six: $held"

if [ -n "$core" ]; then
    retroarch_stop || fail_log "RetroArch ended with status $?"
    RETROARCH_PID=
fi
echo "$case_name: 1 passed, 0 failed"
