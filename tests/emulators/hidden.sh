#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The emulator tests on a machine without the emulators: in a private mount namespace the
# libretro cores (Debian's, their info files and the folder DUSKVALE_LIBRETRO_CORES names), the
# emulators' folder beside the checkout (DUSKVALE_EMULATORS: the cores, QUsb2Snes, snes9x-nwa),
# /usr/games and the programs retroarch, mednafen, zsnes, Xvfb, xdotool and import are hidden,
# the folders under an empty tmpfs, the programs under an overlay that leaves them out. There
# each case runs as its test does, with SCRIPT.sh of this folder (roundtrip, live or
# liveservers), and each must skip (77): none may fail, and none may pass with what should be
# hidden. Needs root and unshare (skips otherwise).
# Usage: hidden.sh TOOLS_DIR EDITOR SCRIPT:CASE...
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "not root: cannot hide the emulators"; exit 77; }
command -v unshare >/dev/null || { echo "no unshare (util-linux)"; exit 77; }
if [ -z "${DUSKVALE_HIDDEN:-}" ]; then
    # A chroot whose root is no mount point cannot make its mounts private.
    unshare --mount --propagation private true 2>/dev/null ||
        { echo "no private mount namespace here (is / a mount point?)"; exit 77; }
    # The mounts below go with the namespace when the script ends.
    exec unshare --mount --propagation private env DUSKVALE_HIDDEN=1 bash "$0" "$@"
fi
tools=$1 editor=$2
shift 2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The folders the tests would be given, beside the project as test.sh finds them.
emulators=${DUSKVALE_EMULATORS:-$here/../../../shared/emulators}
cores=${DUSKVALE_LIBRETRO_CORES:-$emulators/cores}
export DUSKVALE_EMULATORS=$emulators DUSKVALE_LIBRETRO_CORES=$cores
for folder in /usr/lib/*/libretro /usr/share/libretro /usr/games "$emulators" "$cores"; do
    [ -d "$folder" ] || continue
    mount -t tmpfs -o size=1m,mode=755 hidden "$folder" || { echo "FAIL: cannot hide $folder" >&2; exit 1; }
done
# Each program's folder under an overlay whose upper layer holds a whiteout of its name.
declare -A uppers=()
for program in retroarch mednafen zsnes Xvfb xdotool import; do
    path=$(PATH=$PATH:/usr/games command -v "$program") || continue
    folder=$(dirname "$path")
    if [ -z "${uppers[$folder]:-}" ]; then
        uppers[$folder]=$(mktemp -d "$scratch/upper.XXXXXX")
        mkdir "${uppers[$folder]}/upper" "${uppers[$folder]}/work"
    fi
    mknod "${uppers[$folder]}/upper/$program" c 0 0
done
for folder in "${!uppers[@]}"; do
    mount -t overlay hidden -o "lowerdir=$folder,upperdir=${uppers[$folder]}/upper,workdir=${uppers[$folder]}/work" \
        "$folder" || { echo "FAIL: cannot hide the programs in $folder" >&2; exit 1; }
done
for program in retroarch Xvfb xdotool import mednafen zsnes; do
    if PATH=$PATH:/usr/games command -v "$program" >/dev/null; then
        echo "FAIL: $program is still found" >&2
        exit 1
    fi
done

skipped=0 wrong=()
try() {  # NAME COMMAND...
    local name=$1 status=0
    shift
    "$@" >"$scratch/out" 2>&1 </dev/null || status=$?
    if [ "$status" -eq 77 ]; then
        skipped=$((skipped + 1))
        echo "$name: $(tail -n 1 "$scratch/out")"
    else
        wrong+=("$name")
        echo "$name: status $status instead of a skip" >&2
        tail -n 10 "$scratch/out" | sed "s/^/$name: /" >&2
    fi
}
for case in "$@"; do
    script=${case%%:*} case_name=${case#*:}
    case $script in
        roundtrip) try "emulator_$case_name" bash "$here/roundtrip.sh" "$case_name" "$tools" ;;
        live | liveservers)
            try "${script}_$case_name" bash "$here/$script.sh" "$case_name" "$tools" "$editor"
            ;;
        *) echo "FAIL: $case: no such script" >&2; exit 1 ;;
    esac
done
[ ${#wrong[@]} -eq 0 ] || { echo "FAIL: did not skip: ${wrong[*]}" >&2; exit 1; }
echo "emulators hidden: $skipped skipped, 0 failed"
