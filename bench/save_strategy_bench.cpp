// Where overlapping formatting with writing starts to pay: generated scenes whose outputs
// range from a quarter of a megabyte to about 220 MB, each loaded and saved (include file and binary
// file, every switch on) by a process of its own in each of the three ways a save can write
// a file, in turn, over several rounds.
//
//   save_strategy_bench [--dir DIR] [--rounds N]
//
// Prints per scene the median elapsed time of each way and its ratio to the one-thread way,
// then for each of the two ways with other threads the smallest output from which it is
// faster than one thread in the median and stays so for every larger scene: the break-even
// the file writers' size threshold should follow on this machine. Whole processes, because
// what decides it (a thread's start, fresh pages, the system's copy into the file) is paid
// once per process.
//
// The child run: save_strategy_bench --child WAY INPUT INCLUDE ZEB
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/SceneGenerator.h"
#include "bench/WholeProcess.h"
#include "export/WritersInternal.h"
#include "load/LoadScene.h"
#include "save/Save.h"
#include "scene/StoreQueries.h"

namespace {

namespace fs = std::filesystem;
using trivert::SaveStrategy;

struct Way {
    const char* name;
    SaveStrategy strategy;
};
constexpr Way WAYS[] = {
    {"one", SaveStrategy::OneThread}, {"beside", SaveStrategy::BesideWriter}, {"threaded", SaveStrategy::Threaded}};
constexpr int WAY_COUNT = 3;

// Loads INPUT, turns every switch on and writes both files the way named.
int Child(const std::string& way, const std::string& input, const std::string& include, const std::string& zeb) {
    const auto found = std::find_if(std::begin(WAYS), std::end(WAYS), [&](const Way& w) { return way == w.name; });
    if (found == std::end(WAYS)) return 2;
    auto store = std::make_unique<trivert::SceneStore>();
    if (!trivert::LoadSceneFile(*store, input).Ok()) return 1;
    for (int i = 0; i < trivert::LiveObjectCount(*store); ++i) {
        store->Rows[i].UVMap = 1;
        store->Rows[i].Wrap = 1;
    }
    trivert::SplitWrapSeams(*store);
    const bool saved = trivert::WriteIncludeFileWith(*store, include, found->strategy).Ok() &&
                       trivert::WriteBinaryFileWith(*store, zeb, found->strategy).Ok();
    // As trivert-cli does, the process ends without giving the scene back piece by piece.
    static_cast<void>(store.release());
    return saved ? 0 : 1;
}

struct Scene {
    std::string input;
    std::uintmax_t outputBytes = 0;
    std::vector<double> seconds[WAY_COUNT];
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// This program (run again as the child) and the two outputs every run replaces.
struct Run {
    std::string self, include, zeb;
    double Time(const char* way, const std::string& input) const {
        return trivert::bench::TimeProcess({self, "--child", way, input, include, zeb});
    }
};

// Cylinders from about 0.25 MB to about 220 MB of output in all, each saved once to learn its
// output's size.
bool MakeScenes(const Run& run, const std::string& dir, std::vector<Scene>& scenes) {
    const int shapes[][2] = {{8, 150},  {8, 300},   {8, 600},   {8, 1200},   {8, 2400},  {8, 4800},
                             {8, 9600}, {8, 19200}, {8, 38400}, {16, 38400}, {32, 38400}};  // objects x vertices
    for (const auto& [objects, vertices] : shapes) {
        trivert::bench::SceneShape shape;
        shape.objects = objects;
        shape.vertices = vertices;
        shape.faces = std::min(2 * vertices, 65535);
        Scene scene;
        scene.input =
            (fs::path(dir) / ("scene-" + std::to_string(objects) + "x" + std::to_string(vertices) + ".3ds")).string();
        std::string message;
        if (!trivert::bench::GenerateScene(shape, scene.input, message)) {
            std::fprintf(stderr, "save_strategy_bench: %s\n", message.c_str());
            return false;
        }
        if (run.Time("one", scene.input) < 0) {
            std::fprintf(stderr, "save_strategy_bench: %s could not be saved\n", scene.input.c_str());
            return false;
        }
        scene.outputBytes = fs::file_size(run.include) + fs::file_size(run.zeb);
        scenes.push_back(std::move(scene));
    }
    return true;
}

// One round not counted, then `rounds` rounds, the ways in an order that turns with each
// scene and round.
bool TimeRounds(const Run& run, int rounds, std::vector<Scene>& scenes) {
    for (int round = -1; round < rounds; ++round) {
        for (std::size_t s = 0; s < scenes.size(); ++s) {
            for (int step = 0; step < WAY_COUNT; ++step) {
                const int w = (step + round + 1 + static_cast<int>(s)) % WAY_COUNT;
                const double t = run.Time(WAYS[w].name, scenes[s].input);
                if (t < 0) {
                    std::fprintf(stderr, "save_strategy_bench: a run failed\n");
                    return false;
                }
                if (round >= 0) scenes[s].seconds[w].push_back(t);
            }
        }
    }
    return true;
}

// The smallest output from which way `w` is faster than one thread in the median, and stays
// so for every larger scene; below 0 when it never is.
double BreakEven(const std::vector<Scene>& scenes, int w) {
    double from = -1.0;
    for (const Scene& scene : scenes) {
        if (Median(scene.seconds[w]) >= Median(scene.seconds[0])) {
            from = -1.0;
        } else if (from < 0) {
            from = static_cast<double>(scene.outputBytes) / 1e6;
        }
    }
    return from;
}

void PrintTable(const std::vector<Scene>& scenes, int rounds) {
    std::printf(
        "Save strategies: each scene loaded and saved (.h and .zeb, every switch on) by a process of its\n"
        "own, writing on one thread, beside one writer thread, or with threaded formatting; medians of %d "
        "rounds\n\n",
        rounds);
    std::printf("%10s %10s %10s %12s %12s %14s\n", "output MB", "one ms", "beside ms", "threaded ms", "beside/one",
                "threaded/one");
    for (const Scene& scene : scenes) {
        const double one = Median(scene.seconds[0]), beside = Median(scene.seconds[1]);
        const double threaded = Median(scene.seconds[2]);
        std::printf("%10.2f %10.2f %10.2f %12.2f %12.2f %14.2f\n", static_cast<double>(scene.outputBytes) / 1e6,
                    one * 1e3, beside * 1e3, threaded * 1e3, beside / one, threaded / one);
    }
    std::printf("\n");
    for (int w = 1; w < WAY_COUNT; ++w) {
        const double from = BreakEven(scenes, w);
        if (from < 0) {
            std::printf("break-even (%s): not faster than one thread from any size measured on\n", WAYS[w].name);
        } else {
            std::printf("break-even (%s): faster than one thread from %.2f MB of output on\n", WAYS[w].name, from);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--child") return Child(argv[2], argv[3], argv[4], argv[5]);
    std::string dir = (fs::temp_directory_path() / "trivert-save-strategy").string();
    int rounds = 9;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--dir" && k + 1 < argc) {
            dir = argv[++k];
        } else if (arg == "--rounds" && k + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++k]));
        } else {
            std::fprintf(stderr, "usage: %s [--dir DIR] [--rounds N]\n", argv[0]);
            return 2;
        }
    }
    std::error_code error;
    fs::create_directories(dir, error);
    const Run run{fs::canonical("/proc/self/exe", error).string(), (fs::path(dir) / "out.h").string(),
                  (fs::path(dir) / "out.zeb").string()};
    std::vector<Scene> scenes;
    if (!MakeScenes(run, dir, scenes) || !TimeRounds(run, rounds, scenes)) return 1;
    PrintTable(scenes, rounds);
    fs::remove_all(dir, error);
    return 0;
}
