#!/usr/bin/env bash
# Brings a Debian 12 machine up to what the build needs: installs the missing packages (through
# sudo when not root), generates the comma-decimal locale the tests use, then configures and
# builds into build/. Each step is skipped when it is already done, so a second run is quick.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
packages=(cmake ninja-build g++ qt6-base-dev fonts-liberation
          xvfb xauth x11-utils locales desktop-file-utils appstream libglib2.0-bin zstd dpkg-dev "$@")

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

if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

# CI also treats warnings as errors and tries the Debian package on its machine.
ci=OFF
[ -n "${CI:-}" ] && ci=ON
if [ ! -f "$root/build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$root/build" -G Ninja -DDUSKVALE_WERROR="$ci" -DDUSKVALE_PACKAGE_TEST="$ci"
fi
cmake --build "$root/build"
