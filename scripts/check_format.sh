#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what .clang-format makes of it, naming the files.
# Fix them with: clang-format -i <file>...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- '*.h' '*.cpp')
((${#files[@]})) || exit 0
if ! output=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  grep -o '^[^:]*\.\(h\|cpp\)' <<<"$output" | sort -u | sed 's/^/differs from .clang-format: /' >&2
  echo "check_format.sh: run clang-format -i on the files above" >&2
  exit 1
fi
