#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The release tarball, made twice from one commit, is the same bytes; signed with a key made
# for the test in a gpg home of its own, its signature checks out against that key and fails
# against a changed tarball. Skips outside a git checkout or without gpg.
# Usage: release.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
# A package build unpacks the source inside a checkout's build folder: only the checkout's own top
# counts, or the tarball would be made of the checkout around it.
top=$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null || true)
[ -n "$top" ] && [ "$top" = "$(cd "$source_dir" && pwd -P)" ] || { echo "not a git checkout"; exit 77; }
command -v gpg >/dev/null || { echo "no gpg (Debian gpg)"; exit 77; }
scratch=$(mktemp -d)
export GNUPGHOME=$scratch/gnupg
mkdir -m 700 "$GNUPGHOME"
trap 'gpgconf --kill all >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT

first=$("$source_dir/tools/release.sh" "$scratch/first" 2>/dev/null)
gpg --batch --quiet --passphrase '' --quick-generate-key 'Release test <release@test.invalid>' \
    ed25519 sign never 2>/dev/null || fail "gpg made no key"
signed=$("$source_dir/tools/release.sh" --sign release@test.invalid "$scratch/signed" 2>/dev/null)
cmp -s "$first" "$signed" || fail "two tarballs of one commit differ"
[ -f "$signed.asc" ] || fail "no signature beside $signed"
gpg --batch --verify "$signed.asc" "$signed" 2>/dev/null || fail "the signature does not check out"
printf 'x' >>"$signed"
! gpg --batch --verify "$signed.asc" "$signed" 2>/dev/null || fail "a changed tarball checks out"
[ ! -f "$first.asc" ] || fail "an unsigned release has a signature"
echo "release: 1 passed, 0 failed"
