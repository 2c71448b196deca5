#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Brings a Debian 12 machine up to what the build and the tests need: installs the missing
# packages (through sudo when not root) and generates the comma-decimal locale the tests use.
# A package named NAME:i386 is a 32-bit one: where it is missing, an amd64 system takes the
# i386 architecture on first; where it cannot be had, the tests that need it skip.
# Without root and without sudo it prints the commands to run as root instead. Each step is
# skipped when it is already done, so a second run is quick.
# Usage: setup.sh [EXTRA_PACKAGE...]
set -euo pipefail

packages=() i386=()
for package in cmake ninja-build g++ qt6-base-dev qt6-websockets-dev qt6-tools-dev qt6-l10n-tools zlib1g-dev \
    libattr1-dev libacl1-dev fonts-liberation "$@"; do
    if [[ $package == *:i386 ]]; then i386+=("$package"); else packages+=("$package"); fi
done

# Without root and sudo, the commands are collected and printed at the end.
for_root=()
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        for_root+=("$*")
    fi
}

# One query for all packages; a package dpkg has never heard of prints nothing and counts as
# missing.
installed=$(dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${packages[@]}" 2>/dev/null |
    sed -n 's/^installed //p' || true)
missing=()
for package in "${packages[@]}"; do
    grep -qxF "$package" <<<"$installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Missing packages: ${missing[*]}"
    as_root apt-get -o DPkg::Lock::Timeout=600 update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q "${missing[@]}"
fi

missing=()
for package in "${i386[@]}"; do
    [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" = installed ] ||
        missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Missing 32-bit packages: ${missing[*]}"
    architecture=$(dpkg --print-architecture)
    if [ "$architecture" != amd64 ] && [ "$architecture" != i386 ]; then
        echo "No i386 packages on $architecture: the tests that need ${missing[*]} skip."
    else
        if [ "$architecture" = amd64 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
            as_root dpkg --add-architecture i386
        fi
        as_root apt-get -o DPkg::Lock::Timeout=600 update -q
        as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q "${missing[@]}" ||
            echo "${missing[*]} could not be installed: the tests that need them skip."
    fi
fi

if [[ " ${packages[*]} " == *" locales "* ]] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

if [ ${#for_root[@]} -gt 0 ]; then
    echo "Not root and no sudo here. As root, run:" >&2
    printf '    %s\n' "${for_root[@]}" >&2
    echo "then run this again." >&2
    exit 1
fi
