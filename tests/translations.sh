#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every text that the sources give to tr() or translate() has its translation in each shipped
# .ts file, and no translation is left unfinished: lupdate reads editor/ and state/ into a copy
# of each file, and whatever it finds new or unfinished is listed.
# Usage: translations.sh LUPDATE SOURCE_DIR
set -euo pipefail
lupdate=$1 root=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
checked=0
for shipped in "$root"/translations/*.ts; do
    copy="$scratch/$(basename "$shipped")"
    cp "$shipped" "$copy"
    (cd "$root" && "$lupdate" -silent -locations none -no-obsolete -extensions cpp,h \
        editor state -ts "$copy") >"$scratch/lupdate.log" 2>&1 || {
        cat "$scratch/lupdate.log" >&2
        fail "lupdate failed"
    }
    # The source of each message whose translation is missing or unfinished.
    missing=$(awk '/<source>/ { source = $0 } /type="unfinished"/ { print source }' "$copy" |
        sed 's/^ *<source>//; s/<\/source>$//')
    [ -z "$missing" ] || fail "$(basename "$shipped") lacks the translation of:
$missing"
    checked=$((checked + 1))
done
[ "$checked" -gt 0 ] || fail "no .ts file in $root/translations"
echo "translations: $checked passed, 0 failed"
