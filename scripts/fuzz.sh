#!/usr/bin/env bash
# Fuzzes the whole conversion (load, geometry, seam splitting, both writers) with libFuzzer
# under AddressSanitizer and UndefinedBehaviorSanitizer.
#
# Usage: scripts/fuzz.sh [seconds]          (default 600)
#
# Builds the target in build-fuzz (clang), seeds it with the real files of the shared test
# data and the regression corpus tests/corpus/, and runs one fuzzing job, niced, for the
# given time. The growing corpus and the libFuzzer log stay in fuzz-out/ (not in git).
# Every input that crashes, hangs, leaks or takes too much memory is copied into
# tests/corpus/, where the regression test picks it up; the script then fails.
#
# Settings from the environment:
#   FUZZ_TIMEOUT   seconds one input may take (default 120: the largest legitimate scene,
#                  100 objects of 65535 vertices asked for by a 4 KB file, takes about 85 s
#                  of CPU in this instrumented build)
#   FUZZ_RSS_MB    memory limit in MB (default 2048: that scene peaks at about 860 MB)
#   FUZZ_MAX_LEN   largest input in bytes (default 65536)
#   FUZZ_OUT       work folder (default fuzz-out)
#   FUZZ_BUILD_DIR build folder (default build-fuzz)
#   TESTDATA_DIR   real .3ds files (default ../shared/testdata beside the checkout)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-600}
timeout=${FUZZ_TIMEOUT:-120}
rss=${FUZZ_RSS_MB:-2048}
max_len=${FUZZ_MAX_LEN:-65536}
out=${FUZZ_OUT:-fuzz-out}
build=${FUZZ_BUILD_DIR:-build-fuzz}
testdata=${TESTDATA_DIR:-$root/../shared/testdata}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRIVERT_FUZZ=ON -DTRIVERT_BUILD_UI=OFF -DTRIVERT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_convert -j2

mkdir -p "$out/corpus" "$out/seeds" "$out/artifacts"
# Seeds: the real files (named after their folder, to keep them apart) and the regression
# corpus. Copies, so nothing under git or the shared folder is ever written by the fuzzer.
if [ -d "$testdata" ]; then
  while IFS= read -r -d '' f; do
    rel=${f#"$testdata"/}
    cp -f "$f" "$out/seeds/${rel//\//-}"
  done < <(find "$testdata" -type f -not -path '*/LICENSES/*' -not -name 'MANIFEST.md' -print0)
else
  echo "fuzz.sh: no test data at $testdata; seeding from tests/corpus only" >&2
fi
cp -f tests/corpus/* "$out/seeds/" 2>/dev/null || true

marker="$out/.run-start"
touch "$marker"
echo "fuzz.sh: fuzzing for ${seconds}s (timeout ${timeout}s, rss limit ${rss} MB, max_len ${max_len})"
set +e
# One job in fork mode, so that the run goes on after a failure and collects every
# failing input; new corpus entries go into the first folder.
nice -n 10 "$build/fuzz_convert" "$out/corpus" "$out/seeds" \
  -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -dict=fuzz/3ds.dict -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss" \
  -malloc_limit_mb="$rss" -max_len="$max_len" -artifact_prefix="$out/artifacts/" \
  -print_final_stats=1 >"$out/fuzz.log" 2>&1
status=$?
set -e
grep -E '^#[0-9]+' "$out/fuzz.log" | tail -n 1 || true
echo "fuzz.sh: corpus $(find "$out/corpus" -type f | wc -l) files; log in $out/fuzz.log"

found=0
while IFS= read -r -d '' f; do
  cp -f "$f" tests/corpus/
  echo "fuzz.sh: FAILING INPUT $(basename "$f") copied to tests/corpus/"
  found=1
done < <(find "$out/artifacts" -type f -newer "$marker" -print0)

if [ "$found" -ne 0 ]; then
  echo "fuzz.sh: the fuzzer found failing inputs; see $out/fuzz.log" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "fuzz.sh: the fuzzer exited with status $status; see $out/fuzz.log" >&2
  exit "$status"
fi
echo "fuzz.sh: no failures"
