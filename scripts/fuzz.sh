#!/usr/bin/env bash
# Fuzzes the converter with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer.
#
# Usage: scripts/fuzz.sh [seconds] [target...]      (default 600 s; every target)
#
# Targets (fuzz/): fuzz_load (the loader alone), fuzz_convert (the whole conversion of
# small scenes), fuzz_writers (small scenes built from the bytes, through seam splitting
# and both writers), fuzz_obj and fuzz_gltf (the OBJ and glTF readers, seeded from
# tests/corpus/obj/ and tests/corpus/gltf/, where their failing inputs are kept too) and
# fuzz_gltf_decode (the Draco and meshopt decoders alone, tests/corpus/gltf-decode/).
# fuzz_gltf and fuzz_gltf_decode are also seeded with what fuzz/make_import_seeds.py
# --generated makes from the Draco box of the test data and from gltfpack's output.
# The seconds are shared out equally; the targets run one after another,
# each in-process in a single niced job. The .3ds targets start from the real files of the
# shared test data and the regression corpus tests/corpus/ (except the heavy scenes named
# in FUZZ_HEAVY, which the regression test runs in full); fuzz_load also from the corpus
# of fuzz_convert.
# Growing corpora and logs stay in fuzz-out/ (not in git). Every input that crashes,
# hangs, leaks or runs out of memory is copied into tests/corpus/ (fuzz_writers inputs
# into tests/corpus/writers/), where the regression test picks it up; the script fails.
#
# Settings from the environment:
#   FUZZ_FORK      jobs in fork mode (default 0: in-process). Fork mode keeps going after a
#                  failure and collects every failing input: for long campaigns.
#   FUZZ_NICE      niceness of the fuzzing jobs (default 10)
#   FUZZ_TIMEOUT   seconds one input may take (default 30; the budget keeps inputs to
#                  milliseconds, but 100 objects declaring 65535 vertices each take
#                  seconds to load in this instrumented build)
#   FUZZ_RSS_MB    memory limit in MB (default 2048)
#   FUZZ_MAX_LEN   largest input in bytes (default 16384; larger seeds are cut, and the
#                  mutator mends the lengths of the chunks that were cut)
#   FUZZ_OUT       work folder (default fuzz-out)
#   FUZZ_BUILD_DIR build folder (default build-fuzz)
#   FUZZ_HEAVY     regression files left out of the seeds (default: the scenes of 65535 vertices)
#   TESTDATA_DIR   real .3ds files (default ../shared/testdata beside the checkout)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_load fuzz_convert fuzz_writers fuzz_obj fuzz_gltf fuzz_gltf_decode)
fork=${FUZZ_FORK:-0}
niceness=${FUZZ_NICE:-10}
timeout=${FUZZ_TIMEOUT:-30}
rss=${FUZZ_RSS_MB:-2048}
max_len=${FUZZ_MAX_LEN:-16384}
out=${FUZZ_OUT:-fuzz-out}
build=${FUZZ_BUILD_DIR:-build-fuzz}
heavy=${FUZZ_HEAVY:-huge-counts.3ds seam-at-vertex-limit.3ds}
testdata=${TESTDATA_DIR:-$root/../shared/testdata}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRIVERT_FUZZ=ON -DTRIVERT_BUILD_UI=OFF -DTRIVERT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" -j2

