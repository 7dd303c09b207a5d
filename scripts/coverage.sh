#!/usr/bin/env bash
# Line and branch coverage of the core (scene/ import3ds/ geometry/ export/) with clang's
# source-based coverage.
#
# Usage: scripts/coverage.sh [corpus folder...]
#
# Builds the core tests, the command-line tool and the fuzz targets with coverage
# instrumentation in build-coverage (clang, no sanitizers), runs the core tests, and
# replays the regression corpus, the real test files and any corpus folders given (e.g.
# fuzz-out/fuzz_load/corpus from a fuzzing run) through the fuzz targets. Prints a table
# per folder; writes an HTML report to build-coverage/html/ and the lines never run to
# build-coverage/uncovered.txt.
#
# Settings from the environment:
#   COVERAGE_BUILD_DIR  build folder (default build-coverage)
#   TESTDATA_DIR        real .3ds files (default ../shared/testdata beside the checkout)
#   COVERAGE_WRITERS_CORPUS  inputs for fuzz_writers (default fuzz-out/fuzz_writers/corpus)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${COVERAGE_BUILD_DIR:-build-coverage}
testdata=${TESTDATA_DIR:-$root/../shared/testdata}
writers_corpus=${COVERAGE_WRITERS_CORPUS:-fuzz-out/fuzz_writers/corpus}
folders=(scene import3ds geometry export)
extra=("$@")

tool() {  # the versioned LLVM tool when the plain name is missing
  command -v "$1" || command -v "$1-14" || { echo "coverage.sh: $1 not found" >&2; exit 1; }
}
profdata=$(tool llvm-profdata)
cov=$(tool llvm-cov)

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRIVERT_COVERAGE=ON -DTRIVERT_FUZZ=ON -DTRIVERT_BUILD_UI=OFF >/dev/null
cmake --build "$build" -j2

profiles="$build/profiles"
rm -rf "$profiles"
mkdir -p "$profiles"
export LLVM_PROFILE_FILE="$root/$profiles/%p-%m.profraw"

echo "coverage.sh: core tests"
# A failing test still counts for coverage; make test is where failures fail the build.
if ! ctest --test-dir "$build" -j2 --output-on-failure >"$build/ctest.log" 2>&1; then
  sed -n '/The following tests FAILED/,$p' "$build/ctest.log" >&2
  echo "coverage.sh: some tests failed in this build (see $build/ctest.log); going on" >&2
fi

echo "coverage.sh: replaying the corpora through the fuzz targets"
inputs=(tests/corpus)
[ -d "$testdata" ] && inputs+=("$testdata")
for target in fuzz_load fuzz_convert; do
  "$build/$target" -runs=0 "${inputs[@]}" "${extra[@]}" >"$build/$target.log" 2>&1
done
writer_inputs=()
[ -d tests/corpus/writers ] && writer_inputs+=(tests/corpus/writers)
[ -d "$writers_corpus" ] && writer_inputs+=("$writers_corpus")
if [ ${#writer_inputs[@]} -gt 0 ]; then
  "$build/fuzz_writers" -runs=0 "${writer_inputs[@]}" >"$build/fuzz_writers.log" 2>&1
fi

"$profdata" merge -sparse "$profiles"/*.profraw -o "$build/coverage.profdata"
objects=()
for binary in trivert_tests trivert-cli fuzz_load fuzz_convert fuzz_writers; do
  path=$(find "$build" -maxdepth 3 -type f -name "$binary" -perm -u+x | head -n 1)
  [ -n "$path" ] && objects+=(-object "$path")
done
args=(-instr-profile="$build/coverage.profdata" "${objects[@]:1}")

printf '\n%-12s %8s %8s %9s %9s %9s %9s\n' folder lines missed "line %" branches missed "branch %"
for folder in "${folders[@]}"; do
  "$cov" report "${args[@]}" "$root/$folder" 2>/dev/null | awk -v f="$folder/" '$1 == "TOTAL" {
    printf "%-12s %8s %8s %9s %9s %9s %9s\n", f, $8, $9, $10, $11, $12, $13 }'
done
"$cov" report "${args[@]}" "${folders[@]/#/$root/}" 2>"$build/report.log" | awk '$1 == "TOTAL" {
  printf "%-12s %8s %8s %9s %9s %9s %9s\n", "core", $8, $9, $10, $11, $12, $13 }'

"$cov" show "${args[@]}" -format=html -output-dir="$build/html" "${folders[@]/#/$root/}" >/dev/null 2>&1
# Lines with a count of zero, as file:line: text.
"$cov" show "${args[@]}" -format=text -show-line-counts "${folders[@]/#/$root/}" 2>/dev/null | awk '
  /^\/.*:$/ { file = substr($0, 1, length($0) - 1); sub(".*/(scene|import3ds|geometry|export)/", "&", file); next }
  match($0, /^ *[0-9]+\| *0\|/) { split($0, p, "|"); line = p[1] + 0; text = substr($0, index($0, p[3]))
    print file ":" line ":" text }' >"$build/uncovered.txt"
echo
echo "coverage.sh: $(wc -l <"$build/uncovered.txt") lines never run, listed in $build/uncovered.txt; HTML in $build/html/"
