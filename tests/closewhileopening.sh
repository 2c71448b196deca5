#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window closed while the editor opens the running game the command line named, before the
# application's event loop runs: the editor ends once the refusal that follows is dismissed,
# rather than running on with no window. The game is a listener on 127.0.0.1 that takes the
# connection and never answers, so the open waits its full time; openbox closes the window on
# Alt+F4 meanwhile.
# Usage: closewhileopening.sh EDITOR
set -euo pipefail
editor=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in Xvfb openbox xdotool xprop python3; do
    command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
done
# shellcheck source=wait.sh
. "$(dirname "${BASH_SOURCE[0]}")/wait.sh"
scratch=$(mktemp -d)
XVFB_PID= wm= editor_pid= silent=
trap 'kill $editor_pid $silent $wm $XVFB_PID 2>/dev/null || true; rm -rf "$scratch"' EXIT
start_xvfb "$scratch" || fail "Xvfb did not start"
private_desktop "$scratch" || fail "no window manager"

python3 -c '
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(4)
print(s.getsockname()[1], flush=True)
held = []
while True:
    held.append(s.accept()[0])
' >"$scratch/port" &
silent=$!
wait_for 60 test -s "$scratch/port" || fail "no listener"

focused() {
    local window
    window=$(xdotool search --all --onlyvisible --pid "$editor_pid" --name "^$1" 2>/dev/null | head -n 1)
    [ -n "$window" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]
}
# The open waits a second for the listener. On a busy machine the key may come once the
# refusal is up, and close that instead: then the try is made again.
for try in 1 2 3; do
    LC_ALL=C.UTF-8 "$editor" --nwa="$(cat "$scratch/port")" &
    editor_pid=$!
    wait_for 60 focused "Duskvale Save State Editor" || fail "the window did not come"
    xdotool key alt+F4
    if wait_for 20 focused "Open Running Game"; then
        main=$(xdotool search --all --onlyvisible --pid "$editor_pid" --name "^Duskvale" \
            2>/dev/null || true)
        xdotool key Return
        if [ -z "$main" ]; then
            wait_for 10 ended "$editor_pid" || fail "the editor runs on with no window"
            echo "closed while opening: the editor ended"
            exit 0
        fi
    fi
    kill "$editor_pid"
    wait "$editor_pid" 2>/dev/null || true
done
echo "the window was never closed in time"
exit 77
