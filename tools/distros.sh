#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tries the README's commands and the package on fresh Debian systems. It makes the source
# package of this checkout's HEAD here (tools/deb.sh --source); then for each release named
# (bookworm, trixie and sid unless named) it makes a minimal system from this machine's Debian
# mirror (debootstrap --variant=minbase), gives it a user with sudo and a clone of HEAD, and
# there first builds the package as a buildd would, in a clean room: build-essential, then
# `apt-get build-dep` of the .dsc, then `dpkg-buildpackage -b` from the unpacked source as the
# user. Then, as that user: ./test.sh, ./run.sh --version (no display), the install line
# `deb=$(tools/deb.sh) && sudo apt install -y "$deb"`, lintian at its most talkative on that
# release's lintian (tests/lintian.sh), the installed editor's --version, the autopkgtest (null
# runner) and a purge that leaves none of the package's files; last, ./test.sh as root in a
# clone of its own, so that the file systems it mounts are tried too. Each step's output goes
# to a log beside the system; the last lines of a failing one are shown, and the time of each.
# Needs root (skips otherwise, exit 77). FUZZ_SECONDS there is DISTROS_FUZZ_SECONDS (10 unless
# set); DISTROS_SUITES, where set, names the suites test.sh runs there (DUSKVALE_SUITES);
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL, where set, go to the builds and tests
# there (the package build's parallel=N too). The systems are made in DISTROS_DIR (a new
# folder under /var/tmp unless set) and removed after their check unless DISTROS_KEEP is set;
# several runs side by side each take a DISTROS_DIR of their own.
# Usage: distros.sh [RELEASE...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[ $# -gt 0 ] || set -- bookworm trixie sid
if [ "$(id -u)" -ne 0 ]; then
    echo "distros.sh makes chroots with debootstrap and must run as root: skipped"
    exit 77
