#!/usr/bin/env bash
# Converts every real test scene with two builds of trivert-cli and compares what they write.
# Usage: scripts/compare-cross-outputs.sh REFERENCE_CLI CLI [RUNNER...]
#   REFERENCE_CLI  the native build (normally build/trivert-cli)
#   CLI            the build under test; RUNNER runs it (qemu-aarch64, wine), or nothing
# Each scene (every *.3ds under the test data folder, and other files that begin with the
# 3DS magic) is converted with default switches, with every switch set, and twice in a row;
# the .h and .zeb files must be byte-identical, and so must the exit status and --list output.
# With wine, paths reach the program as Z:/..., Wine's drive for the Unix root.
set -euo pipefail

[ $# -ge 2 ] || { sed -n '3,5s/^# \{0,1\}//p' "$0" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
reference=$(realpath "$1")
cli=$(realpath "$2")
shift 2
runner=("$@")
testdata=$(realpath "${TRIVERT_TESTDATA_DIR:-$root/../shared/testdata}")
work=$(dirname "$cli")/compare-outputs
rm -rf "$work"
mkdir -p "$work/ref" "$work/cross"

windows=0
[[ "$cli" == *.exe ]] && windows=1
# A path as the given side's program takes it.
path_for() { if [ "$1" = cross ] && [ "$windows" -eq 1 ]; then printf 'Z:%s' "$2"; else printf '%s' "$2"; fi; }

scenes=()
while IFS= read -r -d '' file; do
  if [[ "${file,,}" == *.3ds ]] || [ "$(head -c 2 "$file" | od -An -tx1 | tr -d ' \n')" = 4d4d ]; then
    scenes+=("$file")
  fi
done < <(find -L "$testdata" -path '*/LICENSES' -prune -o -type f -print0 | sort -z)
[ ${#scenes[@]} -gt 0 ] || { echo "compare-cross-outputs: no scenes under $testdata" >&2; exit 1; }

# The runs of one scene: name, then the switches before the saves; the saves follow.
runs=("default|" "every-switch|--wrap all --uvmap all --add all" "twice|--wrap all --uvmap all --add all SAVE")

files=0           # .h and .zeb files compared
identical=0
different=0
runs_total=0      # conversions whose exit status and --list output were compared
runs_differing=0

# Runs one build on one scene: $1 ref|cross, $2 run name, $3 scene, $4 switches. Writes
# $name.h, $name.zeb (and $name-first.h), $name.status (exit status of the conversion and of
# --list) and $name.list (--list output; Windows line ends made Unix ones).
convert() {
  local side=$1 name=$2 scene=$3 switches=$4 program=("$reference")
  [ "$side" = cross ] && program=("${runner[@]}" "$cli")
  local out=$work/$side/$name args=() s status=0
  for s in $switches; do
    # SAVE: a save before the last ones, so that those build on the seams it split.
    if [ "$s" = SAVE ]; then args+=(--include "$(path_for "$side" "$out-first.h")"); else args+=("$s"); fi
  done
  args+=(--include "$(path_for "$side" "$out.h")" --zeb "$(path_for "$side" "$out.zeb")" "$(path_for "$side" "$scene")")
  "${program[@]}" "${args[@]}" >/dev/null 2>&1 || status=$?
  echo "$status" >"$out.status"
  status=0
  "${program[@]}" --list "$(path_for "$side" "$scene")" 2>/dev/null | tr -d '\r' >"$out.list" || status=$?
  echo "$status" >>"$out.status"
}

# Compares one output of both sides; prints and returns 1 when they differ.
same() {
  local ref=$work/ref/$1 cross=$work/cross/$1
  if [ -e "$ref" ] && [ -e "$cross" ] && cmp -s "$ref" "$cross"; then return 0; fi
  echo "compare-cross-outputs: $label, ${run%%|*}: $1 differs" >&2
  return 1
}

for scene in "${scenes[@]}"; do
  label=${scene#"$testdata"/}
  key=$(printf '%s' "$label" | tr -c 'A-Za-z0-9._-' '_')
  for run in "${runs[@]}"; do
    name=$key.${run%%|*}
    convert ref "$name" "$scene" "${run#*|}"
    convert cross "$name" "$scene" "${run#*|}"
    runs_total=$((runs_total + 1))
    { same "$name.status" && same "$name.list"; } || runs_differing=$((runs_differing + 1))
    for output in "$name-first.h" "$name.h" "$name.zeb"; do
      [ -e "$work/ref/$output" ] || [ -e "$work/cross/$output" ] || continue
      files=$((files + 1))
      if same "$output"; then identical=$((identical + 1)); else different=$((different + 1)); fi
    done
  done
done

echo "compare-cross-outputs: $(realpath --relative-to="$root" "$cli") against $(realpath --relative-to="$root" "$reference"): ${#scenes[@]} scenes," \
     "$files .h/.zeb files compared, $identical identical, $different different;" \
     "exit status and --list output differ in $runs_differing of $runs_total runs"
[ "$different" -eq 0 ] && [ "$runs_differing" -eq 0 ]
