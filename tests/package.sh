#!/usr/bin/env bash
# Builds the Debian package, checks its generated dependencies, installs it on this machine,
# starts the installed editor offscreen and under Xvfb, checks that the system's MIME database
# now knows save states, and removes the package again. It changes the system, so only CI
# runs it. Usage: package.sh BUILD_DIR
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
echo "package: 1 passed, 0 failed"
