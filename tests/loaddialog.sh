#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Uses the Load dialog as a user does, on a real X server (its own Xvfb) with a window manager:
# Ctrl+S before any load is told how to load a state; the dialog, titled Load, opens; xdotool
# types a save state's full path into the file name field, waits for the completion
# list, and closes the dialog in one of several ways. Afterwards no window of the dialog may be
# on screen, and the next keys must reach the editor: a number typed into Lives and Ctrl+S must
# land in the file. Then the title names the file and marks edits, a typo in Lives is refused at
# Save, and the wheel over a list without the focus changes nothing; last, a long slot name's
# title keeps the mark and the slot.
# Usage: loaddialog.sh EDITOR (X11_SHOT=FILE.png keeps the screen of a failure)
set -euo pipefail
editor=$1
for tool in Xvfb openbox xdotool xprop; do
    command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
done
fail() {
    echo "FAIL: $*" >&2
    [ -z "${X11_SHOT:-}" ] || import -window root "$X11_SHOT" || true
    exit 1
}
# shellcheck source=wait.sh
. "$(dirname "${BASH_SOURCE[0]}")/wait.sh"
scratch=$(mktemp -d)
XVFB_PID= wm= editor_pid=
trap 'kill $editor_pid $wm $XVFB_PID 2>/dev/null || true; rm -rf "$scratch"' EXIT
start_xvfb "$scratch" || fail "Xvfb did not start"
private_desktop "$scratch" || fail "no window manager"

# A real ZSNES 2.0 state, Lives stored as 2 (shown as 3) at byte 3216 (work RAM from 3091).
state="$scratch/slot.zst"
cp "$(dirname "${BASH_SOURCE[0]}")/states/zsnes-2.0.12.zst" "$state"
chmod u+w "$state"
lives() { od -An -tu1 -j 3215 -N1 "$state" | tr -d ' '; }

# Waits for a shell condition: a minute at most, as on a busy machine.
until_true() { wait_for 60 eval "$1"; }
visible() { xdotool search --onlyvisible --pid "$editor_pid" 2>/dev/null | sort; }
count_visible() { visible | wc -l; }
dialog_open() { xdotool search --all --onlyvisible --pid "$editor_pid" --name '^Load$' >/dev/null 2>&1; }
dialog_focused() {
    xdotool search --all --onlyvisible --pid "$editor_pid" --name '^Load$' 2>/dev/null |
        grep -qx "$(xdotool getwindowfocus 2>/dev/null)"
}

"$editor" &
editor_pid=$!
until_true '[ "$(count_visible)" -ge 1 ]' || fail "no editor window"
main=$(visible)

# Save before any load writes nothing and says how to load a state; the box is answered once
# it has the keyboard.
active_name() { xdotool getactivewindow getwindowname 2>/dev/null; }
until_true '[ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ]' || fail "the window has no focus"
xdotool key ctrl+s
until_true '[ "$(active_name)" = Save ]' || fail "Save before any load told nothing: $(active_name)"
xdotool key Return
until_true '[ "$(visible)" = "$main" ]' || fail "the message box stays open"

