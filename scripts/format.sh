#!/usr/bin/env bash
# Formats the C++ sources with the checked-in .clang-format; --check only reports (CI).
set -euo pipefail
cd "$(dirname "$0")/.."
# Untracked new files too, so a file formatted before its first commit is not missed.
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
if [[ "${1:-}" == "--check" ]]; then
  clang-format --dry-run -Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
