#!/usr/bin/env bash
# Checks the layout of the C++ sources against .clang-format: runs clang-format over the
# git-tracked *.cpp and *.h (or the files given) without changing them, lists every file whose
# text differs from clang-format's output, and exits non-zero when there is one. Build folders
# (build/, build-fuzz/, any build-*/) are never checked.
#
#   scripts/check_format.sh [FILE...]
#
# Lay a file out as the check wants it: clang-format-14 -i FILE
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

# clang-format 14 is the version the rules are tuned for (Debian 12's clang-format); another
# version lays some lines out otherwise.
formatter=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null 2>&1; then
    formatter="$candidate"
    break
  fi
done
if [ -z "$formatter" ]; then
  echo "check_format: clang-format is not installed (package clang-format, scripts/packages.txt)" >&2
  exit 2
fi

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' | grep -v -E '^build(-[^/]*)?/')
fi
[ ${#files[@]} -eq 0 ] && exit 0

# One clang-format per file, four at a time; a file that differs (or cannot be read) is printed.
differing=$(printf '%s\0' "${files[@]}" | xargs -0 -P 4 -I{} sh -c \
  '"$0" --style=file "$1" 2>/dev/null | cmp -s - "$1" || echo "$1"' "$formatter" {} | sort)

if [ -n "$differing" ]; then
  count=$(printf '%s\n' "$differing" | wc -l)
  echo "check_format: $count file(s) differ from $formatter's layout (.clang-format):" >&2
  printf '%s\n' "$differing" | sed 's/^/  /' >&2
  echo "check_format: lay them out with: $formatter -i <file>..." >&2
  exit 1
fi
echo "check_format: ${#files[@]} files laid out as .clang-format asks"
