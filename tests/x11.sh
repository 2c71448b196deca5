#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the editor on a real X server (its own Xvfb) and reads what it tells the window
# manager: the exact title, the window class that the desktop entry names (StartupWMClass), a
# fixed size (minimum = maximum) and no maximize button in the Motif hints; then, started under
# a German locale, the German title.
# Usage: x11.sh EDITOR DESKTOP_ENTRY
set -euo pipefail
editor=$1 entry=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in Xvfb xwininfo xprop; do
    command -v "$tool" >/dev/null || { echo "no $tool (Debian xvfb, x11-utils)"; exit 77; }
done
# shellcheck source=wait.sh
. "$(dirname "${BASH_SOURCE[0]}")/wait.sh"
scratch=$(mktemp -d)
XVFB_PID= editor_pid=
trap 'kill $editor_pid $XVFB_PID 2>/dev/null || true; rm -rf "$scratch"' EXIT
start_xvfb "$scratch" || fail "Xvfb did not start"
unset QT_QPA_PLATFORM

# The id of the window titled $title, once it is there.
titled() { xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" | awk '{print $1}' | head -n 1; }
window_titled() {
    wait_for 60 eval '[ -n "$(titled)" ]' || fail "no window titled \"$title\""
    titled
}

LC_ALL=C.UTF-8 "$editor" &
editor_pid=$!
title="Duskvale Save State Editor v1.0"
window=$(window_titled)
props=$(xprop -id "$window")
[ -n "${X11_VERBOSE:-}" ] && echo "$props" >&2
grep -qF "_NET_WM_NAME(UTF8_STRING) = \"$title\"" <<<"$props" || fail "title: $(grep WM_NAME <<<"$props")"
class=$(sed -n 's/^StartupWMClass=//p' "$entry")
grep -qF "WM_CLASS(STRING) = \"$(basename "$editor")\", \"$class\"" <<<"$props" ||
    fail "class: $(grep WM_CLASS <<<"$props"), the desktop entry says $class"
min=$(sed -n 's/.*program specified minimum size: //p' <<<"$props")
max=$(sed -n 's/.*program specified maximum size: //p' <<<"$props")
[ -n "$min" ] && [ "$min" = "$max" ] || fail "resizable: minimum '$min', maximum '$max'"
case "$min" in "315 by "*) ;; *) fail "width: $min" ;; esac
# _MOTIF_WM_HINTS: flags, functions, decorations; the maximize function is 0x10, its button 0x40.
motif=$(sed -n 's/^_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = //p' <<<"$props")
[ -n "$motif" ] || fail "no Motif hints"
functions=$(cut -d, -f2 <<<"$motif" | tr -d ' ')
decorations=$(cut -d, -f3 <<<"$motif" | tr -d ' ')
(( (functions & 0x10) == 0 && (decorations & 0x40) == 0 )) || fail "maximizable: $motif"
(( (functions & 0x08) != 0 )) || fail "not minimizable: $motif"

# Under a German locale the window manager gets the German title.
kill "$editor_pid"
wait "$editor_pid" 2>/dev/null || true
if locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    LC_ALL=de_DE.UTF-8 LANGUAGE= "$editor" &
    editor_pid=$!
    title="Duskvale-Spielstand-Editor v1.0"
    window=$(window_titled)
    grep -qF "_NET_WM_NAME(UTF8_STRING) = \"$title\"" <<<"$(xprop -id "$window")" ||
        fail "German title: $(xprop -id "$window" _NET_WM_NAME)"
    echo "x11 window: 2 passed, 0 failed"
else
    echo "x11 window: 1 passed, 0 failed, 1 skipped (no de_DE.UTF-8 locale)"
fi
