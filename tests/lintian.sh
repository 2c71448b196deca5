#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs lintian at its most talkative (-I -E --pedantic) on the .changes files given and fails on
# every tag it shows that is not overridden: only overridden tags (O:) and the overrides' comments
# (N:) may be shown. Each override must give its reason, the comment that opens its paragraph.
# Usage: lintian.sh SOURCE_DIR CHANGES...
set -euo pipefail
source=$1
shift
fail() { echo "FAIL: $*" >&2; exit 1; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
lintian -I -E --pedantic --show-overrides --fail-on none "$@" >"$log" 2>&1 ||
    { cat "$log"; fail "lintian did not run"; }
shown=$(grep -E '^[EWIPX]: ' "$log" || true)
[ -z "$shown" ] || { cat "$log"; fail "lintian $(lintian --print-version): $shown"; }
for overrides in "$source"/debian/*lintian-overrides "$source"/debian/source/lintian-overrides; do
    [ -f "$overrides" ] || continue
    bare=$(awk '!NF { reason = 0; next } /^#/ { reason = 1; next } !reason { print }' "$overrides")
    [ -z "$bare" ] || fail "override without its reason in ${overrides#"$source"/}: $bare"
done
echo "lintian $(lintian --print-version): no tag but the overridden ones"
