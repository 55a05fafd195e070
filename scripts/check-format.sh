#!/usr/bin/env bash
# Checks the C++ sources against .clang-format without changing them: lists every file that
# clang-format would change and exits 1 when there is one. With file arguments, checks only
# those. scripts/check-format.sh --fix formats the same files in place instead.
#
# Different clang-format versions format a little differently; the style is measured with
# Debian 12's clang-format 14 (scripts/install-deps.sh installs it). CLANG_FORMAT picks
# another binary.
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
if ! command -v "$CLANG_FORMAT" > /dev/null; then
    echo "check-format: $CLANG_FORMAT not found (scripts/install-deps.sh installs it)" >&2
    exit 2
fi

fix=0
if [ "${1:-}" = "--fix" ]; then
    fix=1
    shift
fi

if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files '*.h' '*.cpp' '*.hpp' '*.cc')
fi

if [ "$fix" -eq 1 ]; then
    "$CLANG_FORMAT" -i "${files[@]}"
    exit 0
fi

# --dry-run names every place it would change as "FILE:LINE:COL: warning: ...".
mapfile -t unformatted < <("$CLANG_FORMAT" --dry-run "${files[@]}" 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: .*clang-format-violations.*/\1/p' | sort -u)

if [ ${#unformatted[@]} -gt 0 ]; then
    printf 'check-format: not formatted: %s\n' "${unformatted[@]}" >&2
    echo "check-format: ${#unformatted[@]} file(s); scripts/check-format.sh --fix formats them" >&2
    exit 1
fi
echo "check-format: ${#files[@]} file(s), all formatted"
