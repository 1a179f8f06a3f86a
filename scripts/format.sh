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
# Forty files per clang-format and one clang-format per core: one process per file, one after
# the other, took a minute and a half.
if [ "${1:-}" = "--check" ]; then
  if ! out=$(printf '%s\0' "${files[@]}" |
    xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run -Werror 2>&1 >/dev/null); then
    named=$(printf '%s\n' "$out" | grep -oE '^[^ :]+:[0-9]+:[0-9]+: error' | cut -d: -f1 | sort -u || true)
    if [ -n "$named" ]; then
      printf 'not formatted: %s\n' $named
    else
      printf '%s\n' "$out"
    fi
    echo "run scripts/format.sh to format them"
    exit 1
  fi
else
  printf '%s\0' "${files[@]}" | xargs -0 -n 40 -P "$(nproc)" clang-format -i
fi
