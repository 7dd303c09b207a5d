#!/usr/bin/env bash
# Checks that every C and C++ file git tracks is laid out as .clang-format says; with --fix,
# lays them out so. Exits 1 and names the files that differ, 2 when clang-format is missing.
# Usage: scripts/check-format.sh [--fix]
set -euo pipefail

cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: needs clang-format (scripts/install-deps.sh check)" >&2; exit 2; }
mapfile -t files < <(git ls-files -- '*.c' '*.cpp' '*.h' '*.inc')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
differ=()
for file in "${files[@]}"; do
  clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || differ+=("$file")
done
if [ ${#differ[@]} -gt 0 ]; then
  printf '%s\n' "${differ[@]}"
  echo "check-format: ${#differ[@]} file(s) not laid out as .clang-format says (make format)" >&2
  exit 1
fi
echo "check-format: every file laid out as .clang-format says"
