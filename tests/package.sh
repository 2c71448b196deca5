#!/usr/bin/env bash
# Builds the Debian package, checks its generated dependencies, installs it on this machine,
# starts the installed editor offscreen and under Xvfb, checks that the system's MIME database
# now knows save states, and removes the package again. Then it installs the package into a
# fresh minimal Debian system (debootstrap, from this machine's own Debian mirror) and starts it
# there, which shows that the package's dependencies alone bring what it needs. It changes the
# system, so only CI runs it. Usage: package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

(cd "$build" && rm -f duskvale-editor_*.deb && cpack -G DEB >/dev/null)
deb=$(ls "$build"/duskvale-editor_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6core6 libc6 libstdc++6 qt6-qpa-plugins; do
    grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q duskvale-editor >/dev/null 2>&1 || true' EXIT
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >/dev/null
[ "$(QT_QPA_PLATFORM=offscreen /usr/bin/duskvale-editor --version)" = "duskvale-editor 1.0.0" ] ||
    fail "installed editor does not start offscreen"
[ "$(env -u QT_QPA_PLATFORM xvfb-run -a /usr/bin/duskvale-editor --version)" = "duskvale-editor 1.0.0" ] ||
    fail "installed editor does not start on X11"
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
version=$(as_root chroot "$clean" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive QT_QPA_PLATFORM=offscreen sh -c \
    'apt-get update -q >/dev/null && apt-get install -y -q --no-install-recommends /tmp/duskvale-editor.deb >/tmp/install.log 2>&1 &&
     duskvale-editor --version 2>/dev/null' || true)
[ "$version" = "duskvale-editor 1.0.0" ] || { as_root tail -n 20 "$clean/tmp/install.log" || true; fail "does not install and start on a fresh system"; }
as_root rm -rf "$clean"
echo "package: 1 passed, 0 failed"
