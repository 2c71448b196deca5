#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the window as a screen reader does, through AT-SPI, on its own Xvfb and a private D-Bus
# session (whose accessibility bus and registry end with it): a real ZSNES state named at start,
# then accessibility.py finds each of the eight fields by its caption, with the value, range and
# caption label that a screen reader announces. Usage: accessibility.sh EDITOR
set -euo pipefail
editor=$1
here=$(dirname "${BASH_SOURCE[0]}")
for tool in Xvfb dbus-run-session dbus-send; do
    command -v "$tool" >/dev/null || { echo "no $tool (Debian xvfb, dbus)"; exit 77; }
done
# The system's Python, whose packages hold pyatspi, before any other on the PATH.
python=
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c 'import pyatspi' 2>/dev/null; then python=$candidate; break; fi
done
[ -n "$python" ] || { echo "no pyatspi (Debian python3-pyatspi)"; exit 77; }

# shellcheck source=wait.sh
. "$here/wait.sh"

scratch=$(mktemp -d)
XVFB_PID=
trap 'kill $XVFB_PID 2>/dev/null || true; rm -rf "$scratch"' EXIT
start_xvfb "$scratch"
unset QT_QPA_PLATFORM QT_ACCESSIBILITY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS LANGUAGE
# The names and texts it reads are the English ones.
export LC_ALL=C.UTF-8
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
    XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Qt talks to the accessibility bus whether or not a screen reader said it runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 PYTHON=$python EDITOR_BIN=$editor SCRIPT="$here/accessibility.py"
cp "$here/states/zsnes-2.0.12.zst" "$scratch/slot.zst"
chmod u+w "$scratch/slot.zst"

dbus-run-session -- bash -c '
    set -euo pipefail
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 || { echo "no accessibility bus (Debian at-spi2-core)"; exit 77; }
    "$EDITOR_BIN" "$0" &
    editor=$!
    trap "kill $editor 2>/dev/null || true" EXIT
    "$PYTHON" "$SCRIPT" "$editor"
' "$scratch/slot.zst" > >(grep -v "^SpiRegistry daemon") \
    2> >(grep -v -e "^dbus-daemon\[" -e "^SpiRegistry daemon" >&2)
