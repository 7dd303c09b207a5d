#!/usr/bin/env bash
# Checks what a user installs: builds the Debian package from BUILD_DIR (cpack), runs
# lintian on it, unpacks it into a scratch root and checks the desktop entry, the AppStream
# data, the manual pages and the icons there, runs both programs from that root, builds and
# runs the example consumer (examples/meshes) against it, and checks trivert_add_meshes()
# from the unpacked package, from the build tree and (FULL=1) through add_subdirectory().
#
#   scripts/package-test.sh [BUILD_DIR]
#
# BUILD_DIR (default build) must hold a finished build of the whole project.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
testdata="$root/../shared/testdata"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

pass() { echo "ok   $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1"; failed=$((failed + 1)); }
# check NAME COMMAND...: runs the command, its output in the log, and counts the result.
check() {
  local name="$1"; shift
  if "$@" >"$work/out" 2>&1; then pass "$name"; else fail "$name"; sed 's/^/     /' "$work/out"; fi
}

for tool in cpack lintian dpkg-deb desktop-file-validate appstreamcli man file; do
  command -v "$tool" >/dev/null || { echo "package-test: $tool is needed (scripts/install-deps.sh package)" >&2; exit 1; }
done

# --- The package -------------------------------------------------------------------------
arch="$(dpkg --print-architecture)"
rm -f "$build"/trivert_*_"$arch".deb
if ! (cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"; echo "package-test: cpack failed" >&2; exit 1
fi
deb="$(ls "$build"/trivert_*_"$arch".deb)"
echo "package: $deb ($(stat -c %s "$deb") bytes)"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends Installed-Size | sed 's/^/  /'

# Lintian's tags, all shown; errors fail the test.
lintian --tag-display-limit 0 --display-info --fail-on error "$deb" >"$work/lintian.log" 2>&1
status=$?
grep -v "running with root privileges" "$work/lintian.log" | sed 's/^/  lintian: /'
[ "$status" -eq 0 ] && pass "lintian reports no error" || fail "lintian reports no error"
# The binaries carry the hardening of a Debian build (cmake/Hardening.cmake): lintian shows
# the missing kinds as information only, so they are looked for here.
hardened() { ! grep -E "hardening-no-(bindnow|fortify-functions|relro|pie)" "$work/lintian.log"; }
check "lintian shows no hardening tag" hardened

unpacked="$work/root"
dpkg-deb -x "$deb" "$unpacked"
usr="$unpacked/usr"

# --- Files for the desktop ---------------------------------------------------------------
check "desktop entry validates" desktop-file-validate "$usr"/share/applications/*.desktop
check "desktop entry opens .3ds files" grep -qx 'MimeType=image/x-3ds;' "$usr"/share/applications/*.desktop
check "AppStream data validates" appstreamcli validate --no-net "$usr"/share/metainfo/*.metainfo.xml

manual_pages_clean() {
  local page out
  for page in "$usr"/share/man/man1/trivert.1.gz "$usr"/share/man/man1/trivert-cli.1.gz; do
    [ -f "$page" ] || { echo "missing $page"; return 1; }
    out="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
    [ -z "$out" ] || { echo "$page: $out"; return 1; }
  done
}
check "manual pages render without warnings" manual_pages_clean

icons_drawn() {
  local size info
  for size in 16 24 32 48 64 128 256 512; do
    info="$(file -b "$usr/share/icons/hicolor/${size}x${size}/apps/trivert.png")"
    [[ "$info" == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] || { echo "${size}: $info"; return 1; }
  done
  grep -q '<svg' "$usr/share/icons/hicolor/scalable/apps/trivert.svg"
}
check "icons at every size and as SVG" icons_drawn

documents_present() {
  local doc="$usr/share/doc/trivert" name
  for name in copyright changelog.gz README.md; do [ -f "$doc/$name" ] || { echo "missing $name"; return 1; }; done
  for name in manual.html screenshot.png preview.png; do
    if [ -f "$root/docs/$name" ]; then [ -f "$doc/$name" ] || { echo "missing $name"; return 1; }; fi
  done
}
check "documents in /usr/share/doc/trivert" documents_present

# --- The programs, run from the unpacked package -----------------------------------------
cli="$usr/bin/trivert-cli"
check "trivert-cli --help" bash -c "'$cli' --help | grep -q -- '--include'"
version="$(dpkg-deb --field "$deb" Version)"
check "both programs print the package's version" bash -c \
  "[ \"\$('$cli' --version)\" = 'trivert-cli $version' ] &&
   [ \"\$(QT_QPA_PLATFORM=offscreen '$usr/bin/trivert' --version)\" = 'trivert $version' ]"
scene="$testdata/assimp/cubes_with_alpha.3DS"
same_output() {
  mkdir -p "$work/a" "$work/b"
  "$cli" --info --wrap all --include "$work/a/s.h" --zeb "$work/a/s.zeb" "$scene" >"$work/a/info" &&
    "$build/trivert-cli" --info --wrap all --include "$work/b/s.h" --zeb "$work/b/s.zeb" "$scene" >"$work/b/info" &&
    diff -r "$work/a" "$work/b"
}
check "installed trivert-cli converts like the built one" same_output
desktop_runs() {
  # Still running after three seconds: timeout ends it with status 124.
  QT_QPA_PLATFORM=offscreen timeout 3 "$usr/bin/trivert" "$scene"
  [ $? -eq 124 ]
}
check "desktop application starts offscreen" desktop_runs

# --- Building against the package --------------------------------------------------------
example() {
  cmake -S "$root/examples/meshes" -B "$work/example" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_PREFIX_PATH="$usr" -DCMAKE_C_FLAGS=-Werror &&
    cmake --build "$work/example" &&
    "$work/example/mesh_summary" | tee "$work/example.out" &&
    grep -q 'the include file and the chunk file agree' "$work/example.out"
}
check "example builds (-Werror) and runs against the package" example
sed 's/^/     /' "$work/example.out" 2>/dev/null

# consumer DIR EXPECTED CMAKE-ARGS...: configures and builds tests/cmake/consumer in DIR and
# checks what its two counting programs print, that its program of two scenes runs and that
# the binary file was written.
consumer() {
  local dir="$1" expected="$2"; shift 2
  cmake -S "$root/tests/cmake/consumer" -B "$dir" -G Ninja -DCMAKE_C_FLAGS=-Werror \
        -DMODEL="$work/scene.3ds" "$@" >/dev/null &&
    rebuilt "$dir" "$expected" && [ -f "$dir/trivert_meshes/scene_meshes/data/scene.zeb" ]
}
rebuilt() {
  cmake --build "$1" >"$work/build.log" &&
    [ "$("$1/count")" = "$2" ] && [ "$("$1/count_direct")" = "$2" ] && "$1/two_scenes" >/dev/null
}
# The build's output goes to a file before grep reads it: grep -q stops at the first match,
# and under pipefail the build it cut off (SIGPIPE) would fail the check.
unchanged() { cmake --build "$work/c1" >"$work/build.log" && grep -q 'no work to do' "$work/build.log"; }
options_changed() { cmake -DMODEL_OPTIONS='--skip;0' "$work/c1" >/dev/null && rebuilt "$work/c1" '4 of 5 meshes exported'; }
scene_changed() {
  cp "$testdata/online3dviewer/cube_with_materials.3ds" "$work/scene.3ds" && touch "$work/scene.3ds" &&
    rebuilt "$work/c1" '0 of 1 meshes exported'  # the options still skip object 0
}
cp "$testdata/assimp/cubes_with_alpha.3DS" "$work/scene.3ds"
chmod u+w "$work/scene.3ds"
check "function: from the package" consumer "$work/c1" '5 of 5 meshes exported' -DCMAKE_PREFIX_PATH="$usr"
check "function: nothing to do when nothing changed" unchanged
check "function: converts again after an option changes" options_changed
check "function: converts again after the scene changes" scene_changed
check "function: from the build tree (Trivert_DIR)" consumer "$work/c2" '1 of 1 meshes exported' -DTrivert_DIR="$build"
# A switches file beside the scene: applied before the options, converted again when it
# changes, and a bad line stops the build with the file's name and the line.
switches_applied() {
  cp "$testdata/assimp/cubes_with_alpha.3DS" "$work/switched.3ds" && chmod u+w "$work/switched.3ds" &&
    printf -- '--skip 0\n' >"$work/switched.trivert" &&
    cmake -S "$root/tests/cmake/consumer" -B "$work/c5" -G Ninja -DCMAKE_C_FLAGS=-Werror -DTrivert_DIR="$build" \
          -DMODEL="$work/switched.3ds" -DMODEL_SWITCHES="$work/switched.trivert" -DMODEL_OPTIONS='--add;1' >/dev/null &&
    rebuilt "$work/c5" '4 of 5 meshes exported'
}
switches_changed() {
  cmake --build "$work/c5" >"$work/build.log" && grep -q 'no work to do' "$work/build.log" &&
    printf -- '# the first three stay out\n--skip 0,1\n--skip 2\n' >"$work/switched.trivert" &&
    rebuilt "$work/c5" '3 of 5 meshes exported'  # the options add object 1 back
}
bad_switches_stop() {
  printf -- '--skip 0\n--skipp 1\n' >"$work/switched.trivert"
  if cmake --build "$work/c5" >"$work/switches.log" 2>&1; then echo "the build went through"; return 1; fi
  cat "$work/switches.log"
  grep -q 'trivert-cli: .*switched.trivert:2: unknown option' "$work/switches.log"
}
check "function: a switches file is applied before the options" switches_applied
check "function: converts again after the switches file changes" switches_changed
check "function: a bad line of the switches file stops the build" bad_switches_stop
# A scene without objects (a 3DS file holding an empty MDATA chunk): the build stops at the
# conversion with trivert-cli's message, not later at the #include of a missing header.
empty_scene_stops() {
  printf 'MM\x0c\x00\x00\x00==\x06\x00\x00\x00' >"$work/empty.3ds"
  cmake -S "$root/tests/cmake/consumer" -B "$work/c4" -G Ninja -DCMAKE_C_FLAGS=-Werror \
        -DMODEL="$work/empty.3ds" -DTrivert_DIR="$build" >/dev/null || return 1
  if cmake --build "$work/c4" >"$work/empty.log" 2>&1; then echo "the build went through"; return 1; fi
  cat "$work/empty.log"
  grep -q 'trivert-cli: nothing to save: the scene has no objects' "$work/empty.log" &&
    ! grep -q -e 'No such file' -e 'Building C object' "$work/empty.log" &&
    [ ! -e "$work/c4/trivert_meshes/scene_meshes/scene.h" ]
}
check "function: a scene without objects stops the build at its conversion" empty_scene_stops
# An OBJ scene and its .mtl file: the conversion runs again when the .mtl file changes.
obj_scene() {
  printf 'mtllib scene.mtl\nusemtl a\nv 0 0 0\nv 1 0 0\nv 0 1 0\no one\nf 1 2 3\no two\nf 1 3 2\n' >"$work/scene.obj"
  printf 'newmtl a\nKd 1 0 0\n' >"$work/scene.mtl"
  cmake -S "$root/tests/cmake/consumer" -B "$work/c6" -G Ninja -DCMAKE_C_FLAGS=-Werror -DMODEL="$work/scene.obj" \
        -DMODEL_DEPENDS="$work/scene.mtl" -DTrivert_DIR="$build" >/dev/null &&
    rebuilt "$work/c6" '2 of 2 meshes exported' &&
    printf 'newmtl a\nKd 0 1 0\n' >"$work/scene.mtl" && touch "$work/scene.mtl" &&
    cmake --build "$work/c6" >"$work/build.log" && grep -q 'Converting scene.obj' "$work/build.log"
}
check "function: an OBJ scene, converted again after its .mtl file changes" obj_scene
# TEXTURES and REPORT: the pictures beside the scene arrive under the names the header gives
# them, the report is written, and a picture named in DEPENDS is copied again when it changes.
textures_and_report() {
  mkdir -p "$work/textured" && cp "$testdata/assimp/"{test1.3ds,IMAGE1.jpg,IMAGE2.jpg,CWALL02.jpg} "$work/textured" &&
    chmod u+w "$work/textured/"* &&
    cmake -S "$root/tests/cmake/consumer" -B "$work/c7" -G Ninja -DCMAKE_C_FLAGS=-Werror -DTrivert_DIR="$build" \
          -DMODEL="$work/textured/test1.3ds" -DMODEL_TEXTURES=ON -DMODEL_DEPENDS="$work/textured/IMAGE1.jpg" >/dev/null &&
    rebuilt "$work/c7" '9 of 9 meshes exported' || return 1
  local out="$work/c7/trivert_meshes/scene_meshes"
  cmp "$work/textured/IMAGE1.jpg" "$out/textures/IMAGE1.JPG" && cmp "$work/textured/CWALL02.jpg" "$out/textures/CWALL02.JPG" &&
    cmp "$work/textured/IMAGE2.jpg" "$out/textures/IMAGE2.JPG" && grep -q '"version":1' "$out/report/scene.json" &&
    printf 'changed' >>"$work/textured/IMAGE1.jpg" && cmake --build "$work/c7" >"$work/build.log" &&
    cmp "$work/textured/IMAGE1.jpg" "$out/textures/IMAGE1.JPG"
}
check "function: TEXTURES and REPORT bring the pictures and the report" textures_and_report
if [ "${FULL:-0}" = 1 ]; then
  check "function: through add_subdirectory()" consumer "$work/c3" '1 of 1 meshes exported' \
        -DTRIVERT_SOURCE_DIR="$root" -DCMAKE_BUILD_TYPE=Release
fi

# --- cmake --install into a scratch prefix ------------------------------------------------
install_tree() {
  cmake --install "$build" --prefix "$work/prefix" >/dev/null &&
    (cd "$work/prefix" && find . -type f | sort) >"$work/installed" &&
    (cd "$unpacked/usr" && find . -type f | sort) >"$work/packaged" &&
    diff "$work/installed" "$work/packaged"
}
check "cmake --install installs what the package holds" install_tree

echo "package test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
