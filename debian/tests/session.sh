#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the package's tests: the installed editor started as a player starts it, on a
# private Xvfb, with a copy of one of the source tree's real states; Lives typed and saved with
# Ctrl+S, then the editor closed.
#   save_lives STATE VALUE  copies tests/states/STATE to $state, opens it, types VALUE into
#                           Lives, saves, waits until the file changed and closes the editor
set -euo pipefail
program=/usr/games/duskvale-editor
fail() { echo "FAIL: $*" >&2; exit 1; }
work=${AUTOPKGTEST_TMP:-}
own=
[ -n "$work" ] || { work=$(mktemp -d); own=$work; }
editor= xvfb=
trap 'kill $editor $xvfb 2>/dev/null || true; wait; [ -z "$own" ] || rm -rf "$own"' EXIT
# Waits for a shell condition: a minute at most, measured, as on a busy machine.
until_true() {
    local deadline=$((SECONDS + 60))
    until eval "$1"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

save_lives() {
    local original=tests/states/$1 value=$2
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$HOME" "$work/slot" && mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    until_true '[ -s "$work/display" ]' || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(cat "$work/display")"

    state="$work/slot/$(basename "$original")"
    cp "$original" "$state"
    chmod u+w "$state"
    "$program" "$state" 2>"$work/editor.log" &
    editor=$!
    local window
    until_true 'window=$(xdotool search --onlyvisible --pid "$editor" 2>/dev/null | head -n 1) && [ -n "$window" ]' ||
        fail "no editor window: $(cat "$work/editor.log")"
    # Without a window manager the keyboard goes where the program is told to send it.
    sleep 0.5
    xdotool windowfocus --sync "$window"
    xdotool key ctrl+a
    xdotool type "$value"
    xdotool key ctrl+s
    until_true '! cmp -s "$original" "$state"' || fail "Ctrl+S left the state as it was"
    kill "$editor"
    wait "$editor" 2>/dev/null || true
    editor=
}
