#!/usr/bin/env bash
# Screenshots of the desktop application in a row of states, to compare how two builds look
# pixel for pixel: a real X server (Xvfb) with a window manager (openbox), the keys and clicks
# sent with xdotool, the whole screen grabbed with ImageMagick's `import`.
#
#   scripts/screenshot-states.sh OUT_DIR [BUILD_DIR] [FILE.3ds]
#
# BUILD_DIR (default build) holds a built `trivert`; FILE defaults to
# ../shared/testdata/celestia/skylab.3ds. Settings start empty in a folder of their own, so
# every run shows the same recent files and window place. Compare two runs with
#   compare -metric AE before/NAME.png after/NAME.png diff.png
# Needs: apt-get install -y xvfb openbox xdotool imagemagick x11-apps
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: screenshot-states.sh OUT_DIR [BUILD_DIR] [FILE.3ds]}"
build="${2:-$root/build}"
file="$(realpath "${3:-$root/../shared/testdata/celestia/skylab.3ds}")"
app="$build/trivert"

for tool in Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshot-states: $tool is needed" >&2; exit 1; }
done
[ -x "$app" ] || { echo "screenshot-states: no $app (build it first)" >&2; exit 1; }
[ -f "$file" ] || { echo "screenshot-states: no such file: $file" >&2; exit 1; }

mkdir -p "$out"
out="$(realpath "$out")"
work="$(mktemp -d)"
display=":${SHOT_DISPLAY:-77}"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A fixed screen, a window manager, and settings, fonts cache and runtime folder of our own.
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 1 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
# New windows are not focused when they appear: each one is activated once it is drawn, so
# that the list takes the keyboard focus after a file named on the command line has loaded
# (and shows the frame of its current cell) in every run.
sed 's|<focusNew>yes</focusNew>|<focusNew>no</focusNew>|' /etc/xdg/openbox/rc.xml >"$work/rc.xml"
openbox --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The mouse stays in the top left corner, off every window, unless a step moves it.
park_mouse() { xdotool mousemove 0 0; }
# Waits for the screen to settle, then grabs it.
shot() {
  sleep "${2:-1}"
  import -window root "$out/$1.png"
  echo "screenshot-states: $1"
}
key() { xdotool key --clearmodifiers "$@"; }

# Starts the program (with its arguments) and waits for its window to be there and active.
start_app() {
  park_mouse
  "$app" "$@" >"$work/app.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  xdotool search --sync --onlyvisible --pid "$app_pid" --name "Data Translation" >/dev/null
  window="$(xdotool search --onlyvisible --pid "$app_pid" --name "Data Translation" | head -1)"
  sleep 1.5
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true
}
stop_app() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
}

# 1. The window at start-up, with no file: empty list, "No file loaded" in the status bar.
start_app
shot 01-empty 1.5
# 2. The File menu of the empty window, with its first item's status tip below.
key alt+f
shot 02-empty-file-menu
key Escape Escape
stop_app

# 3. A scene named on the command line, opened and listed, its path in the title.
start_app "$file"
shot 03-scene-opened 2
# 4.-6. Each menu dropped down from the keyboard (its first item highlighted, its status tip
# in the status bar): File, Options, Help.
key alt+f
shot 04-file-menu
key Escape Escape
key alt+o
shot 05-options-menu
key Escape Escape
key alt+h
shot 06-help-menu
key Escape Escape
# 7. File > Open Recent: the scene just opened, then Clear Recent Files.
key alt+f Down
sleep 0.3
key Right
shot 07-open-recent
key Escape Escape Escape
# 8. The object list's context menu, opened with a right click on the third row, which the
# click selects.
eval "$(xdotool getwindowgeometry --shell "$window")"
row_x=$((X + 60))
row_y=$((Y + 95))
xdotool mousemove "$row_x" "$row_y" click 1
sleep 0.5
xdotool click 3
shot 08-context-menu
key Escape
park_mouse
# 9. File > General Info: the path and the counts in a message box.
key ctrl+i
shot 09-general-info
key Escape
# 10. File > Save as ZEB File: the save dialog with its default name.
key ctrl+s
shot 10-save-dialog 2
key Escape
# 11. Back in the window after the dialogs: the selected row and the status bar.
shot 11-after-dialogs
# 12. W in the list flips Wrap of the selected row: the row changes and the status bar
# shows the mark of unsaved switches.
xdotool mousemove "$row_x" "$row_y" click 1
park_mouse
key w
shot 12-switch-flipped
# 13. The tooltip of the toolbar's Open button, the mouse resting on it.
xdotool mousemove $((X + 23)) $((Y + 16))
shot 13-toolbar-tooltip 2.5
stop_app
