#!/usr/bin/env bash
# Screenshot of the object preview: builds the desktop library, opens two preview windows
# side by side on a virtual X display, the object as loaded with Wrap off on the left and
# as the next save writes it with Wrap on on the right, both textured, and saves that part
# of the screen as a PNG.
#
# Usage: scripts/screenshot_preview.sh [FILE.3ds [OBJECT-INDEX [OUTPUT.png]]]
# Without a file (or with an empty one): a generated cylinder whose material names
# CWALL02.JPG, shown with the wall image of the shared test data (assimp/CWALL02.jpg),
# into docs/preview.png. TRIVERT_SCREENSHOT_BUILD names the build folder (default
# build-screenshot).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
file=${1:-}
object=${2:-0}
out=${3:-$root/docs/preview.png}
build=${TRIVERT_SCREENSHOT_BUILD:-$root/build-screenshot}

[ -z "$file" ] || [ -r "$file" ] || { echo "screenshot_preview: cannot read $file" >&2; exit 1; }
"$root/scripts/install-deps.sh" core screenshot

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRIVERT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target trivert_ui -j2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A small program that loads the file (or writes the cylinder first), opens the two
# previews at the top left of the screen and, once they have painted, has ImageMagick
# take the screen and cut out the windows.
cat >"$work/shot.cpp" <<'EOF'
#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numbers>

#include "import3ds/Load3ds.h"
#include "tests/support/Build3ds.h"
#include "ui/PreviewWindow.h"

namespace {
// A cylinder of 24 columns and 6 rows of cells, u = angle / 2 pi, so that its last
// column of faces crosses the texture seam; its material names CWALL02.JPG.
bool WriteCylinder(const std::string& path) {
    using namespace build3ds;
    constexpr int kColumns = 24, kRings = 7;
    std::vector<V3> v;
    std::vector<UV2> uv;
    std::vector<F4> faces;
    for (int r = 0; r < kRings; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const double a = 2 * std::numbers::pi * c / kColumns;
            v.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), r * 2.4f / (kRings - 1) - 1.2f});
            uv.push_back({static_cast<float>(c) / kColumns, static_cast<float>(r) / (kRings - 1)});
        }
    }
    const auto at = [](int r, int c) { return static_cast<std::uint16_t>(r * kColumns + c % kColumns); };
    for (int r = 0; r + 1 < kRings; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            faces.push_back({at(r, c), at(r, c + 1), at(r + 1, c + 1), 0});
            faces.push_back({at(r, c), at(r + 1, c + 1), at(r + 1, c), 0});
        }
    }
    std::vector<std::uint16_t> all(faces.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint16_t>(i);
    const Bytes bytes = File({Mdata({MatEntry({MatName("Wall"), TexMap({MapName("CWALL02.JPG")})}),
                                     Mesh("Cylinder", {PointArray(v), TexVerts(uv), FaceArray(faces, {MatGroup("Wall", all)})})})});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 5) return 2;  // FILE (may be empty) OBJECT OUTPUT WORK-FOLDER
    std::string file = argv[1];
    if (file.empty()) {
        file = std::string(argv[4]) + "/cylinder.3ds";
        if (!WriteCylinder(file)) return 1;
    }
    auto store = std::make_unique<trivert::SceneStore>();
    if (const trivert::IoResult loaded = trivert::Load3dsFile(*store, file); !loaded.Ok()) {
        std::fprintf(stderr, "load error: %s\n", loaded.Message());
        if (loaded.Status() == trivert::IoStatus::PathTooLong) return 1;
    }
    const int object = std::atoi(argv[2]);
    if (object < 0 || object >= store->ObjectCount) {
        std::fprintf(stderr, "no object %d (the file has %d)\n", object, store->ObjectCount);
        return 1;
    }
    // Left: as loaded, where Wrap off leaves it. Right: as a save with Wrap on writes it.
    store->Rows[object].Wrap = 1;
    trivert::PreviewWindow before(*store), after(*store);
    before.resize(560, 500);
    after.resize(560, 500);
    before.move(0, 0);
    after.move(570, 0);
    before.ShowObject(object);
    after.ShowObject(object);
    after.AsWrittenAction()->setChecked(true);
    // The seam column turned towards the viewer, unmarked so that the band shows as is.
    for (trivert::PreviewWindow* w : {&before, &after}) {
        w->SeamsAction()->setChecked(false);
        w->Canvas()->SetView(trivert::PreviewView{-1.25f, 0.3f, 1.0f});
    }
    const QString output = QString::fromLocal8Bit(argv[3]);
    int status = 1;
    QTimer::singleShot(1500, &app, [&] {
        const QRect frame = before.frameGeometry().united(after.frameGeometry());
        const QString crop = QString("%1x%2+%3+%4").arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y());
        for (trivert::PreviewWindow* w : {&before, &after}) {
            std::printf("%s: %s | %s\n", qPrintable(w->windowTitle()), qPrintable(w->CountsText()),
                        qPrintable(w->TextureText()));
        }
        status = QProcess::execute("import", {"-window", "root", "-crop", crop, "+repage", output});
        app.quit();
    });
    app.exec();
    return status;
}
EOF

# shellcheck disable=SC2046  # pkg-config prints several words on purpose
g++ -std=c++20 -O2 -fPIC -I"$root" "$work/shot.cpp" "$build/ui/libtrivert_ui.a" \
    "$build/cli/libtrivert_image_decode.a" "$build/libtrivert_core.a" \
    $(pkg-config --cflags --libs Qt6Widgets stb) -o "$work/shot"

# The generated cylinder's image: the wall of the shared test data, beside the file.
wall=$root/../shared/testdata/assimp/CWALL02.jpg
if [ -z "$file" ] && [ -r "$wall" ]; then ln -s "$wall" "$work/CWALL02.jpg"; fi

mkdir -p "$(dirname "$out")"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x720x24" "$work/shot" "$file" "$object" "$out" "$work"
echo "screenshot_preview: wrote $out"
