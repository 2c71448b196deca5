#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the built manual page as man does, with groff's warnings on, and checks it against the
# program: every option that --help lists is described, and its footer names the version that
# --version reports. Usage: manpage.sh MANPAGE EDITOR
set -euo pipefail
page=$1 editor=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v groff >/dev/null || { echo "no groff (Debian groff-base)"; exit 77; }
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
[ -z "$warnings" ] || fail "groff: $warnings"
text=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null)
options=$("$editor" --help | grep -oE '^ +(-[a-zA-Z], )?--[a-z-]+' | grep -oE -- '-[-a-zA-Z]+')
[ -n "$options" ] || fail "no options in --help"
for option in $options; do
    grep -qF -- "$option" <<<"$text" || fail "the manual page does not describe $option"
done
grep -qF -- "$("$editor" --version)" <<<"$text" || fail "the manual page is not of $("$editor" --version)"
echo "manual page: 1 passed, 0 failed"
