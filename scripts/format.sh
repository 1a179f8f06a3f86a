#!/usr/bin/env bash
# Formats every C and C++ file of the tree with Debian's clang-format and the
# repository's .clang-format. With --check it changes nothing and fails on
# the first file that is not formatted (CI runs it so).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || {
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get install -y -qq clang-format >/dev/null
}
# New files too, before they are added.
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' '*.c' '*.hpp')
if [ "${1:-}" = "--check" ]; then
  bad=0
  for f in "${files[@]}"; do
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || { echo "not formatted: $f"; bad=1; }
  done
  [ $bad -eq 0 ] || { echo "run scripts/format.sh to format them"; exit 1; }
else
  clang-format -i "${files[@]}"
fi
