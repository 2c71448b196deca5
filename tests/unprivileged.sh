#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Root opens every file whatever its mode, so the rows about files and folders that cannot be
# read or written run again here as the unprivileged user nobody, without capabilities. Where
# that cannot be arranged (not root, no setpriv, or nobody cannot reach the test binary) the
# test is skipped. Usage: unprivileged.sh TEST_BINARY TEST_FUNCTION...
set -euo pipefail
binary=$1
shift
[ "$(id -u)" -eq 0 ] || { echo "not root: the normal run covers these rows"; exit 77; }
command -v setpriv >/dev/null || { echo "no setpriv"; exit 77; }
as_nobody() {
    setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all --bounding-set=-all "$@"
}
as_nobody test -x "$binary" || { echo "nobody cannot run $binary"; exit 77; }
scratch=$(mktemp -d)
chmod 1777 "$scratch"
trap 'rm -rf "$scratch"' EXIT
TMPDIR=$scratch XDG_DATA_HOME=$scratch/data as_nobody "$binary" "$@"
