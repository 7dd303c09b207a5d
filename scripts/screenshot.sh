#!/usr/bin/env bash
# Takes the README screenshot of the desktop application: builds the application and a
# small driver, runs them on a virtual X display (xvfb-run), opens a sample scene, selects
# rows and flips switches, grabs the screen with ImageMagick's `import` and crops it to the
# window. Writes docs/screenshot.png.
#
#   scripts/screenshot.sh [FILE.3ds] [BUILD_DIR]
#
# FILE defaults to ../shared/testdata/celestia/skylab.3ds; BUILD_DIR to build.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
file="${1:-$root/../shared/testdata/celestia/skylab.3ds}"
build="${2:-$root/build}"
out="$root/docs/screenshot.png"

for tool in xvfb-run import convert; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is needed (apt-get install xvfb imagemagick)" >&2; exit 1; }
done
[ -f "$file" ] || { echo "screenshot: no such file: $file" >&2; exit 1; }
file="$(realpath "$file")"  # the status bar in the picture shows the path

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target trivert trivert-screenshot -j2

mkdir -p "$root/docs"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Inside the virtual display: start the driver, wait for it to report the window's place,
# grab the whole screen, then crop.
cat > "$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
set -euo pipefail
driver="$1"; file="$2"; work="$3"
"$driver" "$file" > "$work/driver.out" 2> "$work/driver.err" &
pid=$!
for _ in $(seq 1 100); do
  grep -q '^READY' "$work/driver.out" 2>/dev/null && break
  sleep 0.1
done
if ! grep -q '^READY' "$work/driver.out"; then
  kill "$pid" 2>/dev/null || true
  echo "screenshot: the window did not come up" >&2
  cat "$work/driver.err" >&2
  exit 1
fi
read -r _ x y w h < <(grep '^READY' "$work/driver.out")
import -window root "$work/screen.png"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
convert "$work/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/window.png"
INSIDE
chmod +x "$work/inside.sh"

QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x640x24" "$work/inside.sh" "$build/trivert-screenshot" "$file" "$work"
cp "$work/window.png" "$out"
echo "screenshot: wrote $out"
