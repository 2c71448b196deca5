#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages as Debian does (tools/deb.sh: the release tarball as the upstream
# one, the source package, the binary packages from it with the project's tests) and checks them:
# lintian at its most talkative (-I -E --pedantic) shows no tag that is not overridden, each
# override gives its reason and the program calls fortified functions; debian/watch finds the
# release at a home served on 127.0.0.1; the dependencies come from the libraries and name the Qt
# platform plugins; the version is the build's; a second build elsewhere, in another time zone,
# locale and umask, gives the same source and binary package bytes; the debug symbols are in
# their own package. Then it installs the package on this machine, starts the editor as its
# desktop entry says, offscreen and under Xvfb, checks that the system's MIME database now knows
# save states, validates the metainfo with its URLs fetched, and runs the autopkgtest here (null
# runner). Last it installs the package into a fresh minimal Debian system (debootstrap, from this
# machine's own Debian mirror), starts it there, which shows that the package's dependencies
# alone bring what it needs, and runs the autopkgtest in that system (chroot runner). It changes
# the system, so only CI runs it. Usage: package.sh SOURCE_DIR BUILD_DIR APP_ID VERSION
set -euo pipefail
# shellcheck source=wait.sh
. "$(dirname "${BASH_SOURCE[0]}")/wait.sh"
source=$1 id=$3 version=$4
build=$(cd "$2" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
scratch=$(mktemp -d)
server= installed=
trap '[ -z "$server" ] || kill $server 2>/dev/null; rm -rf --one-file-system "$scratch"
      [ -z "$installed" ] || as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
          remove -y -q duskvale-editor >/dev/null 2>&1 || true' EXIT

rm -rf "$build/deb"
deb=$("$source/tools/deb.sh" "$build/deb" 2>"$scratch/build.log") ||
    { tail -n 40 "$scratch/build.log"; fail "tools/deb.sh"; }
packages=$(dirname "$deb")
name=$(dpkg-deb -f "$deb" Package)
full_version=$(dpkg-deb -f "$deb" Version)
changes=${deb%.deb}.changes
source_changes="$packages/${name}_${full_version}_source.changes"
dsc="$packages/${name}_${full_version}.dsc"
orig="$packages/${name}_$version.orig.tar.gz"
for f in "$changes" "$source_changes" "$dsc" "$orig"; do [ -f "$f" ] || fail "tools/deb.sh made no $f"; done

bash "$source/tests/lintian.sh" "$source" "$source_changes" "$changes"
dpkg-deb -x "$deb" "$scratch/files"
program="$scratch/files/usr/games/duskvale-editor"
# The build has -D_FORTIFY_SOURCE=2: the calls the compiler can check are fortified ones.
symbols=$(readelf --dyn-syms -W "$program")
grep -qE ' (__[a-z0-9_]+_chk|__open_2)@' <<<"$symbols" ||
    fail "the editor calls no fortified function although it is built with _FORTIFY_SOURCE"

# debian/watch, pointed at a home on 127.0.0.1 that holds the release, must fetch it.
# debian/watch is of version 5, which uscan reads from devscripts 2.25.16 on (Debian 13 has
# 2.25.15).
devscripts=$(dpkg-query -W -f '${Version}' devscripts 2>/dev/null || true)
if [ -n "$devscripts" ] && dpkg --compare-versions "$devscripts" lt 2.25.16; then
    echo "devscripts $devscripts reads no version 5 watch file: debian/watch not tried"
elif command -v uscan >/dev/null && command -v python3 >/dev/null; then
    mkdir -p "$scratch/home/releases" "$scratch/watch/debian" "$scratch/fetched"
    cp "$orig" "$scratch/home/releases/$name-$version.tar.gz"
    python3 -u -m http.server --bind 127.0.0.1 --directory "$scratch/home" 0 >"$scratch/server.log" 2>&1 &
    server=$!
    serving() { sed -n 's/^Serving HTTP on 127.0.0.1 port \([0-9]*\) .*/\1/p' "$scratch/server.log"; }
    wait_for 60 eval '[ -n "$(serving)" ]' || true
    port=$(serving)
    [ -n "$port" ] || fail "no web server for the watch file: $(cat "$scratch/server.log")"
    home=$(sed -n 's/^Homepage: //p' "$source/debian/control")
    sed "s|${home}releases/|http://127.0.0.1:$port/releases/|" "$source/debian/watch" >"$scratch/watch/debian/watch"
    sed "1s/(.*)/(0-1)/" "$source/debian/changelog" >"$scratch/watch/debian/changelog"
    (cd "$scratch/watch" && uscan --no-conf --download --destdir "$scratch/fetched") >"$scratch/uscan.log" 2>&1 ||
        { cat "$scratch/uscan.log"; fail "uscan"; }
    cmp "$scratch/fetched/${name}_$version.orig.tar.gz" "$orig" ||
        { cat "$scratch/uscan.log"; fail "debian/watch did not fetch the release as the upstream tarball"; }
    kill $server
    server=
else
    echo "no uscan (Debian devscripts) or python3: debian/watch not tried"
fi

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6core6 libc6 libstdc++6 qt6-qpa-plugins; do
    grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
case "$full_version" in "$version"-*) ;; *) fail "package version $full_version is not of $version" ;; esac

