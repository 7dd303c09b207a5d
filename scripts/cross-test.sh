#!/usr/bin/env bash
# Builds trivert-cli and the core tests for another system, runs the tests under its
# emulator, then compares the outputs of that trivert-cli with the native build's.
# Usage: scripts/cross-test.sh arm64|windows|scalar
#   arm64    Linux on ARM64 (g++-aarch64-linux-gnu), run by qemu-aarch64, in build-arm64/
#   windows  Windows x86-64 (MinGW-w64), run by Wine, in build-windows/
#   scalar   this system, normals computed without vector instructions as on ARM64, with
#            the geometry and writer tests only, in build-scalar/
# The native trivert-cli comes from build/, or NATIVE_BUILD_DIR (configured and built here
# when missing).
# JOBS sets the build's parallel jobs (default: the number of processors).
set -euo pipefail

cd "$(dirname "$0")/.."
target=${1:-}
# Per target: CMake options, what runs its programs, the tests it leaves out (-E) or keeps
# to (-R). Every target leaves out the compile check of generated include files: it runs the
# C compiler from inside the tests, and the bytes of those files are compared instead.
only='.'
skip='^RealScenes/CompileInclude\.'
# The cross-check of the OBJ and glTF readers starts the host's assimp program.
skip+='|^CrossCheckWithAssimp\.'
case "$target" in
  arm64)
    options=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/aarch64-linux-gnu.cmake") runner=(qemu-aarch64) exe=
    # These start trivert-cli as a child process, which needs the emulator registered with
    # the kernel (binfmt_misc); the byte comparison runs trivert-cli instead.
    skip+='|^(Cli|CliFiles|CliManifest|RenderCli|CliTextures|CliReport)\.|^CliOptionTable\.Help|^OsTest\.Utf8PathsLoadAndSave$'
    skip+='|^PrefixFiles\.Cli'
    # The address-space limit of the out-of-memory test leaves the emulator itself no room.
    skip+='|^LoadFailures\.NoMemoryLeavesNoObjects$'
    # Formatting against printf on millions of values takes minutes when emulated; the
    # known values, powers of two and non-finite cases still run.
    skip+='|^FormatFixed6\.(RandomBitPatterns|ValuesAtAndNearRoundingTies)MatchPrintf$'
    ;;
  windows)
    options=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64-x86_64.cmake") runner=(wine) exe=.exe
    ;;
  scalar)
    options=(-DTRIVERT_SCALAR_NORMALS=ON) runner=() exe=
    only='^(FaceNormal|VertexNormals|LoadGeometry|Centers|PlanarUV|SeamFace|SeamSplit|BinaryFile|IncludeFile|ZebCReader)\.'
    ;;
  *) sed -n '4,9s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
esac
dir=build-$target
jobs=${JOBS:-$(nproc)}

# Wine keeps its own prefix in the build folder; one server and Wine's own services, started
# once for the whole stage, keep each test process's start-up short. Started by a test
# instead, the services would hold on to that test's output pipe and CTest would wait for
# them. No display is needed.
start_wine() {
  export WINEPREFIX=$PWD/$dir/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  mkdir -p "$WINEPREFIX"
  wineserver -p
  trap 'wineserver -k || true' EXIT
  local init=
  [ -f "$WINEPREFIX/system.reg" ] || init=-i
  wineboot $init </dev/null >/dev/null 2>&1
}

begin=$SECONDS
[ "$target" = windows ] && start_wine
cmake -S . -B "$dir" -G Ninja "${options[@]}" -DCMAKE_BUILD_TYPE=Release -DTRIVERT_BUILD_UI=OFF -DTRIVERT_BUILD_TESTS=ON >/dev/null
# Test discovery runs the test program under the emulator as part of the build.
cmake --build "$dir" -j "$jobs" --target trivert-cli trivert_tests
built=$SECONDS

# True when every failed test of the last run printed nothing at all: under Wine a test
# process now and then ends before its first line (the emulator's start, not the test).
only_silent_failures() {
  awk '/ Testing: /{lines=0} /^Output:$/{counting=1; lines=0; next}
       /^<end of output>$/{counting=0} counting{lines++}
       /^Test Failed\.$/{failed++; if (lines > 1) loud++}
       END{exit !(failed > 0 && loud == 0)}' "$dir/Testing/Temporary/LastTest.log"
}

if ! ctest --test-dir "$dir" -R "$only" -E "$skip" -j "$jobs" --output-on-failure --timeout 600 --no-tests=error; then
  if [ "$target" = windows ] && only_silent_failures; then
    echo "cross-test windows: the failed tests printed nothing (Wine's start); running them once more" >&2
    ctest --test-dir "$dir" --rerun-failed --output-on-failure --timeout 600
  else
    exit 1
  fi
fi
# A test whose filter selects nothing passes; that happens when the discovered names are
# not the runner's own (line ends, an emulator's messages).
if grep -q 'Running 0 tests from 0 test suites' "$dir/Testing/Temporary/LastTest.log"; then
  echo "cross-test $target: some tests ran no test; their names are wrong" >&2
  exit 1
fi
tested=$SECONDS

native=${NATIVE_BUILD_DIR:-build}
[ -f "$native/CMakeCache.txt" ] || cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" -j "$jobs" --target trivert-cli >/dev/null
scripts/compare-cross-outputs.sh "$native/trivert-cli" "$dir/trivert-cli$exe" ${runner[@]+"${runner[@]}"}

echo "cross-test $target: build $((built - begin)) s, tests $((tested - built)) s, comparison $((SECONDS - tested)) s"