# Each way of closing the dialog: its name, and the keys pressed once the list is open.
ways=(
    "Enter while the completion list is open|Return"
    "a pick in the completion list|Down Return"
    "Escape to the list, then Enter|Escape Return"
    "Cancel by Escape|Escape Escape"
)
digit=6
for way in "${ways[@]}"; do
    name=${way%%|*}
    keys=${way#*|}
    xdotool key ctrl+o
    until_true dialog_open || fail "$name: no Load dialog"
    # Typed only once the dialog has the keyboard, else the first letters go astray.
    until_true dialog_focused || fail "$name: the Load dialog does not get the keyboard"
    xdotool type --delay 15 "$state"
    # The completion list is a window of its own beside the main window and the dialog.
    until_true '[ "$(count_visible)" -ge 3 ]' || fail "$name: no completion list"
    sleep 0.2
    for key in $keys; do
        xdotool key "$key"
        # A key sent while the completion list is still up goes to the list: Escape closes it,
        # and the next key waits until it is gone.
        if [ "$key" = Escape ]; then
            until_true '[ "$(count_visible)" -le 2 ]' || fail "$name: the completion list stays open"
        fi
        sleep 0.2
    done
    until_true '! dialog_open' || fail "$name: the dialog stays open"
    until_true '[ "$(visible)" = "$main" ]' || fail "$name: windows still on screen: $(visible | tr '\n' ' ')"

    digit=$((digit + 1))
    xdotool key ctrl+a
    xdotool type "$digit"
    xdotool key ctrl+s
    until_true '[ "$(lives)" = $((digit - 1)) ]' ||
        fail "$name: typed Lives $digit did not reach the editor (file holds $(lives))"
done

# The title names the loaded file, with the modified mark while there are edits; a typo in a
# field is refused at Save with a message, and the file keeps its byte.
title="slot.zst – Duskvale Save State Editor v1.0"
[ "$(xdotool getwindowname "$main")" = "$title" ] || fail "title: $(xdotool getwindowname "$main")"
before=$(lives)
xdotool key ctrl+a
xdotool type "l6"
until_true '[ "$(xdotool getwindowname "$main")" = "*slot.zst – Duskvale Save State Editor v1.0" ]' ||
    fail "no modified mark: $(xdotool getwindowname "$main")"
xdotool key ctrl+s
until_true '[ "$(active_name)" = Save ]' || fail "a typo was not refused at Save: $(active_name)"
[ "$(lives)" = "$before" ] || fail "the typo reached the file: $(lives)"
xdotool key Return
until_true '[ "$(visible)" = "$main" ]' || fail "the message box stays open"

# Two wheel notches with the pointer over Weapon, whose list does not have the focus, change
# nothing that Save writes.
weapon() { od -An -tu1 -j 3233 -N1 "$state" | tr -d ' '; }
[ "$(weapon)" = 3 ] || fail "the state's Weapon is $(weapon)"
xdotool key ctrl+a
xdotool type 7
height=$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: [0-9]*x//p')
xdotool mousemove --window "$main" 268 $((height - 137 + 27))
sleep 0.2
xdotool click 5 click 5
sleep 0.3
xdotool key ctrl+s
until_true '[ "$(lives)" = 6 ]' || fail "Lives 7 was not saved (file holds $(lives))"
[ "$(weapon)" = 3 ] || fail "the wheel changed Weapon to $(weapon)"
# The file is written before the window takes the mark away.
until_true '[ "$(xdotool getwindowname "$main")" = "$title" ]' ||
    fail "title after Save: $(xdotool getwindowname "$main")"

# A long RetroArch slot name, edited: the title the window manager gets starts with the mark and
# the name shortened with its slot kept, within the first 16 characters, which openbox keeps
# when it cuts the title of the window's width in its middle (X11_TITLE_SHOT=FILE.png keeps the
# screen to look at).
kill "$editor_pid"
wait "$editor_pid" 2>/dev/null || true
long="$scratch/retroarch-bsnes-balanced (Duskvale USA).state3"
cp "$state" "$long"
"$editor" "$long" &
editor_pid=$!
until_true '[ "$(count_visible)" -ge 1 ]' || fail "no editor window for the long name"
main=$(visible)
until_true '[ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ]' || fail "the window has no focus"
xdotool type 8
title="*retroar….state3 – Duskvale Save State Editor v1.0"
until_true '[ "$(xdotool getwindowname "$main")" = "$title" ]' ||
    fail "long name's title: $(xdotool getwindowname "$main")"
[ -z "${X11_TITLE_SHOT:-}" ] || import -window root "$X11_TITLE_SHOT"
echo "load dialog: $((${#ways[@]} + 4)) passed, 0 failed"
