#!/usr/bin/env bash
# Builds the editor and its tests when needed and runs every test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/tools/setup.sh"
cd "$root/build"
ctest --output-on-failure -j "$(nproc)"
