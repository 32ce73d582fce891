#!/usr/bin/env bash
# Formats every C and C++ source the project owns with the checked-in .clang-format.
#   scripts/format.sh           rewrite the files in place
#   scripts/format.sh --check   change nothing; list the files that are not formatted, exit 1 if
#                               any, 77 (the source_format test's skip) without clang-format
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  if [ "${1:-}" = "--check" ]; then
    echo "clang-format is not installed (Debian package clang-format; scripts/install-deps.sh)"
    exit 77
  fi
  scripts/install-deps.sh
fi
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' ':!:tests/engine/fixtures/**')
if [ "${1:-}" = "--check" ]; then
  bad=0
  for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then echo "not formatted: $f"; bad=1; fi
  done
  [ "$bad" = 0 ] && echo "all ${#files[@]} sources formatted"
  exit "$bad"
fi
clang-format -i "${files[@]}"
