#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package as Debian does (tools/deb.sh: dpkg-buildpackage, the project's tests
# included) and checks it: lintian --pedantic reports nothing that is not overridden, the
# dependencies come from the libraries and name the Qt platform plugins, the version is the
# build's, a second build elsewhere, in another time zone, locale and umask, gives the same
# bytes, and the debug symbols are in their own package. Then it installs the package on this
# machine, starts the editor as its desktop entry says, offscreen and under Xvfb, checks that the
# system's MIME database now knows save states, and removes the package again. Last it installs
# the package into a fresh minimal Debian system (debootstrap, from this machine's own Debian
# mirror) and starts it there, which shows that the package's dependencies alone bring what it
# needs. It changes the system, so only CI runs it.
# Usage: package.sh SOURCE_DIR BUILD_DIR APP_ID VERSION
set -euo pipefail
source=$1 id=$3 version=$4
build=$(cd "$2" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
scratch=$(mktemp -d)
trap 'rm -rf --one-file-system "$scratch"; as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q duskvale-editor >/dev/null 2>&1 || true' EXIT

rm -rf "$build/deb"
deb=$("$source/tools/deb.sh" "$build/deb" 2>"$scratch/build.log") ||
    { tail -n 40 "$scratch/build.log"; fail "dpkg-buildpackage"; }
changes=${deb%.deb}.changes
lintian --pedantic --fail-on error,warning,info,pedantic "$changes" >"$scratch/lintian.log" 2>&1 ||
    { cat "$scratch/lintian.log"; fail "lintian"; }

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6core6 libc6 libstdc++6 qt6-qpa-plugins; do
    grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
case "$(dpkg-deb -f "$deb" Version)" in "$version"-*) ;; *) fail "package version $(dpkg-deb -f "$deb" Version) is not of $version" ;; esac

debs=$(cd "$build/deb" && ls ./*.deb)
(umask 0002 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS=nocheck \
    "$source/tools/deb.sh" "$scratch/again/elsewhere" >/dev/null 2>"$scratch/again.log") ||
    { tail -n 40 "$scratch/again.log"; fail "second dpkg-buildpackage"; }
for f in $debs; do
    cmp "$build/deb/$f" "$scratch/again/elsewhere/$f" || fail "a second build gives another $f"
done

dpkg-deb -x "$deb" "$scratch/files"
build_id=$(readelf -n "$scratch/files/usr/games/duskvale-editor" | sed -n 's/^ *Build ID: //p')
dbgsym=$(ls "$build"/deb/duskvale-editor-dbgsym_*.deb)
dpkg-deb -c "$dbgsym" >"$scratch/dbgsym.list"
grep -q "usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug" "$scratch/dbgsym.list" ||
    fail "no debug symbols for build id $build_id in $dbgsym"

# The command line that a desktop starts, from the installed desktop entry.
exec_line() { sed -n 's/^Exec=//p' "$1/usr/share/applications/$id.desktop" | sed 's/ %f$//'; }
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >/dev/null
command=$(exec_line "")
[ "$(QT_QPA_PLATFORM=offscreen $command --version)" = "duskvale-editor $version" ] ||
    fail "the installed editor does not start offscreen as $command"
[ "$(env -u QT_QPA_PLATFORM xvfb-run -a $command --version)" = "duskvale-editor $version" ] ||
    fail "the installed editor does not start on X11 as $command"
{ printf 'ZSNES Save State File V143'; head -c 9000 /dev/zero; } > "$scratch/slot.zst"
type=$(gio info -a standard::content-type "$scratch/slot.zst" | sed -n 's/^ *standard::content-type: //p')
[ "$type" = application/x-zsnes-savestate ] || fail "system MIME database says $type"
as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q duskvale-editor >/dev/null

mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
[ -n "$mirror" ] || fail "no Debian mirror configured on this machine"
clean="$scratch/clean"
as_root debootstrap --variant=minbase bookworm "$clean" "$mirror" >"$scratch/debootstrap.log" 2>&1 ||
    { tail -n 20 "$scratch/debootstrap.log"; fail "debootstrap"; }
as_root cp "$deb" "$clean/tmp/duskvale-editor.deb"
as_root chroot "$clean" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    sh -c 'apt-get update -q && apt-get install -y -q --no-install-recommends /tmp/duskvale-editor.deb' \
    >"$scratch/install.log" 2>&1 || { tail -n 20 "$scratch/install.log"; fail "does not install on a fresh system"; }
# A login's PATH there has no /usr/games, so this also shows that the desktop entry needs none.
command=$(exec_line "$clean")
started=$(as_root chroot "$clean" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin QT_QPA_PLATFORM=offscreen \
    $command --version 2>/dev/null || true)
[ "$started" = "duskvale-editor $version" ] || fail "does not start on a fresh system as $command"
as_root rm -rf "$clean"
echo "package: 1 passed, 0 failed"
