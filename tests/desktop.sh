#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build as a new user would, into ~/.local of a fresh scratch home, and checks what
# a desktop sees of it: the command line's --help and --version, which need no display, the
# desktop entry and metainfo against the build's application id and version and against their
# validators, and the caches that the install refreshes: the MIME database must tell a save state
# from a zstd file although both end in .zst, must leave RetroArch's and Mednafen's containers to
# others, and the desktop entries' cache must offer the editor for save states. Then `gio open`
# of a ZSNES state, with a PATH that lacks ~/.local/bin as an account's does until its next
# login, must start the installed editor on it. An install into DESTDIR (a package's) names the
# program under its prefix and leaves the caches to the package tools. Checks whose tools are
# missing are left out, and the test then reports itself skipped.
# Usage: desktop.sh BUILD_DIR EDITOR APP_ID VERSION
set -euo pipefail
# shellcheck source=wait.sh
. "$(dirname "${BASH_SOURCE[0]}")/wait.sh"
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

bindir=$(sed -n 's/^CMAKE_INSTALL_BINDIR:PATH=//p' "$build/CMakeCache.txt")
bindir=${bindir:-bin}
# The command that a desktop entry starts, without its field code.
exec_of() { sed -n 's/^Exec=//p' "$1" | sed 's/ %f$//'; }

DESTDIR="$scratch/staged" cmake --install "$build" --prefix /usr >/dev/null
staged=$(find "$scratch/staged" -name mime.cache -o -name mimeinfo.cache -o -name icon-theme.cache)
[ -z "$staged" ] || fail "an install into DESTDIR wrote caches: $staged"
command=$(exec_of "$scratch/staged/usr/share/applications/$id.desktop")
[ "$command" = "/usr/$bindir/$name" ] || fail "an install into DESTDIR for /usr starts $command"

home="$scratch/home"
prefix="$home/.local"
mkdir -p "$home"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; fail "install"; }
share="$prefix/share"
for f in applications/$id.desktop metainfo/$id.metainfo.xml mime/packages/$id.xml man/man6/$name.6 \
         icons/hicolor/scalable/apps/$id.svg icons/hicolor/32x32/apps/$id.png \
         icons/hicolor/256x256/apps/$id.png; do
    [ -f "$share/$f" ] || fail "not installed: share/$f"
done
entry() { sed -n "s/^$1=//p" "$share/applications/$id.desktop"; }
[ "$(entry Icon)" = "$id" ] && [ "$(entry StartupWMClass)" = "$name" ] ||
    fail "desktop entry: $(grep -E '^(Icon|StartupWMClass)=' "$share/applications/$id.desktop")"
program="$prefix/$bindir/$name"
[ "$(exec_of "$share/applications/$id.desktop")" = "$program" ] ||
    fail "Exec=$(entry Exec) is not the installed $program"
[ "$("$program" --version)" = "$name $version" ] || fail "Exec=$(entry Exec) does not start the editor"
grep -q "<id>$id</id>" "$share/metainfo/$id.metainfo.xml" || fail "metainfo id"
newest=$(grep -o -m 1 '<release version="[^"]*"' "$share/metainfo/$id.metainfo.xml")
[ "$newest" = "<release version=\"$version\"" ] || fail "newest release in the metainfo: $newest"

if have desktop-file-validate; then
    desktop-file-validate "$share/applications/$id.desktop" || fail "desktop entry"
fi
if have appstreamcli; then
    # Pedantic too; the one tag allowed is for the capitals of the id that the project chose. The
    # URLs are the placeholder home's, which no network reaches (the package test checks them).
    report=$(appstreamcli validate --pedantic --no-net "$share/metainfo/$id.metainfo.xml" 2>/dev/null) ||
        fail "metainfo: $report"
    tags=$(grep -E '^[EWIP]: ' <<<"$report" | grep -v ': cid-contains-uppercase-letter ' || true)
    [ -z "$tags" ] || fail "metainfo: $tags"
