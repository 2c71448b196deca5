#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the save set-ups on the file systems players' states live on, each mounted in a
# temporary folder and unmounted afterwards: tmpfs and ext4 on a loop device (every set-up), a
# tmpfs of one mebibyte (the full disk) and FAT through FUSE (no owners, no modes); tmpfs and FAT
# once more where a rename over a file is refused. A file system that cannot be mounted here is
# said and left out; with none at all the test is skipped.
# Usage: filesystems.sh TEST_SAVESETUPS_BINARY
set -uo pipefail
# shellcheck source=wait.sh
. "$(dirname "${BASH_SOURCE[0]}")/wait.sh"
binary=$1
[ "$(id -u)" -eq 0 ] || { echo "not root: cannot mount"; exit 77; }
scratch=$(mktemp -d)
# Another user plants links in the backup set-ups, and must reach the folders to do so.
chmod 755 "$scratch"
mounted=()
fuse_pid=
cleanup() {
    # fusefat may hang on a file truncated while it is open: it is stopped, not asked.
    [ -z "$fuse_pid" ] || kill "$fuse_pid" 2>/dev/null
    for point in "${mounted[@]}"; do umount "$point" 2>/dev/null || umount -l "$point"; done
    rm -rf "$scratch"
}
trap cleanup EXIT

ran=0
failed=0
# run NAME MOUNTPOINT [ENV=VALUE...] -- [TEST FUNCTIONS...]
run() {
    local name=$1 point=$2
    shift 2
    local env=()
    while [ "$1" != -- ]; do env+=("$1"); shift; done
    shift
    echo "== $name"
    if env DUSKVALE_TEST_FOLDER="$point" "${env[@]}" timeout -s KILL 120 "$binary" "$@"; then
        ran=$((ran + 1))
    else
        failed=$((failed + 1))
    fi
}

mkdir "$scratch/tmpfs"
if mount -t tmpfs -o size=64m tmpfs "$scratch/tmpfs"; then
    mounted+=("$scratch/tmpfs")
    run tmpfs "$scratch/tmpfs" --
    # Every set-up once more where a rename over a file is refused, as some FAT drivers do.
    run "tmpfs, no rename over a file" "$scratch/tmpfs" DUSKVALE_TEST_NO_RENAME_OVER=1 --
else
    echo "tmpfs cannot be mounted here"
fi

mkdir "$scratch/ext4"
if command -v mkfs.ext4 >/dev/null && truncate -s 32M "$scratch/ext4.img" &&
    mkfs.ext4 -q "$scratch/ext4.img" && mount -o loop "$scratch/ext4.img" "$scratch/ext4"; then
    mounted+=("$scratch/ext4")
    run ext4 "$scratch/ext4" --
else
    echo "ext4 on a loop device cannot be mounted here"
fi

mkdir "$scratch/small"
if mount -t tmpfs -o size=1m tmpfs "$scratch/small"; then
    mounted+=("$scratch/small")
    run "full tmpfs" "$scratch/small" DUSKVALE_TEST_SMALL_FS=1 -- fullFileSystem backupsFull refusalSaysWhatToDo
else
    echo "a small tmpfs cannot be mounted here"
fi

mkdir "$scratch/fat"
if command -v fusefat >/dev/null && command -v mkfs.vfat >/dev/null && [ -e /dev/fuse ] &&
    truncate -s 16M "$scratch/fat.img" && mkfs.vfat "$scratch/fat.img" >/dev/null; then
    fusefat -f -o rw+ "$scratch/fat.img" "$scratch/fat" >/dev/null 2>&1 &
    fuse_pid=$!
    wait_for 60 mountpoint -q "$scratch/fat" || true
fi
if mountpoint -q "$scratch/fat"; then
    mounted+=("$scratch/fat")
    # fusefat hangs on a file truncated while another handle has it open, so the set-ups in
    # which the test plays the emulator rewriting the slot are left to the others.
    run "FAT through FUSE" "$scratch/fat" DUSKVALE_TEST_FIXED_MODES=1 -- fixedModes touchedOnly
    # Debian 13's fusefat refuses to rename a file over another, Debian 12's does not: where it
    # does not, the refusal is made by the test, and the old state goes aside on FAT all the same.
    echo new >"$scratch/fat/probe.new" && echo old >"$scratch/fat/probe"
    if mv -f "$scratch/fat/probe.new" "$scratch/fat/probe" 2>/dev/null; then
        rm -f "$scratch/fat/probe"
        run "FAT through FUSE, no rename over a file" "$scratch/fat" DUSKVALE_TEST_FIXED_MODES=1 \
            DUSKVALE_TEST_NO_RENAME_OVER=1 -- fixedModes touchedOnly
    else
        rm -f "$scratch/fat/probe" "$scratch/fat/probe.new"
        echo "(this fusefat refuses to rename a file over another: the run above went through that)"
    fi
else
    echo "FAT through FUSE cannot be mounted here (fusefat, dosfstools and /dev/fuse needed)"
fi

[ "$failed" -eq 0 ] || exit 1
[ "$ran" -gt 0 ] || exit 77
