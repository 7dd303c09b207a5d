// Frame time of the preview on the largest object a file can hold.
//
//   preview_bench [--frames N] [--width W] [--height H] [--file PATH] [--keep] [--scene PATH]
//
// Generates one object of 65,535 vertices and 65,535 faces whose cylindrical texture
// coordinates cross u = 1 along one column (its seam faces), loads it as the application
// does, and draws it as the preview window does: into a picture of the canvas's size (by
// default 640 x 480, the canvas of the first preview window) times the screen's scale
// factor, 1, 1.5 and 2. With --scene, the object of most faces in that scene file is drawn
// instead. Each way of drawing (flat: each face lit by its plane; smooth: lit by the vertex
// normals; smooth with the normals drawn; textured with the checker; as written with Wrap
// on, which splits the seams of a copy at every frame) is drawn --frames times (40),
// turned a little between frames as a drag does. Prints the median, fastest and
// slowest frame of each in elapsed time, and the median in processor time of the drawing
// thread, which other work on a busy machine disturbs less (milliseconds).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/SceneGenerator.h"
#include "import3ds/Load3ds.h"
#include "load/LoadScene.h"
#include "preview/Preview.h"
#include "scene/SceneStore.h"

namespace {

using namespace trivert;
using Clock = std::chrono::steady_clock;

struct Options {
    int frames = 40;
    int width = 640;
    int height = 480;
    std::string file = "preview_bench.3ds";
    bool keep = false;
    std::string scene;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--keep") {
            options.keep = true;
        } else if (arg == "--frames" && hasValue) {
            options.frames = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--width" && hasValue) {
            options.width = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--height" && hasValue) {
            options.height = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--file" && hasValue) {
            options.file = argv[++i];
        } else if (arg == "--scene" && hasValue) {
            options.scene = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: preview_bench [--frames N] [--width W] [--height H] [--file PATH] [--keep] "
                         "[--scene PATH]\n");
            return false;
        }
    }
    return true;
}

double ThreadMilliseconds() {
    struct timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct FrameTimes {
    std::vector<double> elapsed;    // sorted
    std::vector<double> processor;  // sorted
};

struct Way {
    const char* name;
    bool textured;
    bool asWritten;
    bool flat;
    bool normals;
};

// Draws `frames` frames of object `object` and returns each one's times in milliseconds.
FrameTimes TimeFrames(SceneStore& store, int object, const Way& way, int width, int height, float ratio, int frames) {
    static const PreviewTexture checker = PreviewTexture::Checker();
    store.Rows[object].Wrap = way.asWritten ? 1 : 0;
    PreviewOptions options;
    options.texture = way.textured ? &checker : nullptr;
    options.asWritten = way.asWritten;
    options.flat = way.flat;
    options.showNormals = way.normals;
    options.pixelRatio = ratio;
    PreviewImage image;
    image.Resize(width, height);
    PreviewView view;
    (void)RenderObjectPreview(store, object, view, options, image);  // buffers made, pages touched
    FrameTimes times;
    for (int f = 0; f < frames; ++f) {
        view.yaw += 0.01f;
        const double cpu = ThreadMilliseconds();
        const Clock::time_point start = Clock::now();
        const PreviewStats stats = RenderObjectPreview(store, object, view, options, image);
        times.elapsed.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        times.processor.push_back(ThreadMilliseconds() - cpu);
        if (stats.faces == 0) std::fprintf(stderr, "nothing drawn\n");
    }
    std::sort(times.elapsed.begin(), times.elapsed.end());
    std::sort(times.processor.begin(), times.processor.end());
    return times;
}

// The generated object of the largest size a file can hold, loaded as object 0.
bool LoadGenerated(const Options& options, SceneStore& store) {
    bench::SceneShape shape;
    shape.objects = 1;
    shape.vertices = 65535;
    shape.faces = 65535;
    shape.texturedShare = 1.0;
    std::string error;
    if (!bench::GenerateScene(shape, options.file, error)) {
        std::fprintf(stderr, "preview_bench: %s\n", error.c_str());
        return false;
    }
    const IoResult loaded = Load3dsFile(store, options.file);
    if (!options.keep) std::remove(options.file.c_str());
    if (!loaded.Ok() || store.ObjectCount != 1) {
        std::fprintf(stderr, "preview_bench: the generated scene did not load: %s\n", loaded.Message());
        return false;
    }
    return true;
}

// The object of most faces in the scene, or -1 when it does not load.
int LoadLargestObject(const std::string& path, SceneStore& store) {
    const IoResult loaded = LoadSceneFile(store, path);
    if (!loaded.Ok() || store.ObjectCount < 1) {
        std::fprintf(stderr, "preview_bench: %s did not load: %s\n", path.c_str(), loaded.Message());
        return -1;
    }
    int largest = 0;
    for (int i = 1; i < store.ObjectCount; ++i) {
        if (store.Objects[i].NumFaces > store.Objects[largest].NumFaces) largest = i;
    }
    return largest;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    auto store = std::make_unique<SceneStore>();
    int object = 0;
    if (options.scene.empty()) {
        if (!LoadGenerated(options, *store)) return 1;
    } else if ((object = LoadLargestObject(options.scene, *store)) < 0) {
        return 1;
    }
    const PreviewStats counts = CountPreviewStats(*store, object);
    std::printf("object: %d vertices, %d faces, %d seam faces; canvas %d x %d; %d frames each\n", counts.vertices,
                counts.faces, counts.seamFaces, options.width, options.height, options.frames);
    std::printf("%-6s %-11s %-28s %9s %9s %9s %12s\n", "scale", "pixels", "drawn", "median", "fastest", "slowest",
                "median CPU");
    const Way ways[] = {{"flat", false, false, true, false},
                        {"smooth", false, false, false, false},
                        {"smooth, normals drawn", false, false, false, true},
                        {"textured", true, false, false, false},
                        {"textured, as written (Wrap)", true, true, false, false}};
    for (const float ratio : {1.0f, 1.5f, 2.0f}) {
        const int width = static_cast<int>(options.width * ratio + 0.5f);
        const int height = static_cast<int>(options.height * ratio + 0.5f);
        for (const Way& way : ways) {
            const FrameTimes t = TimeFrames(*store, object, way, width, height, ratio, options.frames);
            const std::vector<double>& e = t.elapsed;
            const std::string pixels = std::to_string(width) + " x " + std::to_string(height);
            std::printf("%-6.1f %-11s %-28s %6.2f ms %6.2f ms %6.2f ms %9.2f ms\n", ratio, pixels.c_str(), way.name,
                        e[e.size() / 2], e.front(), e.back(), t.processor[t.processor.size() / 2]);
        }
    }
    return 0;
}
