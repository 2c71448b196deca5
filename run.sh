#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the editor when needed and starts it; arguments go to the editor.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/tools/setup.sh" >&2
"$root/tools/build.sh" "$root/build" -- duskvale-editor >&2
exec "$root/build/duskvale-editor" "$@"
