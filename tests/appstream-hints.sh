#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads what `appstreamcli validate --pedantic` says of the metainfo on standard input and prints
# every finding (E:, W:, I: or P:, a finding's continued lines joined to it) but those judged
# right for this file, each for its reason below; nothing printed means the metainfo passes.
# With HOME_URL, the URLs under that placeholder home may be unreachable.
# Usage: appstream-hints.sh [HOME_URL] <REPORT
set -euo pipefail
home=${1:-}
version=$(appstreamcli --version | sed -n 's/^AppStream version: *//p')
findings=$(awk '/^[EWIP]: / { if (tag) print tag; tag = $0; next }
                /^ / && tag { sub(/^ +/, ""); tag = tag " " $0; next }
                END { if (tag) print tag }')
# AppStream before 1.0 (Debian 12's 0.16) does not know <developer>, which 1.0 has in place of
# <developer_name>, and passes it with this hint.
if dpkg --compare-versions "${version:-0}" lt 1.0; then
    findings=$(grep -vE '^I: [^ ]+ unknown-tag developer$' <<<"$findings" || true)
fi
if [ -n "$home" ]; then
    findings=$(grep -vE ": (url-not-reachable|screenshot-image-not-found) ${home//./\\.}[^ ]* - " <<<"$findings" || true)
fi
[ -z "$findings" ] || echo "$findings"