fi
if have update-desktop-database; then
    cache=$(grep "=$id.desktop;" "$share/applications/mimeinfo.cache" | sort | tr '\n' ' ')
    [ "$cache" = "application/x-snes9x-snapshot=$id.desktop; application/x-zsnes-savestate=$id.desktop; " ] ||
        fail "the desktop entries' MIME cache offers the editor for: $cache"
fi
# A fresh account's session: its own home and runtime folder, no display, the system's data.
session() {
    env -i HOME="$home" XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_DIRS=/usr/share PATH=/usr/bin:/bin \
        QT_QPA_PLATFORM=offscreen "$@"
}
mkdir -m 700 "$scratch/runtime"
states=$(cd "$(dirname "${BASH_SOURCE[0]}")/states" && pwd)
cp "$states/zsnes-2.0.12.zst" "$scratch/slot.zst"
if have update-mime-database gio zstd; then
    type_of() { session gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
    cp "$states/zsnes-2.1.1.zst" "$scratch/slot.zs3"
    seq 1 5000 | zstd -q -o "$scratch/archive.zst"
    # The Snes9x core's snapshot, as it stands in RetroArch's MEM block, in a file of its own.
    tail -c +17 "$states/retroarch-snes9x.state" > "$scratch/plain.000"
    # Claimed by none: gzip stays gzip, and a split archive's part stays what it is.
    cp "$states/snes9x.000" "$scratch/game.000"
    seq 1 5000 > "$scratch/part.000"
    for f in slot.zst:application/x-zsnes-savestate slot.zs3:application/x-zsnes-savestate \
             archive.zst:application/zstd plain.000:application/x-snes9x-snapshot \
             game.000:application/gzip part.000:text/plain; do
        type=$(type_of "$scratch/${f%%:*}")
        [ "$type" = "${f#*:}" ] || fail "${f%%:*} is $type after the install"
    done
    # RetroArch's and Mednafen's states, of the SNES and of other consoles, get no type of the
    # editor's and so never the editor as their application.
    cp "$states/retroarch-bsnes-balanced.state" "$scratch/game.state"
    cp "$states/retroarch-snes9x-rzip.state" "$scratch/game.state1"
    cp "$states/mednafen-snes_faust-raw.mca" "$scratch/game.mca"
    { printf 'RASTATE\001MEM \020\000\000\000'; head -c 16 /dev/urandom; } > "$scratch/psx.state"
    { printf 'MDFNSVST'; head -c 24 /dev/zero; } > "$scratch/gb.mc0"
    for f in game.state game.state1 game.mca psx.state gb.mc0; do
        type=$(type_of "$scratch/$f")
        case "$type" in application/x-zsnes-savestate | application/x-snes9x-snapshot)
            fail "$f is $type after the install" ;;
        esac
        handler=$(session gio mime "$type" 2>/dev/null | sed -n 's/^Default application for .*: //p')
        [ "$handler" != "$id.desktop" ] || fail "$f ($type) opens in the editor by default"
    done
fi
if have xdg-mime; then
    for type in application/x-zsnes-savestate application/x-snes9x-snapshot; do
        handler=$(session xdg-mime query default "$type")
        [ "$handler" = "$id.desktop" ] || fail "xdg-mime names '$handler' for $type"
    done
fi
if have gio; then
    # Its process is known by the program file, which is this scratch home's alone.
    opened() {
        local proc
        for proc in /proc/[0-9]*; do
            [ "$(readlink "$proc/exe" 2>/dev/null)" = "$program" ] || continue
            tr '\0' '\n' <"$proc/cmdline" 2>/dev/null | grep -qxF "$scratch/slot.zst" && echo "${proc#/proc/}"
        done
        return 0
    }
    session gio open "$scratch/slot.zst" 2>"$scratch/gio.log" || fail "gio open: $(cat "$scratch/gio.log")"
    wait_for 60 eval '[ -n "$(opened)" ]' || true
    started=$(opened)
    [ -n "$started" ] || fail "gio open of a ZSNES state started no $program: $(cat "$scratch/gio.log")"
    kill $started
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "skipped the checks that need: ${missing[*]}"
    exit 77
fi
echo "desktop integration: 1 passed, 0 failed"