# Seeds for the .3ds targets: the real files (named after their folder, to keep them apart)
# and the regression corpus. Copies, so nothing under git or the shared folder is written.
seeds="$out/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"
if [ -d "$testdata" ]; then
  while IFS= read -r -d '' f; do
    rel=${f#"$testdata"/}
    cp -f "$f" "$seeds/${rel//\//-}"
  done < <(find "$testdata" -type f -not -path '*/LICENSES/*' -not -name 'MANIFEST.md' -print0)
else
  echo "fuzz.sh: no test data at $testdata; seeding from tests/corpus only" >&2
fi
find tests/corpus -maxdepth 1 -type f -exec cp -f {} "$seeds/" \;
for name in $heavy; do rm -f "$seeds/$name"; done
# Compressed glTF seeds made from other files (the Draco box, gltfpack's output).
generated="$out/generated"
rm -rf "$generated"
TESTDATA_DIR="$testdata" python3 fuzz/make_import_seeds.py --generated "$generated"

share=$(( seconds / ${#targets[@]} ))
[ "$share" -ge 1 ] || share=1
failed=0

# Runs one target for its share; sets `failed` when it found something.
run_target() {
  local target=$1 dir="$out/$target"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  local inputs=("$dir/corpus") flags=() keep=tests/corpus
  if [ "$target" = fuzz_writers ]; then
    keep=tests/corpus/writers
    [ -d "$keep" ] && inputs+=("$keep")
  elif [ "$target" = fuzz_obj ] || [ "$target" = fuzz_gltf ]; then
    local format=${target#fuzz_}
    keep=tests/corpus/$format
    [ -d "$keep" ] && inputs+=("$keep")
    [ -d "$generated/$format" ] && inputs+=("$generated/$format")
    flags+=(-dict=fuzz/$format.dict)
  elif [ "$target" = fuzz_gltf_decode ]; then
    keep=tests/corpus/gltf-decode
    [ -d "$keep" ] && inputs+=("$keep")
    [ -d "$generated/gltf-decode" ] && inputs+=("$generated/gltf-decode")
  else
    inputs+=("$seeds")
    # The loader target reads what the conversion target found; not the other way round:
    # the loader's corpus is full of scenes beyond the conversion's budget, which cost a
    # whole load each and are what the loader target is for.
    if [ "$target" = fuzz_load ] && [ -d "$out/fuzz_convert/corpus" ]; then inputs+=("$out/fuzz_convert/corpus"); fi
    flags+=(-dict=fuzz/3ds.dict)
  fi
  if [ "$fork" -gt 0 ]; then
    flags+=(-fork="$fork" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  local marker="$dir/.run-start"
  touch "$marker"
  echo "fuzz.sh: $target for ${share}s (timeout ${timeout}s, rss limit ${rss} MB, max_len ${max_len})"
  local status=0
  nice -n "$niceness" "$build/$target" "${inputs[@]}" "${flags[@]}" \
    -max_total_time="$share" -timeout="$timeout" -rss_limit_mb="$rss" -malloc_limit_mb="$rss" \
    -max_len="$max_len" -entropic_scale_per_exec_time=1 -artifact_prefix="$dir/artifacts/" \
    -print_final_stats=1 >"$dir/fuzz.log" 2>&1 || status=$?
  summarise "$target" "$dir"
  local found=0
  while IFS= read -r -d '' f; do
    mkdir -p "$keep"
    cp -f "$f" "$keep/"
    echo "fuzz.sh: FAILING INPUT $(basename "$f") of $target copied to $keep/"
    found=1
  done < <(find "$dir/artifacts" -type f -newer "$marker" -print0)
  if [ "$found" -ne 0 ] || [ "$status" -ne 0 ]; then
    echo "fuzz.sh: $target failed (status $status); see $dir/fuzz.log" >&2
    failed=1
  fi
}

# Executions, rate (overall, and the median of the rates libFuzzer reported on the way),
# coverage and corpus size of one run.
summarise() {
  local target=$1 dir=$2
  local runs rate median last
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/fuzz.log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/fuzz.log" | tail -n 1)
  median=$(grep -oE 'exec/s: [0-9]+' "$dir/fuzz.log" | awk '{print $2}' | sort -n |
           awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]}' || true)
  last=$(grep -E '^#[0-9]+' "$dir/fuzz.log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
  echo "fuzz.sh: $target: ${runs:-?} runs, ${rate:-?} exec/s (median of reports ${median:-?}), ${last:-no coverage line}, corpus $(find "$dir/corpus" -type f | wc -l) files"
}

for target in "${targets[@]}"; do run_target "$target"; done

if [ "$failed" -ne 0 ]; then
  echo "fuzz.sh: the fuzzer found failing inputs or stopped early" >&2
  exit 1
fi
echo "fuzz.sh: no failures"
