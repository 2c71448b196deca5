# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Waiting in the shell tests: for an event, polled, with a bound that holds on a loaded
# machine. Sourced by the tests that start X servers, windows and emulators.
#   wait_for SECONDS COMMAND [ARG...]  runs COMMAND every 50 ms until it succeeds; status 1
#                                      once SECONDS have passed without (measured, not counted,
#                                      so a slow COMMAND does not stretch the bound)
#   ended PID                          whether the child PID has ended (a zombie until waited)
#   start_xvfb FOLDER                  starts a private Xvfb on a display number that no
#                                      server holds, waits until it holds the display's socket
#                                      and a client gets through, and exports DISPLAY; its PID
#                                      is in XVFB_PID. One that dies, or finds the number taken
#                                      meanwhile, is replaced, up to three times. It does not
#                                      reset when its last client leaves.
#   private_desktop FOLDER             a user's own homes in FOLDER (HOME and the XDG folders,
#                                      exported; no Qt platform or style of the caller's) and
#                                      openbox on DISPLAY, its PID in wm; status 1, saying why,
#                                      when it has not taken over the screen within a minute
# Bounds are generous: on an idle machine the events come in a second or two, and a bound is
# only reached when something is wrong.

wait_for() {
    local seconds=$1
    shift
    local deadline=$(($(date +%s%N) + seconds * 1000000000))
    until "$@" >/dev/null 2>&1; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

ended() { ! kill -0 "$1" 2>/dev/null || grep -qs '^State:[[:space:]]*Z' "/proc/$1/status"; }

start_xvfb() {
    local try number deadline
    for try in 1 2 3; do
        number=$(free_display) || { echo "no free X display number" >&2; return 1; }
        rm -f "$1/display"
        # -noreset: by default the server starts afresh when its last client leaves, and the
        # probe below is a client; an emulator that connects as it does so is cut off, its
        # window gone.
        Xvfb ":$number" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
            3>"$1/display" 2>>"$1/xvfb.log" &
        XVFB_PID=$!
        deadline=$(($(date +%s) + 60))
        while ! ended "$XVFB_PID" && [ "$(date +%s)" -lt "$deadline" ]; do
            if [ -s "$1/display" ] && xvfb_answers "$XVFB_PID" "$number"; then
                DISPLAY=":$number"
                export DISPLAY
                return 0
            fi
            sleep 0.05
        done
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        echo "Xvfb start $try on :$number: no display of its own: $(tail -n 3 "$1/xvfb.log")" >&2
    done
    return 1
}

private_desktop() {
    unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE WAYLAND_DISPLAY
    export HOME="$1/home" XDG_CONFIG_HOME="$1/config" XDG_CACHE_HOME="$1/cache" \
        XDG_DATA_HOME="$1/data" XDG_RUNTIME_DIR="$1/runtime"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    # --startup runs once openbox has taken over the screen and handles new windows: a window
    # mapped before that, while it already names itself the window manager, may never be shown.
    openbox --sm-disable --startup "touch $1/wm-ready" >"$1/openbox.log" 2>&1 &
    wm=$!
    wait_for 60 desktop_up "$1" && return 0
    echo "the window manager did not start on $DISPLAY ($(kill -0 "$wm" 2>/dev/null && echo running ||
        echo gone): $(tail -n 3 "$1/openbox.log" 2>/dev/null))" >&2
    return 1
}
desktop_up() {
    [ -e "$1/wm-ready" ] && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

# The X servers' sockets that stand (on Linux, also those of servers whose lock files are out of
# sight or gone).
x_sockets() { awk '{ print $8 }' /proc/net/unix 2>/dev/null | grep '/tmp/\.X11-unix/X'; }

# A display number from a random place in 100-999 with no lock file and no socket.
free_display() {
    local sockets tries number
    sockets=$(x_sockets)
    for ((tries = 0; tries < 900; ++tries)); do
        number=$((100 + (RANDOM + tries) % 900))
        [ ! -e "/tmp/.X$number-lock" ] && [ ! -e "/tmp/.X11-unix/X$number" ] &&
            ! grep -qx "@\?/tmp/\.X11-unix/X$number" <<<"$sockets" && echo "$number" && return 0
    done
    return 1
}

# Whether the server PID, not another one, holds display NUMBER's socket (where /proc tells),
# and a client gets through to it (where xdpyinfo is there to try).
xvfb_answers() {
    local pid=$1 number=$2 inode
    if [ -r /proc/net/unix ]; then
        inode=$(awk -v name="@/tmp/.X11-unix/X$number" '$8 == name { print $7 }' /proc/net/unix)
        [ -n "$inode" ] || inode=$(awk -v name="/tmp/.X11-unix/X$number" '$8 == name { print $7 }' /proc/net/unix)
        [ -n "$inode" ] || return 1
        find "/proc/$pid/fd" -lname "socket:\[$inode\]" 2>/dev/null | grep -q . || return 1
    fi
    if command -v xdpyinfo >/dev/null; then xdpyinfo -display ":$number" >/dev/null 2>&1; fi
}
