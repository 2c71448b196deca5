#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the project's home, as cmake/home.cmake gives it, into the packaging's files that name
# it: Maintainer, Homepage and the Vcs fields of debian/control; Upstream-Contact, Source and
# the copyright holders' address of debian/copyright; the releases' folder in debian/watch; the
# addresses of debian/upstream/metadata; and the signature of debian/changelog's newest entry.
# The build reads the file itself. With --check it changes nothing and fails naming each file
# that says otherwise (77 where there is no debian/, as in a release tarball); with --into it
# writes the files of another tree's debian/ (tools/deb.sh, the source package's).
# Usage: home.sh [--check | --into TREE]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
check= tree=$root
case ${1:-} in
    --check) check=1 ;;
    --into) tree=$2 ;;
    "") ;;
    *) echo "Usage: $0 [--check | --into TREE]" >&2; exit 2 ;;
esac
if [ ! -d "$tree/debian" ]; then
    echo "home.sh: no debian/ in $tree"
    [ -n "$check" ] && exit 77
    exit 1
fi

value() {
    local found
    found=$(sed -n "s/^set($1 \"\(.*\)\")\$/\1/p" "$root/cmake/home.cmake")
    [ -n "$found" ] || { echo "home.sh: cmake/home.cmake sets no $1" >&2; exit 1; }
    # As sed's replacement takes it, between | delimiters.
    printf '%s' "$found" | sed 's/[\\|&]/\\&/g'
}
homepage=$(value DUSKVALE_HOMEPAGE)
repository=$(value DUSKVALE_REPOSITORY)
contact=$(value DUSKVALE_CONTACT)
maintainer="$(value DUSKVALE_MAINTAINER) <$contact>"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
differ=()
# FILE SED_SCRIPT: the file as the home makes it.
make() {
    sed -e "$2" "$tree/$1" >"$scratch/made"
    cmp -s "$scratch/made" "$tree/$1" && return 0
    if [ -n "$check" ]; then
        differ+=("$1")
    else
        cat "$scratch/made" >"$tree/$1"
        echo "home: wrote $1"
    fi
}
make debian/control "
s|^Maintainer: .*|Maintainer: $maintainer|
s|^Homepage: .*|Homepage: $homepage|
s|^Vcs-Browser: .*|Vcs-Browser: $repository|
s|^Vcs-Git: .*|Vcs-Git: $repository.git|"
make debian/copyright "
s|^Upstream-Contact: .*|Upstream-Contact: $maintainer|
s|^Source: .*|Source: $homepage|
s|^\(Copyright: .*\) <[^>]*>\$|\1 <$contact>|"
make debian/watch "s|^Source: .*|Source: ${homepage}releases/|"
make debian/upstream/metadata "
s|^Bug-Database: .*|Bug-Database: ${homepage}issues|
s|^Bug-Submit: .*|Bug-Submit: ${homepage}issues/new|
s|^Changelog: .*|Changelog: ${homepage}NEWS|
s|^Documentation: .*|Documentation: $homepage|
s|^Repository: .*|Repository: $repository.git|
s|^Repository-Browse: .*|Repository-Browse: $repository|"
make debian/changelog "0,/^ -- /s|^ -- .* <[^>]*>  | -- $maintainer  |"

if [ ${#differ[@]} -gt 0 ]; then
    echo "FAIL: not as cmake/home.cmake says (tools/home.sh writes them): ${differ[*]}" >&2
    exit 1
fi
[ -z "$check" ] || echo "home: the packaging names the home as cmake/home.cmake says"
