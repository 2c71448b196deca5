#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the built manual page as man does, with groff's warnings on, and checks it against the
# program, rendered without hyphenation and adjustment so that a line break never splits what is
# looked for: every option that --help lists is described, its footer names the version that
# --version reports, and both say where the backups are. Usage: manpage.sh MANPAGE EDITOR
set -euo pipefail
page=$1 editor=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v groff >/dev/null || { echo "no groff (Debian groff-base)"; exit 77; }
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
[ -z "$warnings" ] || fail "groff: $warnings"
text=$(groff -man -rHY=0 -dAD=l -Tascii -P-cbou "$page" 2>/dev/null)
options=$("$editor" --help | grep -oE '^ +(-[a-zA-Z], )?--[a-z-]+' | grep -oE -- '-[-a-zA-Z]+')
[ -n "$options" ] || fail "no options in --help"
# A value that may be left out is shown as it is written, as the page writes it.
"$editor" --help | grep -qF -- "--retroarch[=PORT]" || fail "--help shows --retroarch otherwise"
for option in $options; do
    grep -qF -- "$option" <<<"$text" || fail "the manual page does not describe $option"
done
grep -qF -- "$("$editor" --version)" <<<"$text" || fail "the manual page is not of $("$editor" --version)"
# Where the backups are and how one is put back: --help gives the folder the program uses, and
# the page's FILES names the same one.
help=$(env -u XDG_DATA_HOME HOME=/home/player "$editor" --help)
grep -qF "/home/player/.local/share/duskvale-editor/backups" <<<"$help" ||
    fail "--help does not say where the backups are: $help"
grep -qF "copy it over the state" <<<"$(tr -s ' \n' ' ' <<<"$help")" ||
    fail "--help does not say how to put a backup back"
files=$(sed -n '/^FILES/,/^[A-Z]/p' <<<"$text" | tr -s ' \n' ' ')
grep -qF "~/.local/share/duskvale-editor/backups/" <<<"$files" || fail "FILES names no backups"
grep -qF "copy it over the state" <<<"$files" || fail "FILES does not say how to put a backup back"
# The exit statuses it gives, also where there is no display at all.
status() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$editor" "$@" >/dev/null 2>&1; echo $?; }
grep -qF "1 for an unknown option; 2 when more than one" <<<"$(tr -s ' \n' ' ' <<<"$text")" ||
    fail "the manual page gives other exit statuses"
[ "$(status --no-such-option)" = 1 ] || fail "an unknown option exits $(status --no-such-option)"
[ "$(status one.zst two.zst)" = 2 ] || fail "two FILEs exit $(status one.zst two.zst)"
[ "$(status -platform offscreen --version)" = 0 ] || fail "a toolkit option is refused"
echo "manual page: 1 passed, 0 failed"
