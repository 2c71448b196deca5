#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The live case bsnes-mercury (live.sh) against another Debian release's RetroArch: a minimal
# system of RELEASE (debootstrap --variant=minbase from this machine's Debian mirror, as
# tools/distros.sh makes them) with retroarch and libretro-bsnes-mercury-balanced, no
# recommends, runs RetroArch while the editor's own client runs here against it.
# The system is made once and kept in a cache folder outside the checkout, one per release
# (LIVE_CHROOT_CACHE, else $XDG_CACHE_HOME/duskvale-live, else /var/tmp/duskvale-live); it is
# made beside and renamed into place when whole, under a lock. The case runs in a private
# network namespace (its own 127.0.0.1) and a private mount namespace: /proc, /dev and the
# case's scratch folder (at the same path) are mounted in the system there, unmounted at exit,
# and nothing mounted leaks. RetroArch is started through a shim on PATH that execs chroot, so
# live.sh starts and stops it by its PID; its config and home stay in the scratch folder.
# Skips (exit 77) without root, debootstrap or unshare, or where the system cannot be made.
# Usage: live_chroot.sh RELEASE TOOLS_DIR EDITOR
set -euo pipefail
release=$1 tools=$2 editor=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
skip() { echo "SKIP (live $release): $*"; exit 77; }

if [ -z "${LIVE_CHROOT_INSIDE:-}" ]; then
    [ "$(id -u)" -eq 0 ] || skip "makes a chroot: root only"
    command -v debootstrap >/dev/null || skip "no debootstrap"
    command -v unshare >/dev/null || skip "no unshare"
    command -v ip >/dev/null || skip "no ip (iproute2)"
    cache=${LIVE_CHROOT_CACHE:-${XDG_CACHE_HOME:-/var/tmp}/duskvale-live}
    mkdir -p "$cache"
    system=$cache/$release
    if [ ! -e "$system/.made" ]; then
        mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
        [ -n "$mirror" ] || mirror=$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
        [ -n "$mirror" ] || skip "no Debian mirror configured"
        started=$(date +%s)
        echo "making the $release system in $system"
        # In a mount namespace of its own: debootstrap's and apt's mounts end with it.
        status=0
        flock "$cache/$release.lock" unshare -m --propagation private bash -c '
            set -euo pipefail
            system=$1 release=$2 mirror=$3
            [ ! -e "$system/.made" ] || exit 0
            making=$system.making
            rm -rf --one-file-system "$making"
            debootstrap --variant=minbase "$release" "$making" "$mirror" >"$making.log" 2>&1 ||
                { tail -n 20 "$making.log"; exit 3; }
            echo "Acquire::Check-Valid-Until \"false\";" >"$making/etc/apt/apt.conf.d/99mirror-copy"
            mount -t proc proc "$making/proc"
            mount --bind /dev "$making/dev"
            chroot "$making" /usr/bin/env DEBIAN_FRONTEND=noninteractive sh -c \
                "apt-get update -q && apt-get install -y -q --no-install-recommends retroarch libretro-bsnes-mercury-balanced" \
                >>"$making.log" 2>&1 || { tail -n 20 "$making.log"; exit 3; }
            umount "$making/dev" "$making/proc"
            touch "$making/.made"
            rm -rf --one-file-system "$system"
            mv "$making" "$system"
            mv "$making.log" "$system.log"
        ' made "$system" "$release" "$mirror" || status=$?
        [ "$status" = 0 ] || skip "the $release system could not be made (status $status)"
        echo "made the $release system in $(($(date +%s) - started)) s"
    fi
    exec env LIVE_CHROOT_INSIDE="$system" unshare -n -m --propagation private \
        bash "${BASH_SOURCE[0]}" "$@"
fi

# Inside the namespaces.
system=$LIVE_CHROOT_INSIDE
ip link set lo up
work=$(mktemp -d)
mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; --i)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
    rmdir "$system$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mount -t proc proc "$system/proc" && mounted+=("$system/proc")
mount --bind /dev "$system/dev" && mounted+=("$system/dev")
# The scratch folder at the same path there: the ROM, RetroArch's config, home and states.
mkdir -p "$work/tmp" "$system$work"
mount --bind "$work" "$system$work" && mounted+=("$system$work")
mkdir -p "$work/bin"
# exec keeps the PID: the one live.sh started is RetroArch's.
cat >"$work/bin/retroarch" <<EOF
#!/bin/sh
exec chroot "$system" /usr/bin/env PATH=/usr/local/bin:/usr/bin:/bin:/usr/games retroarch "\$@"
EOF
chmod +x "$work/bin/retroarch"
version=$(chroot "$system" /usr/bin/env PATH=/usr/bin:/bin:/usr/games retroarch --version 2>&1 |
    sed -n 's/^Version: //p' | head -n 1)
echo "$release: RetroArch ${version:-(no version shown)}"
status=0
TMPDIR=$work/tmp PATH=$work/bin:$PATH LIVE_ROOT=$system \
    bash "$here/live.sh" bsnes-mercury "$tools" "$editor" || status=$?
exit "$status"
