# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Waiting in the shell tests: for an event, polled, with a bound that holds on a loaded
# machine. Sourced by the tests that start X servers, windows and emulators.
#   wait_for SECONDS COMMAND [ARG...]  runs COMMAND every 50 ms until it succeeds; status 1
#                                      once SECONDS have passed without (measured, not counted,
#                                      so a slow COMMAND does not stretch the bound)
#   ended PID                          whether the child PID has ended (a zombie until waited)
#   start_xvfb FOLDER                  starts a private Xvfb (-displayfd) and exports DISPLAY;
#                                      its PID is in XVFB_PID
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
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1/display" 2>/dev/null &
    XVFB_PID=$!
    wait_for 60 test -s "$1/display" || { echo "FAIL: Xvfb did not start" >&2; return 1; }
    DISPLAY=":$(cat "$1/display")"
    export DISPLAY
}
