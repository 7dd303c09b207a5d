// What --optimize gives and costs: for every real scene (every switch on) the average cache
// miss ratio of the written faces (a cache of 16) before and after, the time of the reorder
// on its own, and the time it adds to a save of the include file (the save with it less the
// save without, each a median), against that save; last a generated scene of the conversion
// benchmark's shape (cylinders of 64,770 vertices and 65,535 faces).
//
//   optimize_bench [--testdata DIR] [--dir WORK] [--runs N] [--objects N]
//
// Each time is the median of N runs (default 5); --objects sets the generated scene's object
// count (default 10; 0 leaves it out): the save and the reorder both grow with it alike.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SceneGenerator.h"
#include "load/LoadScene.h"
#include "save/Save.h"
#include "save/VertexCachePass.h"
#include "scene/StoreQueries.h"
#include "support/VertexCache.h"

namespace fs = std::filesystem;
using trivert::SceneStore;

namespace {

struct Options {
    std::string testdata = "../shared/testdata";
    std::string dir = "build-bench";
    int runs = 5;
    int objects = 10;
};

struct Row {
    std::string name;
    int faces = 0;
    double before = 0, after = 0;  // average cache miss ratio
    double saveMs = 0, reorderMs = 0, optimizedSaveMs = 0;
    double AddedMs() const { return std::max(0.0, optimizedSaveMs - saveMs); }
};

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The scene loaded with every switch on; null when it does not load.
std::unique_ptr<SceneStore> Loaded(const std::string& path) {
    auto store = std::make_unique<SceneStore>();
    if (!trivert::LoadSceneFile(*store, path).Ok() || trivert::LiveObjectCount(*store) == 0) return nullptr;
    for (int i = 0; i < trivert::LiveObjectCount(*store); ++i) {
        store->Rows[i].UVMap = 1;
        store->Rows[i].Wrap = 1;
        store->Rows[i].Add = 1;
    }
    return store;
}

// The reorder alone as a save runs it, after the seam split.
double ReorderMs(SceneStore& store) {
    trivert::SplitWrapSeams(store);
    const Clock::time_point start = Clock::now();
    trivert::OrderExportedObjects(store);
    return Since(start);
}

bool Measure(const std::string& name, const std::string& path, const Options& o, Row& row) {
    const std::string output = (fs::path(o.dir) / "optimize_bench.h").string();
    std::vector<double> saves, reorders, optimizedSaves;
    for (int r = 0; r < o.runs; ++r) {
        auto plain = Loaded(path);
        auto optimized = Loaded(path);
        auto alone = Loaded(path);
        if (!plain || !optimized || !alone) return false;
        optimized->OptimizeOrder = 1;
        // Each run starts with the other save, so that neither gains from going second.
        for (const bool first : {r % 2 == 0, r % 2 != 0}) {
            const Clock::time_point start = Clock::now();
            if (!trivert::SaveIncludeFile(first ? *plain : *optimized, output).Ok()) return false;
            (first ? saves : optimizedSaves).push_back(Since(start));
        }
        reorders.push_back(ReorderMs(*alone));
        if (r == 0) {
            row.before = trivert::testing::MeasureVertexCache(*plain).Ratio();
            row.after = trivert::testing::MeasureVertexCache(*optimized).Ratio();
            row.faces = 0;
            for (int i = 0; i < trivert::LiveObjectCount(*plain); ++i)
                row.faces += trivert::UsableFaceCount(plain->Objects[i]);
        }
    }
    row.name = name;
    row.saveMs = Median(saves);
    row.reorderMs = Median(reorders);
    row.optimizedSaveMs = Median(optimizedSaves);
    fs::remove(output);
    return true;
}

std::vector<std::string> RealScenes(const std::string& testdata) {
    std::vector<std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(testdata, error), end; !error && it != end; it.increment(error)) {
        std::string extension = it->path().extension().string();
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (it->is_regular_file() &&
            (extension == ".3ds" || extension == ".obj" || extension == ".gltf" || extension == ".glb"))
            files.push_back(fs::relative(it->path(), testdata).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

void Print(const Row& r) {
    std::printf("%-58s %8d %7.3f %7.3f %10.2f %10.2f %10.2f %6.1f %%\n", r.name.c_str(), r.faces, r.before, r.after,
                r.saveMs, r.reorderMs, r.AddedMs(), r.saveMs > 0 ? 100.0 * r.AddedMs() / r.saveMs : 0.0);
    std::fflush(stdout);
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        const bool hasValue = k + 1 < argc;
        if (arg == "--testdata" && hasValue) {
            o.testdata = argv[++k];
        } else if (arg == "--dir" && hasValue) {
            o.dir = argv[++k];
        } else if (arg == "--runs" && hasValue) {
            o.runs = std::max(1, std::atoi(argv[++k]));
        } else if (arg == "--objects" && hasValue) {
            o.objects = std::max(0, std::atoi(argv[++k]));
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr, "usage: %s [--testdata DIR] [--dir WORK] [--runs N] [--objects N]\n", argv[0]);
        return 2;
    }
    fs::create_directories(o.dir);
    std::printf(
        "--optimize: average cache miss ratio (cache of 16) of the written faces, every switch on; the reorder\n"
        "on its own; and the time it adds to a save of the include file, which orders each object while the\n"
        "ones before it are written (medians of %d runs)\n\n",
        o.runs);
    std::printf("%-58s %8s %7s %7s %10s %10s %10s %8s\n", "scene", "faces", "before", "after", "save ms", "reorder ms",
                "added ms", "added");
    Row largest;
    for (const std::string& file : RealScenes(o.testdata)) {
        Row row;
        if (!Measure(file, (fs::path(o.testdata) / file).string(), o, row)) continue;
        Print(row);
        if (row.faces > largest.faces) largest = row;
    }
    if (largest.faces > 0) {
        std::printf("\nlargest real scene: ");
        Print(largest);
    }
    if (o.objects == 0) return 0;
    trivert::bench::SceneShape shape;
    shape.objects = o.objects;
    const std::string generated = (fs::path(o.dir) / "optimize_bench.3ds").string();
    std::string error;
    if (!trivert::bench::GenerateScene(shape, generated, error)) {
        std::fprintf(stderr, "optimize_bench: %s\n", error.c_str());
        return 1;
    }
    Row row;
    const bool measured =
        Measure("generated: " + std::to_string(shape.objects) + " x 64770 vertices x 65535 faces", generated, o, row);
    fs::remove(generated);
    if (!measured) return 1;
    std::printf("largest scene:      ");
    Print(row);
    return 0;
}
