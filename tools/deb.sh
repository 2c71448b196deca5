#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package the way Debian does, with dpkg-buildpackage and debhelper (so the
# project's tests run too, unless DEB_BUILD_OPTIONS has nocheck), from a copy of the source in
# OUT_DIR, so that nothing is written beside the checkout. Leaves the packages, the .changes and
# the .buildinfo in OUT_DIR and prints the path of the editor's package.
# Usage: deb.sh [OUT_DIR]   (build/deb unless given)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/build/deb}
"$root/tools/setup.sh" dpkg-dev debhelper >&2
mkdir -p "$out"
out=$(cd "$out" && pwd)

name=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Source)
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
work="$out/work"
rm -rf "$work"
mkdir -p "$work/$name"
# The files of the checkout (tracked or new, not ignored), or without git the tree less builds.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$root" && git ls-files -z --cached --others --exclude-standard |
        tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -C "$work/$name" -xf -
else
    tar -C "$root" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$work/$name" -xf -
fi
(cd "$work/$name" && dpkg-buildpackage -us -uc -b >&2)
rm -rf "${work:?}/$name"
mv "$work"/* "$out/"
rmdir "$work"
echo "$out/${name}_${version#*:}_$(dpkg-architecture -qDEB_HOST_ARCH).deb"
