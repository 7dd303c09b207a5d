#!/usr/bin/env bash
# Screenshot of the object preview window: builds the desktop library, shows the preview
# of one object of a real .3ds file on a virtual X display, and saves the window's part
# of the screen as a PNG.
#
# Usage: scripts/screenshot_preview.sh [FILE.3ds [OBJECT-INDEX [OUTPUT.png]]]
# Defaults: Skylab's chrome parts (object 2 of celestia/skylab.3ds from the
# shared test data) into docs/preview.png. TRIVERT_SCREENSHOT_BUILD names the build folder
# (default build-screenshot).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
file=${1:-$root/../shared/testdata/celestia/skylab.3ds}
object=${2:-2}
out=${3:-$root/docs/preview.png}
build=${TRIVERT_SCREENSHOT_BUILD:-$root/build-screenshot}

[ -r "$file" ] || { echo "screenshot_preview: cannot read $file" >&2; exit 1; }
"$root/scripts/install-deps.sh" core screenshot

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRIVERT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target trivert_ui -j2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A small program that loads the file, opens the preview of the object at the top left
# of the screen and, once it has painted, has ImageMagick take the screen and cut out
# the window.
cat >"$work/shot.cpp" <<'EOF'
#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "import3ds/Load3ds.h"
#include "ui/PreviewWindow.h"

namespace {
struct ReportingPlatform : trivert::Platform {
    void ShowErrorBox(const char* text) override { std::fprintf(stderr, "load error: %s\n", text); }
    void SetWindowTitle(const char*) override {}
    void RebuildObjectList() override {}
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) return 2;
    auto store = std::make_unique<trivert::SceneStore>();
    ReportingPlatform platform;
    if (!trivert::StorePath(store->LoadedFileName, argv[1])) return 1;
    trivert::Load3dsFile(*store, platform);
    const int object = std::atoi(argv[2]);
    if (object < 0 || object >= store->ObjectCount) {
        std::fprintf(stderr, "no object %d (the file has %d)\n", object, store->ObjectCount);
        return 1;
    }
    trivert::PreviewWindow preview(*store);
    preview.resize(640, 520);
    preview.move(0, 0);
    preview.ShowObject(object);
    const QString output = QString::fromLocal8Bit(argv[3]);
    int status = 1;
    QTimer::singleShot(1500, &app, [&] {
        const QRect frame = preview.frameGeometry();
        const QString crop = QString("%1x%2+%3+%4").arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y());
        std::printf("%s: %s\n", qPrintable(preview.windowTitle()), qPrintable(preview.CountsText()));
        status = QProcess::execute("import", {"-window", "root", "-crop", crop, "+repage", output});
        app.quit();
    });
    app.exec();
    return status;
}
EOF

# shellcheck disable=SC2046  # pkg-config prints several words on purpose
g++ -std=c++20 -O2 -fPIC -I"$root" "$work/shot.cpp" "$build/ui/libtrivert_ui.a" "$build/libtrivert_core.a" \
    $(pkg-config --cflags --libs Qt6Widgets) -o "$work/shot"

mkdir -p "$(dirname "$out")"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" "$work/shot" "$file" "$object" "$out"
echo "screenshot_preview: wrote $out"
