#!/usr/bin/env bash
# Brings a Debian 12 machine up to what the build and the tests need: installs the missing
# packages (through sudo when not root) and generates the comma-decimal locale the tests use.
# Each step is skipped when it is already done, so a second run is quick.
# Usage: setup.sh [EXTRA_PACKAGE...]
set -euo pipefail

packages=(cmake ninja-build g++ qt6-base-dev zlib1g-dev fonts-liberation "$@")

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

if [[ " $* " == *" locales "* ]] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
