#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program in the locale given, or reports a skip (77) where the system lacks it, so
# that a suite meant for that locale never passes in another one unseen.
# Usage: inlocale.sh LOCALE PROGRAM [ARGUMENT...]
set -euo pipefail
wanted=$1
shift
# locale -a writes "de_DE.utf8" for "de_DE.UTF-8".
normal() { tr '[:upper:]' '[:lower:]' | sed 's/utf-8$/utf8/'; }
known=$(locale -a 2>/dev/null | normal || true)
if ! grep -qxF "$(normal <<<"$wanted")" <<<"$known"; then
    echo "no $wanted locale here (Debian locales-all, or locales with it generated)"
    exit 77
fi
LC_ALL=$wanted exec "$@"
