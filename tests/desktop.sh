#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop sees of it: the command
# line's --help and --version, which need no display, the desktop entry and metainfo against
# their validators, and the MIME database built from the installed files, which must tell a
# save state from a zstd file although both end in .zst. Usage: desktop.sh BUILD_DIR
set -euo pipefail
build=$1
id=org.example.DuskvaleEditor
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Terminals and man-page tools ask for --help and --version where there is no display.
without_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
out=$(without_display "$build/duskvale-editor" --version 2>&1) || fail "--version: exit $?: $out"
[ "$out" = 'duskvale-editor 1.0.0' ] || fail "--version: $out"
out=$(without_display "$build/duskvale-editor" --help 2>&1) || fail "--help: exit $?: $out"
grep -q '^Usage: .*duskvale-editor \[options\] \[FILE\]$' <<<"$out" || fail "--help: $out"
export QT_QPA_PLATFORM=offscreen
if "$build/duskvale-editor" one.zst two.zst 2>/dev/null; then fail "two files accepted"; fi

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
share="$scratch/prefix/share"
for f in bin/duskvale-editor share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/mime/packages/$id.xml share/icons/hicolor/scalable/apps/$id.svg \
         share/icons/hicolor/32x32/apps/$id.png share/icons/hicolor/256x256/apps/$id.png; do
    [ -f "$scratch/prefix/$f" ] || fail "not installed: $f"
done
desktop-file-validate "$share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" >/dev/null || fail "metainfo"

update-mime-database "$share/mime" >/dev/null 2>&1
type_of() {
    XDG_DATA_HOME="$share" XDG_DATA_DIRS=/usr/share gio info -a standard::content-type "$1" |
        sed -n 's/^ *standard::content-type: //p'
}
head -c 276315 /dev/zero > "$scratch/blank"
{ printf 'ZSNES Save State File V143'; tail -c +27 "$scratch/blank"; } > "$scratch/slot.zst"
cp "$scratch/slot.zst" "$scratch/slot.zs3"
seq 1 5000 | zstd -q -o "$scratch/archive.zst"
[ "$(type_of "$scratch/slot.zst")" = application/x-zsnes-savestate ] || fail "state as $(type_of "$scratch/slot.zst")"
[ "$(type_of "$scratch/slot.zs3")" = application/x-zsnes-savestate ] || fail "zs3 as $(type_of "$scratch/slot.zs3")"
[ "$(type_of "$scratch/archive.zst")" = application/zstd ] || fail "zstd as $(type_of "$scratch/archive.zst")"
echo "desktop integration: 1 passed, 0 failed"