made=$(cd "$packages" && ls ./*.deb ./*.dsc ./*.tar.*)
(umask 0002 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS=nocheck \
    "$source/tools/deb.sh" "$scratch/again/elsewhere" >/dev/null 2>"$scratch/again.log") ||
    { tail -n 40 "$scratch/again.log"; fail "second tools/deb.sh"; }
for f in $made; do
    cmp "$packages/$f" "$scratch/again/elsewhere/$f" || fail "a second build gives another $f"
done

build_id=$(readelf -n "$program" | sed -n 's/^ *Build ID: //p')
dbgsym=$(ls "$packages"/duskvale-editor-dbgsym_*.deb)
dpkg-deb -c "$dbgsym" >"$scratch/dbgsym.list"
grep -q "usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug" "$scratch/dbgsym.list" ||
    fail "no debug symbols for build id $build_id in $dbgsym"

# The command line that a desktop starts, from the installed desktop entry.
exec_line() { sed -n 's/^Exec=//p' "$1/usr/share/applications/$id.desktop" | sed 's/ %f$//'; }
# The package goes into this system, which other runs of the tests may share: one run at a time
# installs, tries and removes it, and dpkg's lock, which anything else may hold, is waited for.
exec 9>>/run/lock/duskvale-editor-package.lock
flock -w 1800 9 || fail "another run held the package test's lock for 30 minutes"
installed=1
as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q "$deb" >/dev/null
command=$(exec_line "")
[ "$command" = /usr/games/duskvale-editor ] || fail "the desktop entry starts $command"
[ "$(QT_QPA_PLATFORM=offscreen $command --version)" = "duskvale-editor $version" ] ||
    fail "the installed editor does not start offscreen as $command"
[ "$(env -u QT_QPA_PLATFORM xvfb-run -a $command --version)" = "duskvale-editor $version" ] ||
    fail "the installed editor does not start on X11 as $command"
{ printf 'ZSNES Save State File V143'; head -c 9000 /dev/zero; } > "$scratch/slot.zst"
type=$(gio info -a standard::content-type "$scratch/slot.zst" | sed -n 's/^ *standard::content-type: //p')
[ "$type" = application/x-zsnes-savestate ] || fail "system MIME database says $type"

# The metainfo with its URLs fetched. They are all the placeholder home's, which no network
# reaches, so those URLs are allowed to fail besides the hints judged in appstream-hints.sh.
home=$(sed -n 's/^Homepage: //p' "$source/debian/control")
appstreamcli validate --pedantic "/usr/share/metainfo/$id.metainfo.xml" >"$scratch/appstream.log" 2>&1 || true
findings=$(bash "$source/tests/appstream-hints.sh" "$home" <"$scratch/appstream.log")
[ -z "$findings" ] || { cat "$scratch/appstream.log"; fail "metainfo: $findings"; }

autopkgtest "$deb" "$dsc" -- null >"$scratch/autopkgtest.log" 2>&1 ||
    { tail -n 30 "$scratch/autopkgtest.log"; fail "autopkgtest (null runner)"; }
as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 remove -y -q duskvale-editor \
    >/dev/null
installed=
flock -u 9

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
# The autopkgtest there brings its own dependencies from the mirror, the system's alone.
as_root autopkgtest "$deb" "$dsc" -- chroot "$clean" >"$scratch/autopkgtest-chroot.log" 2>&1 ||
    { tail -n 30 "$scratch/autopkgtest-chroot.log"; fail "autopkgtest (chroot runner, fresh system)"; }
as_root rm -rf --one-file-system "$clean"
echo "package: 1 passed, 0 failed"
