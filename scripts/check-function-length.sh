#!/usr/bin/env bash
# Lists the functions outside the tests that run over a number of lines (60 unless given),
# counted from the first line of the definition to its closing brace as Universal Ctags reads
# them, longest first: "LINES FILE:LINE NAME". A lambda counts with the function it is written
# in. Reads the files git tracks (C and C++ sources and headers), leaving out tests/.
# Exits 1 when it lists any, 2 when Universal Ctags is missing (scripts/install-deps.sh check).
# Usage: scripts/check-function-length.sh [LIMIT]
set -euo pipefail

cd "$(dirname "$0")/.."
limit=${1:-60}
if ! ctags --version 2>/dev/null | grep -q 'Universal Ctags'; then
  echo "check-function-length: needs Universal Ctags (scripts/install-deps.sh check)" >&2
  exit 2
fi

long=$(git ls-files -- '*.c' '*.cpp' '*.h' ':!:tests/' |
  ctags -L - -x --langmap=C++:+.h --kinds-C=f --kinds-C++=f --_xformat='%{line}	%{end}	%F	%{scope}	%N' -o - |
  awk -F'\t' -v limit="$limit" '
    $5 ~ /^__anon/ || $2 == "" { next }
    {
      lines = $2 - $1 + 1
      name = ($4 == "" ? $5 : $4 "::" $5)
      gsub(/__anon[0-9a-f]+::/, "", name)
      if (lines > limit) printf "%d %s:%d %s\n", lines, $3, $1, name
    }' |
  sort -k1,1nr -k2,2)

if [ -n "$long" ]; then
  echo "$long"
  echo "check-function-length: $(wc -l <<<"$long") function(s) over $limit lines" >&2
  exit 1
fi
echo "check-function-length: no function over $limit lines"
