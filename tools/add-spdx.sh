#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts an SPDX-License-Identifier line at the top of every source file of the checkout that lacks
# one (the files git tracks or would track), in the file's own comment syntax and after a #! line
# or an XML declaration; the metainfo is CC0-1.0, everything else GPL-3.0-or-later. A second run
# changes nothing. With --check it changes nothing, lists the files without the line and fails if
# there are any; outside a git checkout it reports a skip (77). Usage: add-spdx.sh [--check]
set -euo pipefail

# The comment that carries the line, by file name; nothing for files that are not source.
comment() {
    case "$1" in
        *.cpp | *.c | *.h | *.h.in | *.rc) echo '// %s' ;;
        *.sh | *.py | CMakeLists.txt | */CMakeLists.txt | *.cmake | .ci/run | debian/rules | debian/tests/* | *.desktop.in)
            echo '# %s' ;;
        *.xml | *.xml.in | *.svg) echo '<!-- %s -->' ;;
        *.[1-8].in) echo '.\\" %s' ;;
    esac
}

licence() {
    case "$1" in
        *.metainfo.xml*) echo CC0-1.0 ;;
        *) echo GPL-3.0-or-later ;;
    esac
}

# All in a function, so that bash has read the whole script before it edits this very file.
main() {
    local root check=false file format line lacking=()
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    [ "${1:-}" = --check ] && check=true
    git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
        { echo "not a git checkout: the list of source files comes from git"; exit 77; }

    while IFS= read -r -d '' file; do
        format=$(comment "$file")
        [ -n "$format" ] && [ -f "$root/$file" ] || continue
        awk 'NR > 5 { exit } /SPDX-License-Identifier:/ { found = 1; exit } END { exit !found }' \
            "$root/$file" && continue
        lacking+=("$file")
        $check && continue
        # shellcheck disable=SC2059
        line=$(printf "$format" "SPDX-License-Identifier: $(licence "$file")")
        LINE=$line awk 'NR == 1 && /^(#!|<\?xml)/ { print; print ENVIRON["LINE"]; next }
                        NR == 1 { print ENVIRON["LINE"] } { print }' "$root/$file" >"$root/$file.spdx"
        cat "$root/$file.spdx" >"$root/$file"
        rm "$root/$file.spdx"
    done < <(git -C "$root" ls-files -z --cached --others --exclude-standard)

    if $check; then
        [ ${#lacking[@]} -eq 0 ] || { printf 'no SPDX-License-Identifier line: %s\n' "${lacking[@]}"; exit 1; }
        echo "spdx: 1 passed, 0 failed"
    else
        echo "added the line to ${#lacking[@]} files"
    fi
}

main "$@"; exit
