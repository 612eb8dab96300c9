#!/usr/bin/env bash
# Checks that every C++ file of ours follows .clang-format; names the files
# that do not. Fix with: clang-format -i <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "format: clang-format is not installed" >&2
  exit 1
fi
bad=$(find src tests bench fuzz tools \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 -n 50 clang-format --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  echo "format: these files do not follow .clang-format (clang-format -i fixes them):" >&2
  echo "$bad" >&2
  exit 1
fi
echo "format: every file follows .clang-format"
