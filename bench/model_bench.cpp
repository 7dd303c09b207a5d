// Load speed of large Wavefront OBJ and binary glTF files against `assimp info` on the same
// files (assimp's command-line program, which reads the file and prints what it holds).
//
//   model_bench [--triangles N] [--runs R] [--baseline-runs B] [--dir FOLDER]
//
// Generates a grid of about N triangles (default 6,000,000) as FOLDER/grid.obj (+ grid.mtl)
// and FOLDER/grid.glb once, then times whole processes, each file loaded by a process of its
// own: this program with --load (LoadSceneFile, as trivert-cli and the desktop load a file,
// load-time geometry included) and `assimp info`. Prints the medians and the ratio against
// the target (at least 3 times faster), with PASS or FAIL.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/ModelFileGenerator.h"
#include "bench/WholeProcess.h"
#include "load/LoadScene.h"
#include "scene/SceneStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double TARGET_RATIO = 3.0;

using trivert::bench::TimeProcess;

double Median(const std::vector<std::string>& argv, int runs) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        const double t = TimeProcess(argv);
        if (t < 0) return -1.0;
        times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int LoadOnly(const std::string& path) {
    auto store = std::make_unique<trivert::SceneStore>();
    const trivert::IoResult result = trivert::LoadSceneFile(*store, path);
    std::printf("%d objects, %d faces\n", store->ObjectCount, store->TotalFaces);
    return result.Ok() && store->ObjectCount > 0 ? 0 : 1;
}

struct Options {
    std::uint64_t triangles = 6000000;
    int runs = 3;
    int baselineRuns = 1;
    std::string dir = "bench-models";
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int k = 1; k + 1 < argc; k += 2) {
        const std::string name = argv[k], value = argv[k + 1];
        if (name == "--triangles") o.triangles = std::stoull(value);
        if (name == "--runs") o.runs = std::max(1, std::stoi(value));
        if (name == "--baseline-runs") o.baselineRuns = std::max(1, std::stoi(value));
        if (name == "--dir") o.dir = value;
    }
    return o;
}

// Generates the file once for this size; false when it cannot be written.
bool Prepare(int side, const std::string& path, bool obj) {
    std::string error;
    const auto kind = obj ? trivert::bench::GridFile::Obj : trivert::bench::GridFile::Glb;
    const bool ok = trivert::bench::GenerateGridOnce(kind, side, path, error);
    if (!ok) std::fprintf(stderr, "model_bench: %s\n", error.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--load") return LoadOnly(argv[2]);
    const Options o = Parse(argc, argv);
    fs::create_directories(o.dir);
    const int side = trivert::bench::GridSideFor(o.triangles);
    const std::uint64_t triangles = std::uint64_t(side) * side * 2;
    bool pass = true;
    for (const char* extension : {".obj", ".glb"}) {
        const std::string path = (fs::path(o.dir) / (std::string("grid") + extension)).string();
        if (!Prepare(side, path, extension[1] == 'o')) return 1;
        const double ours = Median({argv[0], "--load", path}, o.runs);
        const double assimp = Median({"assimp", "info", path}, o.baselineRuns);
        if (ours < 0 || assimp < 0) {
            std::fprintf(stderr, "model_bench: a load of %s failed\n", path.c_str());
            return 1;
        }
        const double ratio = assimp / ours;
        const bool ok = ratio >= TARGET_RATIO;
        pass = pass && ok;
        std::printf(
            "%s  %.2f M triangles, %.0f MB: trivert %.2f s (median of %d), assimp info %.2f s (median of %d): "
            "%.1f x faster (target >= %.0f x) %s\n",
            extension + 1, triangles / 1e6, double(fs::file_size(path)) / 1e6, ours, o.runs, assimp, o.baselineRuns,
            ratio, TARGET_RATIO, ok ? "PASS" : "FAIL");
        std::fflush(stdout);
    }
    return pass ? 0 : 1;
}
