#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Brings a Debian 12 machine up to what the build and the tests need: installs the missing
# packages (through sudo when not root) and generates the comma-decimal locale the tests use.
# Without root and without sudo it prints the commands to run as root instead. Each step is
# skipped when it is already done, so a second run is quick.
# Usage: setup.sh [EXTRA_PACKAGE...]
set -euo pipefail

packages=(cmake ninja-build g++ qt6-base-dev zlib1g-dev libattr1-dev libacl1-dev fonts-liberation "$@")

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
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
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
