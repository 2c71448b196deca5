#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the release tarball NAME-VERSION.tar.gz of the version in CMakeLists.txt: `git archive`
# of the tag vVERSION when the checkout has it, else of HEAD (said on stderr), with the folder
# NAME-VERSION/ at its top. Files carry the commit's time and gzip stores no name or time, so one
# commit always gives the same bytes. What .gitattributes marks export-ignore (the Debian
# packaging) stays out. With --sign KEY (a key gpg knows, by id or address), gpg signs it with
# that key: the signature NAME-VERSION.tar.gz.asc beside it, armoured and detached, as uscan
# checks it against debian/upstream/signing-key.asc. Prints the tarball's path.
# Usage: release.sh [--sign KEY] [OUT_DIR]   (build/release unless given)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
key=
if [ "${1:-}" = --sign ]; then
    key=${2:?release.sh: --sign needs a key}
    shift 2
    command -v gpg >/dev/null || { echo "release.sh: no gpg to sign with" >&2; exit 1; }
fi
out=${1:-$root/build/release}
git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    { echo "release.sh: $root is not a git checkout; a release is made from one" >&2; exit 1; }
name=$(sed -n 's/^project(\([^ ]*\) VERSION \([^ ]*\) .*/\1/p' "$root/CMakeLists.txt")
version=$(sed -n 's/^project(\([^ ]*\) VERSION \([^ ]*\) .*/\2/p' "$root/CMakeLists.txt")
[ -n "$name" ] && [ -n "$version" ] || { echo "release.sh: no project(NAME VERSION ...) in CMakeLists.txt" >&2; exit 1; }

if commit=$(git -C "$root" rev-parse -q --verify "refs/tags/v$version^{commit}"); then
    echo "release $version from the tag v$version ($commit)" >&2
else
    commit=$(git -C "$root" rev-parse HEAD)
    echo "release $version from HEAD ($commit): there is no tag v$version" >&2
fi
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
    echo "release.sh: changes not committed are not in the release" >&2
fi

mkdir -p "$out"
tarball="$(cd "$out" && pwd)/$name-$version.tar.gz"
git -C "$root" archive --format=tar --prefix="$name-$version/" "$commit" | gzip -n -9 >"$tarball.part"
mv "$tarball.part" "$tarball"
if [ -n "$key" ]; then
    rm -f "$tarball.asc"
    gpg --batch --yes --armor --detach-sign --local-user "$key" --output "$tarball.asc" "$tarball" >&2
    echo "signed with $key: $tarball.asc" >&2
fi
echo "$tarball"
