#!/usr/bin/env bash
# Lists the classes and structs outside the tests that declare more than a number of member
# functions (25 unless given), constructors, operators and Qt signals included, each name
# counted once: "COUNT CLASS". Reads the files git tracks with Universal Ctags, leaving out tests/.
# Exits 1 when it lists any, 2 when Universal Ctags is missing (scripts/install-deps.sh check).
# Usage: scripts/check-class-size.sh [LIMIT]
set -euo pipefail

cd "$(dirname "$0")/.."
limit=${1:-25}
if ! ctags --version 2>/dev/null | grep -q 'Universal Ctags'; then
  echo "check-class-size: needs Universal Ctags (scripts/install-deps.sh check)" >&2
  exit 2
fi

large=$(git ls-files -- '*.cpp' '*.h' ':!:tests/' |
  ctags -L - -x --langmap=C++:+.h --kinds-C++=fp --_xformat='%{scope}	%N' -o - |
  awk -F'\t' -v limit="$limit" '
    $1 == "" || $1 ~ /__anon/ || $2 ~ /^__anon/ { next }
    { members[$1 "\t" $2] = 1 }
    END {
      for (key in members) { split(key, part, "\t"); count[part[1]]++ }
      for (scope in count) if (count[scope] > limit) printf "%d %s\n", count[scope], scope
    }' |
  sort -k1,1nr)

# Namespaces hold free functions, not members.
large=$(grep -vE ' (trivert|trivert::[a-z][a-z0-9_]*|std)$' <<<"$large" || true)
if [ -n "$large" ]; then
  echo "$large"
  echo "check-class-size: $(wc -l <<<"$large") class(es) over $limit member functions" >&2
  exit 1
fi
echo "check-class-size: no class over $limit member functions"