fi
command -v debootstrap >/dev/null || { echo "no debootstrap (Debian debootstrap): skipped"; exit 77; }
mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
[ -n "$mirror" ] || { echo "FAIL: no Debian mirror configured on this machine" >&2; exit 1; }
dir=${DISTROS_DIR:-}
[ -n "$dir" ] || dir=$(mktemp -d /var/tmp/duskvale-distros.XXXXXX)
mkdir -p "$dir"
fuzz=${DISTROS_FUZZ_SECONDS:-10}
# What the builds and tests there may use of this machine.
limits=()
[ -z "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] || limits+=("CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL")
[ -z "${CTEST_PARALLEL_LEVEL:-}" ] || limits+=("CTEST_PARALLEL_LEVEL=$CTEST_PARALLEL_LEVEL")
[ -z "${DISTROS_SUITES:-}" ] || limits+=("DUSKVALE_SUITES=$DISTROS_SUITES")
parallel=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# The source package a buildd is given, made once for every release.
echo "source package"
source_dsc=$("$root/tools/deb.sh" --source "$dir/source" 2>"$dir/source.log") ||
    { tail -n 40 "$dir/source.log" >&2; echo "FAIL: the source package (log in $dir/source.log)" >&2; exit 1; }
id=$(sed -n 's/^set(DUSKVALE_DEVELOPER_ID "\(.*\)")$/\1/p' "$root/cmake/home.cmake").editor
version=$(sed -n 's/^project([^ ]* VERSION \([^ ]*\) .*/\1/p' "$root/CMakeLists.txt")

system=
unmount() {
    [ -n "$system" ] || return 0
    local mount
    for mount in tmp dev/shm dev/pts dev proc sys; do
        mountpoint -q "$system/$mount" && umount -l "$system/$mount"
    done
    mountpoint -q "$system" && umount -l "$system"
    return 0
}
trap unmount EXIT

failed=()
summary=()
for release in "$@"; do
    system="$dir/$release"
    logs="$dir/$release-logs"
    grep -qE " $system(/| )" /proc/mounts && { echo "FAIL: mounts are left in $system" >&2; exit 1; }
    rm -rf --one-file-system "$system" "$logs"
    mkdir -p "$logs"
    started=$(date +%s)
    step_times=()
    # Runs one step, its output in its log; on failure shows the log's end.
    step() {
        local name=$1 began
        shift
        began=$(date +%s)
        echo "$release: $name"
        if ! "$@" >"$logs/$name.log" 2>&1; then
            step_times+=("$name $(($(date +%s) - began)) s, failed")
            tail -n 40 "$logs/$name.log" | sed "s/^/$release $name: /"
            echo "$release: FAIL: $name (log in $logs/$name.log)"
            return 1
        fi
        step_times+=("$name $(($(date +%s) - began)) s")
    }
    # As the user, in the clone, with the environment of a login and no display.
    as_user() {
        chroot "$system" /usr/bin/sudo -u player -H /usr/bin/env -i HOME=/home/player USER=player \
            LOGNAME=player PATH=/usr/local/bin:/usr/bin:/bin:/usr/games LANG=C.UTF-8 \
            FUZZ_SECONDS="$fuzz" DEBIAN_FRONTEND=noninteractive "${limits[@]}" \
            /bin/bash -c "cd ~/duskvale-editor && $1"
    }
    # As root, in a clone of root's own, with the environment of a root login.
    as_root() {
        chroot "$system" /usr/bin/env -i HOME=/root USER=root LOGNAME=root \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games \
            LANG=C.UTF-8 FUZZ_SECONDS="$fuzz" DEBIAN_FRONTEND=noninteractive "${limits[@]}" \
            /bin/bash -c "cd /root/duskvale-editor && $1"
    }
    # The build a buildd makes: only build-essential and the build dependencies installed, the
    # source package unpacked and built by a plain user, its tests run.
    clean_room() {
        local room=$system/home/player/clean-room
        mkdir -p "$room"
        cp "$(dirname "$source_dsc")"/*.dsc "$(dirname "$source_dsc")"/*.orig.tar.* \
            "$(dirname "$source_dsc")"/*.debian.tar.* "$room/"
        chroot "$system" chown -R player:player /home/player/clean-room
        chroot "$system" /usr/bin/env DEBIAN_FRONTEND=noninteractive sh -c \
            "apt-get install -y -q --no-install-recommends build-essential fakeroot &&
             cd /home/player/clean-room && apt-get build-dep -y -q ./$(basename "$source_dsc")" &&
            chroot "$system" /usr/bin/sudo -u player -H /usr/bin/env -i HOME=/home/player \
                USER=player LOGNAME=player PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
                DEB_BUILD_OPTIONS="parallel=$parallel" /bin/bash -c \
                "cd ~/clean-room && dpkg-source -x $(basename "$source_dsc") source &&
                 cd source && dpkg-buildpackage -us -uc -b"
    }
    prepare() {
        # The system's root a mount of its own, private, as a booted system's is: the tests
        # that make a private mount namespace need one, and nothing mounted there propagates.
        mount --bind "$system" "$system"
        mount --make-private "$system"
        mount -t proc proc "$system/proc"
        mount -t sysfs sys "$system/sys"
        mount --bind /dev "$system/dev"
        mount --bind /dev/pts "$system/dev/pts"
        # The bind of /dev leaves out the mounts below it: shared memory gets one of its own, as
        # a booted system has, or only root could make its files there.
        mount -t tmpfs -o mode=1777,nosuid,nodev shm "$system/dev/shm"
        # The machine's /tmp, as schroot gives it: X servers started with -displayfd there pick a
        # display by the lock files in /tmp, and their abstract sockets share one namespace with
        # this machine's, so a private /tmp could pick the display of a server outside.
        mount --bind /tmp "$system/tmp"
        # The mirror may be a dated copy of the archive, whose unstable has outlived its
        # Valid-Until.
        echo 'Acquire::Check-Valid-Until "false";' >"$system/etc/apt/apt.conf.d/99mirror-copy"
        chroot "$system" /usr/bin/env DEBIAN_FRONTEND=noninteractive sh -c \
            'apt-get update -q && apt-get install -y -q --no-install-recommends sudo ca-certificates' &&
            echo "127.0.1.1 $(hostname)" >>"$system/etc/hosts" &&
            chroot "$system" useradd -m -s /bin/bash player &&
            echo 'player ALL=(ALL) NOPASSWD:ALL' >"$system/etc/sudoers.d/player" &&
            git clone -q --no-hardlinks "$root" "$system/home/player/duskvale-editor" &&
            git clone -q --no-hardlinks "$root" "$system/root/duskvale-editor" &&
            chroot "$system" chown -R player:player /home/player
    }
    purged() {
        as_user 'sudo apt-get purge -y -q duskvale-editor' || return 1
        ! as_user 'dpkg-query -W -f "\${db:Status-Status}\n" duskvale-editor 2>/dev/null | grep -qx installed' ||
            { echo "still installed"; return 1; }
        local left
        left=$(cd "$system" && ls -d usr/games/duskvale-editor "usr/share/applications/$id.desktop" \
            "usr/share/metainfo/$id.metainfo.xml" usr/share/doc/duskvale-editor 2>/dev/null || true)
        [ -z "$left" ] || { echo "left after the purge: $left"; return 1; }
    }
    # The test command, the run command and the package go on each without the others, so that
    # one failure does not hide how the rest fare.
    result=passed
    if step debootstrap debootstrap --variant=minbase "$release" "$system" "$mirror" &&
        step prepare prepare; then
        step clean-room clean_room || result=FAILED
        step test.sh as_user ./test.sh || result=FAILED
        step run.sh as_user '[ "$(./run.sh --version)" = "duskvale-editor '"$version"'" ]' || result=FAILED
        if step install as_user 'deb=$(tools/deb.sh) && sudo apt install -y "$deb"'; then
            step lintian as_user 'sudo apt-get install -y -q lintian && bash tests/lintian.sh . build/deb/*_source.changes build/deb/*_$(dpkg --print-architecture).changes' ||
                result=FAILED
            step version as_user '[ "$(/usr/games/duskvale-editor --version)" = "duskvale-editor '"$version"'" ]' ||
                result=FAILED
            step autopkgtest as_user 'sudo apt-get install -y -q autopkgtest && sudo autopkgtest build/deb/*.deb build/deb/*.dsc -- null' ||
                result=FAILED
            step purge purged || result=FAILED
        else
            result=FAILED
        fi
        step test.sh-as-root as_root ./test.sh || result=FAILED
    else
        result=FAILED
    fi
    [ $result = passed ] || failed+=("$release")
    elapsed=$(($(date +%s) - started))
    times=$(IFS=';'; echo "${step_times[*]}")
    summary+=("$release: $result in $((elapsed / 60)) min $((elapsed % 60)) s (${times//;/; })")
    unmount
    # Never removed while anything is still mounted in it (the machine's /tmp is).
    if grep -qE " $system(/| )" /proc/mounts; then
        echo "$release: mounts are left in $system: not removed"
    elif [ -z "${DISTROS_KEEP:-}" ]; then
        rm -rf --one-file-system "$system"
    fi
    system=
done
printf '%s\n' "${summary[@]}"
[ ${#failed[@]} -eq 0 ] || { echo "FAIL: ${failed[*]}" >&2; exit 1; }
echo "distros: ${#summary[@]} passed, 0 failed"
