#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop sees of it: the command
# line's --help and --version, the desktop entry and metainfo against their validators and
# against the build's application id and version, and the MIME database built from the
# installed files, which must tell a save state from a zstd file although both end in .zst.
# Usage: desktop.sh BUILD_DIR EDITOR APP_ID VERSION
set -euo pipefail
build=$1 editor=$2 id=$3 version=$4
name=$(basename "$editor")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export QT_QPA_PLATFORM=offscreen
[ "$("$editor" --version)" = "$name $version" ] || fail "--version: $("$editor" --version)"
"$editor" --help | grep -q '\[FILE\]' || fail "--help"
if "$editor" one.zst two.zst 2>/dev/null; then fail "two files accepted"; fi

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
share="$scratch/prefix/share"
for f in share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/mime/packages/$id.xml share/icons/hicolor/scalable/apps/$id.svg \
         share/icons/hicolor/32x32/apps/$id.png share/icons/hicolor/256x256/apps/$id.png; do
    [ -f "$scratch/prefix/$f" ] || fail "not installed: $f"
done
desktop-file-validate "$share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" >/dev/null || fail "metainfo"
entry() { sed -n "s/^$1=//p" "$share/applications/$id.desktop"; }
[ "$(entry Icon)" = "$id" ] && [ "$(entry StartupWMClass)" = "$name" ] ||
    fail "desktop entry: $(grep -E '^(Icon|StartupWMClass)=' "$share/applications/$id.desktop")"
# Exec names the installed program, in full or as a name that the prefix's bin/ on PATH finds.
command=$(entry Exec)
command=${command% %f}
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
case "$command" in
    "$prefix"/*) program="$scratch/prefix${command#"$prefix"}" ;;
    */*) fail "Exec=$(entry Exec) is outside the install prefix $prefix" ;;
    *) program=$(PATH="$scratch/prefix/bin" command -v "$command") || fail "Exec=$(entry Exec) not in bin/" ;;
esac
[ "$("$program" --version)" = "$name $version" ] || fail "Exec=$(entry Exec) does not start the editor"
grep -q "<id>$id</id>" "$share/metainfo/$id.metainfo.xml" || fail "metainfo id"
newest=$(grep -o -m 1 '<release version="[^"]*"' "$share/metainfo/$id.metainfo.xml")
[ "$newest" = "<release version=\"$version\"" ] || fail "newest release in the metainfo: $newest"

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
