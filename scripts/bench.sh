#!/usr/bin/env bash
# Builds the benchmarks in build-bench and runs them.
#   scripts/bench.sh [trivert_bench options]   conversion benchmark (default: the largest scene,
#                                               100 objects x 64770 vertices x 65535 faces, 5 runs)
#   scripts/bench.sh float-sweep               FormatFixed6 against snprintf("%f") on all 2^32
#                                               float bit patterns (uses every core; takes hours)
#   scripts/bench.sh preview [preview_bench options]
#                                               the preview's frame time on the largest object
#                                               (65,535 vertices and faces) at scale 1, 1.5 and 2
set -euo pipefail
cd "$(dirname "$0")/.."
BENCH_DIR=${BENCH_DIR:-build-bench}

scripts/install-deps.sh core bench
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
cmake --build "$BENCH_DIR" -j2 --target trivert_bench
exec "$BENCH_DIR/bench/trivert_bench" "$@"
