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
# The packaging follows the newest policy, unstable's. A lintian that predates that policy, that
# of Debian 13 or 12, shows what a backport to its release changes, and only that: the release's
# Standards-Version; a Priority, which policy 4.7.3 leaves out; Rules-Requires-Root: no, the
# default only from dpkg 1.22.13; debian/watch in version 4, as uscan reads version 5 only from
# devscripts 2.25.16, which makes the watch file's override unused too; no override for
# debhelper's level 13, which those releases' debhelper has as its newest; and overrides for the
# long lines of the binary save states and fuzzing inputs, which newer lintian no longer takes
# for text.
if grep -qE '^W: [^ ]+ source: newer-standards-version ' <<<"$shown"; then
    shown=$(grep -vE -e '^W: [^ ]+ source: newer-standards-version ' \
        -e '^W: [^:]+: recommended-field .*Priority' \
        -e '^P: [^ ]+ source: silent-on-rules-requiring-root ' \
        -e '^W: [^ ]+ source: missing-debian-watch-file-standard \[debian/watch\]$' \
        -e '^I: [^ ]+ source: unused-override (debian-watch-does-not-check-openpgp-signature|package-uses-old-debhelper-compat-version) ' \
        -e '^X: [^ ]+ source: very-long-line-length-in-source-file [0-9]+ > [0-9]+ \[tests/(states|fuzz/corpus)/' \
        <<<"$shown" || true)
fi
[ -z "$shown" ] || { cat "$log"; fail "lintian $(lintian --print-version): $shown"; }
for overrides in "$source"/debian/*lintian-overrides "$source"/debian/source/lintian-overrides; do
    [ -f "$overrides" ] || continue
    bare=$(awk '!NF { reason = 0; next } /^#/ { reason = 1; next } !reason { print }' "$overrides")
    [ -z "$bare" ] || fail "override without its reason in ${overrides#"$source"/}: $bare"
done
echo "lintian $(lintian --print-version): no tag but the overridden ones"
