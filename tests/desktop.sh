#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix and checks what a desktop sees of it: the command
# line's --help and --version, which need no display, the desktop entry and metainfo against the
# build's application id and version and against their validators, and the caches that the install
# refreshes: the MIME database must tell a save state from a zstd file although both end in .zst,
# and the desktop entries' cache must offer the editor for save states. An install into DESTDIR
# (a package's) leaves the caches to the package tools. Checks whose tools are missing are left
# out, and the test then reports itself skipped. Usage: desktop.sh BUILD_DIR EDITOR APP_ID VERSION
set -euo pipefail
build=$1 editor=$2 id=$3 version=$4
name=$(basename "$editor")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
missing=()
have() {
    local tool ok=0
    for tool in "$@"; do command -v "$tool" >/dev/null || { missing+=("$tool"); ok=1; }; done
    return $ok
}

# Terminals and man-page tools ask for --help and --version where there is no display.
without_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
out=$(without_display "$editor" --version 2>&1) || fail "--version: exit $?: $out"
[ "$out" = "$name $version" ] || fail "--version: $out"
out=$(without_display "$editor" --help 2>&1) || fail "--help: exit $?: $out"
grep -q "^Usage: .*$name \[options\] \[FILE\]\$" <<<"$out" || fail "--help: $out"
export QT_QPA_PLATFORM=offscreen
if "$editor" one.zst two.zst 2>/dev/null; then fail "two files accepted"; fi

DESTDIR="$scratch/staged" cmake --install "$build" --prefix /usr >/dev/null
staged=$(find "$scratch/staged" -name mime.cache -o -name mimeinfo.cache -o -name icon-theme.cache)
[ -z "$staged" ] || fail "an install into DESTDIR wrote caches: $staged"

cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; fail "install"; }
share="$scratch/prefix/share"
for f in applications/$id.desktop metainfo/$id.metainfo.xml mime/packages/$id.xml man/man6/$name.6 \
         icons/hicolor/scalable/apps/$id.svg icons/hicolor/32x32/apps/$id.png \
         icons/hicolor/256x256/apps/$id.png; do
    [ -f "$share/$f" ] || fail "not installed: share/$f"
done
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

if have desktop-file-validate; then
    desktop-file-validate "$share/applications/$id.desktop" || fail "desktop entry"
fi
if have appstreamcli; then
    # Pedantic too; the one tag allowed is for the capitals of the id that the project chose.
    report=$(appstreamcli validate --pedantic --no-net "$share/metainfo/$id.metainfo.xml" 2>/dev/null) ||
        fail "metainfo: $report"
    tags=$(grep -E '^[EWIP]: ' <<<"$report" | grep -v ': cid-contains-uppercase-letter ' || true)
    [ -z "$tags" ] || fail "metainfo: $tags"
fi
if have update-desktop-database; then
    for type in zsnes-savestate retroarch-state snes9x-snapshot mednafen-state; do
        grep -qx "application/x-$type=$id.desktop;" "$share/applications/mimeinfo.cache" ||
            fail "the install left the desktop entries' MIME cache without the editor for $type"
    done
fi
if have update-mime-database gio zstd; then
    type_of() {
        XDG_DATA_HOME="$share" XDG_DATA_DIRS=/usr/share gio info -a standard::content-type "$1" |
            sed -n 's/^ *standard::content-type: //p'
    }
    states=$(cd "$(dirname "${BASH_SOURCE[0]}")/states" && pwd)
    cp "$states/zsnes-2.0.12.zst" "$scratch/slot.zst"
    cp "$states/zsnes-2.1.1.zst" "$scratch/slot.zs3"
    seq 1 5000 | zstd -q -o "$scratch/archive.zst"
    cp "$states/retroarch-bsnes-balanced.state" "$scratch/game.state"
    cp "$states/retroarch-snes9x-rzip.state" "$scratch/game.state1"
    cp "$states/mednafen-snes_faust-raw.mca" "$scratch/game.mca"
    # The Snes9x core's snapshot, as it stands in RetroArch's MEM block, in a file of its own.
    tail -c +17 "$states/retroarch-snes9x.state" > "$scratch/plain.000"
    # Claimed by none: gzip stays gzip, and a split archive's part stays what it is.
    cp "$states/snes9x.000" "$scratch/game.000"
    seq 1 5000 > "$scratch/part.000"
    for f in slot.zst:application/x-zsnes-savestate slot.zs3:application/x-zsnes-savestate \
             archive.zst:application/zstd game.state:application/x-retroarch-state \
             game.state1:application/x-retroarch-state game.mca:application/x-mednafen-state \
             plain.000:application/x-snes9x-snapshot game.000:application/gzip \
             part.000:text/plain; do
        type=$(type_of "$scratch/${f%%:*}")
        [ "$type" = "${f#*:}" ] || fail "${f%%:*} is $type after the install"
    done
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "skipped the checks that need: ${missing[*]}"
    exit 77
fi
echo "desktop integration: 1 passed, 0 failed"
