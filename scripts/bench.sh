#!/usr/bin/env bash
# Builds the benchmarks in build-bench and runs them.
#   scripts/bench.sh [trivert_bench options]   typical files, then the conversion benchmark (default:
#                                               the largest scene, 100 objects x 64770 vertices x
#                                               65535 faces, 5 runs, 2 of the slow baselines)
#   scripts/bench.sh float-sweep               FormatFixed6 against snprintf("%f") on all 2^32
#                                               float bit patterns (uses every core; takes hours)
#   scripts/bench.sh preview [preview_bench options]
#                                               the preview's frame time on the largest object
#                                               (65,535 vertices and faces) at scale 1, 1.5 and 2
#   scripts/bench.sh typical [typical_bench options]
#                                               every real .3ds file of ../shared/testdata and
#                                               generated scenes of 10 kB to 20 MB, each converted
#                                               by trivert-cli as a whole process, against the floor
#                                               of the same job and lib3ds's load (about 40 s)
#   scripts/bench.sh models [model_bench options]
#                                               load of a generated OBJ and glb file (default about
#                                               6 M triangles) against `assimp info` (about 3 minutes)
#   scripts/bench.sh optimize [optimize_bench options]
#                                               --optimize: the average cache miss ratio of every
#                                               real scene before and after, and the time the
#                                               reorder adds to a save of the include file
#   scripts/bench.sh save-strategy [save_strategy_bench options]
#                                               generated scenes of 0.25 to 220 MB of output saved
#                                               on one thread, beside a writer thread and with
#                                               threaded formatting, as whole processes: where
#                                               overlapping formatting with writing starts to pay
#   scripts/bench.sh model-files [model_files_bench options]
#                                               the five largest real OBJ/glTF files and generated
#                                               ones opened by `trivert-cli --info`, against
#                                               `assimp info -r` and the floor of the job
# `make bench` runs the typical files first (BENCH_TYPICAL_PASSES passes, default 3, of
# BENCH_TYPICAL_RUNS rounds each, default 5), then
# the --optimize table, the conversion benchmark, followed by the model load comparison on files of
# BENCH_MODEL_TRIANGLES triangles (default 2,000,000, one run each) and the model files table
# (BENCH_MODEL_ROUNDS rounds, default 3, about three minutes); the generated files are kept in
# $BENCH_DIR/models.
set -euo pipefail
cd "$(dirname "$0")/.."
BENCH_DIR=${BENCH_DIR:-build-bench}

scripts/install-deps.sh core bench
# The decoders and the vertex cache optimiser that the build compiles from Debian's sources:
# without them the benchmarks would time a build that lacks them (and --optimize).
scripts/fetch-sources.sh
cmake -S . -B "$BENCH_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRIVERT_BUILD_BENCH=ON \
      -DTRIVERT_BUILD_UI=OFF -DTRIVERT_BUILD_TESTS=OFF

if [ "${1:-}" = "float-sweep" ]; then
  shift
  cmake --build "$BENCH_DIR" -j2 --target float_sweep
  exec "$BENCH_DIR/bench/float_sweep" --threads 0 --spread "$@"
fi
if [ "${1:-}" = "preview" ]; then
  shift
  cmake --build "$BENCH_DIR" -j2 --target preview_bench
  exec "$BENCH_DIR/bench/preview_bench" "$@"
fi
if [ "${1:-}" = "models" ]; then
  shift
  cmake --build "$BENCH_DIR" -j2 --target model_bench
  exec "$BENCH_DIR/bench/model_bench" --dir "$BENCH_DIR/models" "$@"
fi
# The model files table: real and generated OBJ/glTF files opened by trivert-cli, assimp and
# the floor of the job.
model_files() {
  cmake --build "$BENCH_DIR" -j2 --target trivert-cli model_files_bench job_floor
  "$BENCH_DIR/bench/model_files_bench" --cli "$BENCH_DIR/trivert-cli" --floor "$BENCH_DIR/bench/job_floor" \
    --testdata "${TRIVERT_TESTDATA:-../shared/testdata}" --dir "$BENCH_DIR/models" "$@"
}
if [ "${1:-}" = "model-files" ]; then
  shift
  model_files "$@"
  exit
fi
# The typical files: trivert-cli against the floor of the same job and, where Debian's
# lib3ds-dev is installed, lib3ds's load.
typical() {
  cmake --build "$BENCH_DIR" -j2 --target trivert-cli typical_bench job_floor
  local lib3ds=()
  if cmake --build "$BENCH_DIR" -j2 --target lib3ds_load >/dev/null 2>&1; then
    lib3ds=(--lib3ds "$BENCH_DIR/bench/lib3ds_load")
  fi
  "$BENCH_DIR/bench/typical_bench" --cli "$BENCH_DIR/trivert-cli" --floor "$BENCH_DIR/bench/job_floor" \
    "${lib3ds[@]}" --testdata "${TRIVERT_TESTDATA:-../shared/testdata}" --work "$BENCH_DIR" "$@"
}
# --optimize's table: real scenes and a generated one of the conversion benchmark's shape.
optimize() {
  cmake --build "$BENCH_DIR" -j2 --target optimize_bench
  "$BENCH_DIR/bench/optimize_bench" --testdata "${TRIVERT_TESTDATA:-../shared/testdata}" --dir "$BENCH_DIR" "$@"
}
if [ "${1:-}" = "save-strategy" ]; then
  shift
  cmake --build "$BENCH_DIR" -j2 --target save_strategy_bench
  exec "$BENCH_DIR/bench/save_strategy_bench" --dir "$BENCH_DIR/save-strategy" "$@"
fi
if [ "${1:-}" = "optimize" ]; then
  shift
  optimize "$@"
  exit
fi
if [ "${1:-}" = "typical" ]; then
  shift
  typical "$@"
  exit
fi
cmake --build "$BENCH_DIR" -j2 --target trivert_bench model_bench
status=0
typical --runs "${BENCH_TYPICAL_RUNS:-5}" --passes "${BENCH_TYPICAL_PASSES:-3}" || status=$?
optimize || status=$?
# Two runs of each slow baseline (the peers, to_chars, snprintf) keep the whole within four
# minutes; options given here come later and win.
"$BENCH_DIR/bench/trivert_bench" --baseline-runs 2 "$@" || status=$?
"$BENCH_DIR/bench/model_bench" --dir "$BENCH_DIR/models" --triangles "${BENCH_MODEL_TRIANGLES:-2000000}" \
  --runs 1 --baseline-runs 1 || status=$?
model_files --triangles "${BENCH_MODEL_TRIANGLES:-2000000}" --rounds "${BENCH_MODEL_ROUNDS:-3}" || status=$?
exit "$status"
