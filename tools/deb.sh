#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages the way Debian does: installs the build dependencies that
# debian/control names (apt-get build-dep, through sudo when not root), makes the release tarball
# (tools/release.sh) and takes it as the upstream tarball NAME_VERSION.orig.tar.gz, puts the
# checkout's committed debian/ on it with the home that cmake/home.cmake gives (tools/home.sh),
# builds the source package (dpkg-buildpackage -S), unpacks that and builds the binary packages
# from it (-b, the project's tests included unless DEB_BUILD_OPTIONS has nocheck). Everything is written into OUT_DIR, nothing beside the checkout:
# the tarballs, the .dsc, the packages, both .changes and .buildinfo files. Prints the path of
# the editor's package.
# With --source it stops once the source package is made, and prints the .dsc's path.
# Usage: deb.sh [--source] [OUT_DIR]   (build/deb unless given)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source_only=
if [ "${1:-}" = --source ]; then source_only=1; shift; fi
out=${1:-$root/build/deb}
"$root/tools/setup.sh" dpkg-dev debhelper git >&2
mkdir -p "$out"
out=$(cd "$out" && pwd)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "deb.sh: not root and no sudo here. As root, run: $*" >&2
        exit 1
    fi
}
if ! (cd "$root" && dpkg-checkbuilddeps) >/dev/null 2>&1; then
    echo "Installing the build dependencies of debian/control" >&2
    as_root apt-get -o DPkg::Lock::Timeout=600 update -q >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 build-dep -y -q "$root" >&2
fi

name=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Source)
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
version=${version#*:}
upstream=${version%-*}
work="$out/work"
rm -rf "$work"
mkdir -p "$work"
tarball=$("$root/tools/release.sh" "$work")
[ "$(basename "$tarball")" = "$name-$upstream.tar.gz" ] ||
    { echo "deb.sh: debian/changelog is at $upstream, the release is $(basename "$tarball")" >&2; exit 1; }
orig="$work/${name}_$upstream.orig.tar.gz"
mv "$tarball" "$orig"

# The source package: the release with the committed packaging on it.
tar -C "$work" -xzf "$orig"
# (The tree of debian/ alone, as the release's export-ignore rule names the folder at the top.)
git -C "$root" archive --format=tar --prefix=debian/ HEAD:debian | tar -C "$work/$name-$upstream" -xf -
# Whatever the committed files say, the package names the home that cmake/home.cmake gives.
"$root/tools/home.sh" --into "$work/$name-$upstream" >&2
(cd "$work/$name-$upstream" && dpkg-buildpackage -us -uc -S >&2)
rm -rf "${work:?}/$name-$upstream"
if [ -n "$source_only" ]; then
    mv "$work"/* "$out/"
    rmdir "$work"
    echo "$out/${name}_$version.dsc"
    exit 0
fi

# The binary packages, from what the source package holds and nothing else.
dpkg-source -x "$work/${name}_$version.dsc" "$work/$name-$upstream" >&2
(cd "$work/$name-$upstream" && dpkg-buildpackage -us -uc -b >&2)
rm -rf "${work:?}/$name-$upstream"
mv "$work"/* "$out/"
rmdir "$work"
echo "$out/${name}_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb"
