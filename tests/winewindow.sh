#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build's window as a player uses it, under Wine on a real X server (its own Xvfb,
# with openbox): the editor starts with a copy of a real ZSNES 2.0 state, Lives is typed into its
# field and saved with Ctrl+S, and the file is read from Linux: Lives' byte holds the value typed
# and no other byte changed. Then the window is closed as a player closes it, and the program
# ends. X11_SHOT=FILE.png keeps a screenshot of the window with the edit saved.
# Usage: winewindow.sh RUNNER... EDITOR.exe   (RUNNER: tests/wine.sh and its options)
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: winewindow.sh RUNNER... EDITOR.exe" >&2; exit 2; }
editor=${*: -1}
runner=("${@:1:$#-1}")
for tool in Xvfb openbox xdotool wine; do
    command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
done
here=$(dirname "${BASH_SOURCE[0]}")
fail() {
    echo "FAIL: $*" >&2
    [ -z "${X11_SHOT:-}" ] || import -window root "$X11_SHOT" || true
    exit 1
}
# shellcheck source=wait.sh
. "$here/wait.sh"
scratch=$(mktemp -d)
XVFB_PID= wm= editor_pid=
trap 'kill $editor_pid $wm $XVFB_PID 2>/dev/null || true; rm -rf "$scratch"' EXIT
start_xvfb "$scratch" || fail "Xvfb did not start"
unset QT_QPA_PLATFORM WINEQT_QPA_PLATFORM
# A prefix of its own: a prefix's desktop process takes the X display of the first program that
# has one, and programs of a shared prefix would hang once this server is gone.
unset WINEPREFIX
openbox --sm-disable --startup "touch $scratch/wm-ready" >"$scratch/openbox.log" 2>&1 &
wm=$!
until_true() { wait_for 120 eval "$1"; }
until_true '[ -e "$scratch/wm-ready" ]' || fail "the window manager did not start"

# A real ZSNES 2.0 state, Lives stored as 2 (shown as 3) at byte 3216 (work RAM from 3091).
state="$scratch/slot.zst"
cp "$here/states/zsnes-2.0.12.zst" "$state"
chmod u+w "$state"
cp "$state" "$scratch/before.zst"
lives() { od -An -tu1 -j 3215 -N1 "$state" | tr -d ' '; }

"${runner[@]}" "$editor" "$state" >"$scratch/editor.log" 2>&1 &
editor_pid=$!
title="slot.zst – Duskvale Save State Editor v1.0"
window() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1; }
# Wine's first start in a new prefix takes a while on a busy machine.
until_true '[ -n "$(window)" ]' ||
    fail "no window titled \"$title\": $(tail -n 5 "$scratch/editor.log")"
main=$(window)
xdotool windowactivate "$main" 2>/dev/null || true
until_true '[ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ]' || fail "the window has no focus"

# Lives has the focus at start.
xdotool key ctrl+a
xdotool type 9
xdotool key ctrl+s
until_true '[ "$(lives)" = 8 ]' || fail "Lives 9 was not saved (the file holds $(lives))"
changed=$({ cmp -l "$scratch/before.zst" "$state" || true; } | awk '{print $1}' | tr '\n' ' ')
[ "$changed" = "3216 " ] || fail "bytes changed besides Lives': $changed"
until_true '[ "$(xdotool getwindowname "$main")" = "$title" ]' ||
    fail "the title keeps the modified mark after Save: $(xdotool getwindowname "$main")"
[ -z "${X11_SHOT:-}" ] || import -window root "$X11_SHOT"

# Closed as a player closes it, the program ends.
xdotool key alt+F4
until_true 'ended "$editor_pid"' || fail "the editor did not end when its window was closed"
wait "$editor_pid" 2>/dev/null || true
editor_pid=
echo "wine window: 1 passed, 0 failed"
