// Conversion speed and memory on a large generated scene, against other 3DS readers.
//
//   trivert_bench [--objects N] [--vertices N] [--faces N] [--textured SHARE] [--runs N]
//                 [--file PATH] [--keep] [--no-peers]
//
// Generates one .3ds file, then measures every step on that same file, each run of each step
// in its own child process (fork), so that the peak resident memory that wait4 reports
// belongs to that step alone. The runs of the steps are interleaved, so that load from other
// processes on the machine spreads over all of them. Prints the median, the fastest and the
// slowest run of each step, the peak memory, and the ratios against the peers.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/SceneGenerator.h"
#include "export/FloatFormat.h"
#include "export/Writers.h"
#include "geometry/Geometry.h"
#include "import3ds/Load3ds.h"
#include "scene/SceneStore.h"

#ifdef TRIVERT_HAVE_LIB3DS
#include <lib3ds/file.h>
#endif
#ifdef TRIVERT_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

namespace {

using trivert::SceneStore;
using Clock = std::chrono::steady_clock;

struct Options {
    trivert::bench::SceneShape shape;
    int runs = 5;
    std::string file;
    bool keep = false;
    bool peers = true;
};

std::string g_scenePath;
std::string g_outputBase;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double ProcessCpuSeconds() {
    struct timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Elapsed time and the processor time (user + system) the process used meanwhile. On a
// machine shared with other work the processor time is the steadier figure.
struct Timing {
    double wall = 0.0;
    double cpu = 0.0;
};

class Timer {
public:
    Timer() : wall_(Clock::now()), cpu_(ProcessCpuSeconds()) {}
    Timing Stop() const { return {Seconds(wall_, Clock::now()), ProcessCpuSeconds() - cpu_}; }

private:
    Clock::time_point wall_;
    double cpu_;
};

// The store is large (fixed tables); it lives on the heap.
std::unique_ptr<SceneStore> LoadScene() {
    auto store = std::make_unique<SceneStore>();
    if (!trivert::Load3dsFile(*store, g_scenePath).Ok() || store->ObjectCount == 0) {
        std::fprintf(stderr, "trivert_bench: the scene did not load\n");
        std::_Exit(3);
    }
    return store;
}

// The switches of a user who exports everything with texture coordinates and split seams.
void SetAllSwitches(SceneStore& store) {
    for (int i = 0; i < store.ObjectCount; ++i) {
        store.Rows[i].Add = 1;
        store.Rows[i].UVMap = 1;
        store.Rows[i].Wrap = 1;
    }
}


void RemoveOutputs() {
    ::unlink((g_outputBase + ".h").c_str());
    ::unlink((g_outputBase + ".zeb").c_str());
}

// Throws the bytes away, counting them.
class DiscardSink : public trivert::ByteSink {
public:
    bool Write(const char*, std::size_t size) override {
        bytes += size;
        return true;
    }
    std::size_t bytes = 0;
};

// Calls `format(float)` for every float of the arrays the C include file holds, in the
// writer's order, with the switches set by SetAllSwitches.
template <typename Format>
std::size_t ForEachWrittenFloat(const SceneStore& store, Format&& format) {
    std::size_t count = 0;
    for (int i = 0; i < store.ObjectCount; ++i) {
        const trivert::MeshObject& o = store.Objects[i];
        for (int j = 0; j < o.NumVertex; ++j) {
            format(o.Vertex[j].x), format(o.Vertex[j].z), format(o.Vertex[j].y);
        }
        for (int j = 0; j < o.NumVertex; ++j) {
            format(o.Normals[j].x), format(o.Normals[j].z), format(o.Normals[j].y);
        }
        for (int j = 0; j < o.NumVertex; ++j) format(o.UV[j].u), format(o.UV[j].v);
        count += static_cast<std::size_t>(o.NumVertex) * 8;
    }
    return count;
}

std::size_t g_floatCount = 0;

// Formats the written floats with `format(char* buffer, float)`, which returns the length,
// into a 1 MiB buffer that is reused (the text is thrown away). Returns the time taken.
template <typename Format>
Timing TimeFormatting(Format&& format) {
    auto store = LoadScene();
    SetAllSwitches(*store);
    trivert::SplitWrapSeams(*store);
    std::vector<char> buffer(1 << 20);
    std::size_t used = 0;
    std::size_t total = 0;
    const Timer timer;
    ForEachWrittenFloat(*store, [&](float value) {
        if (used > buffer.size() - 64) {
            total += used;
            used = 0;
        }
        used += static_cast<std::size_t>(format(buffer.data() + used, value));
    });
    const Timing seconds = timer.Stop();
    total += used;
    if (total == 0) std::puts("");  // keeps the work observable
    return seconds;
}

struct Step {
    Step(const char* n, std::function<Timing()> r) : name(n), run(std::move(r)) {}
    const char* name;
    std::function<Timing()> run;  // returns the time of the measured part
    std::vector<double> seconds;  // processor time of each run
    std::vector<double> wall;     // elapsed time of each run
    long peakKiB = 0;
    bool failed = false;
};

// Runs `step` in a child process; records its time and its peak resident memory.
void RunInChild(Step& step) {
    int fds[2];
    if (::pipe(fds) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) {
        ::close(fds[0]);
        const Timing timing = step.run();
        [[maybe_unused]] ssize_t n = ::write(fds[1], &timing, sizeof timing);
        ::close(fds[1]);
        std::fflush(stdout);
        std::_Exit(0);
    }
    ::close(fds[1]);
    Timing timing;
    const ssize_t got = ::read(fds[0], &timing, sizeof timing);
    ::close(fds[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    if (got != sizeof timing || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        step.failed = true;
        return;
    }
    step.seconds.push_back(timing.cpu);
    step.wall.push_back(timing.wall);
    step.peakKiB = std::max(step.peakKiB, static_cast<long>(usage.ru_maxrss));
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (arg == "--keep") {
            options.keep = true;
        } else if (arg == "--no-peers") {
            options.peers = false;
        } else if ((arg == "--objects") && (v = value())) {
            options.shape.objects = std::atoi(v);
        } else if ((arg == "--vertices") && (v = value())) {
            options.shape.vertices = std::atoi(v);
        } else if ((arg == "--faces") && (v = value())) {
            options.shape.faces = std::atoi(v);
        } else if ((arg == "--textured") && (v = value())) {
            options.shape.texturedShare = std::atof(v);
        } else if ((arg == "--runs") && (v = value())) {
            options.runs = std::max(1, std::atoi(v));
        } else if ((arg == "--file") && (v = value())) {
            options.file = v;
        } else {
            return false;
        }
    }
    return options.shape.objects >= 1 && options.shape.objects <= trivert::MAX_OBJECTS;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--objects N (1..100)] [--vertices N] [--faces N] [--textured SHARE] [--runs N]\n"
                     "          [--file PATH] [--keep] [--no-peers]\n",
                     argv[0]);
        return 2;
    }
    const std::string tag = "/tmp/trivert-bench-" + std::to_string(::getpid());
    g_scenePath = options.file.empty() ? tag + ".3ds" : options.file;
    g_outputBase = tag + "-out";

    const auto& shape = options.shape;
    std::printf("Scene: %d objects x %d vertices x %d faces, %.0f%% textured\n", shape.objects, shape.vertices, shape.faces,
                100.0 * shape.texturedShare);
    std::string error;
    const auto generateStart = Clock::now();
    if (!trivert::bench::GenerateScene(shape, g_scenePath, error)) {
        std::fprintf(stderr, "trivert_bench: %s\n", error.c_str());
        return 1;
    }
    std::printf("Generated %s: %.1f MB in %.1f s\n", g_scenePath.c_str(), trivert::bench::SceneFileSize(shape) / 1e6,
                Seconds(generateStart, Clock::now()));

    // The number of floats the C include file holds for this scene (arrays only).
    {
        int fds[2];
        if (::pipe(fds) != 0) return 2;
        const pid_t pid = ::fork();
        if (pid == 0) {
            auto store = LoadScene();
            SetAllSwitches(*store);
            trivert::SplitWrapSeams(*store);
            std::size_t count = ForEachWrittenFloat(*store, [](float) {});
            [[maybe_unused]] ssize_t n = ::write(fds[1], &count, sizeof count);
            std::_Exit(0);
        }
        ::close(fds[1]);
        if (::read(fds[0], &g_floatCount, sizeof g_floatCount) != sizeof g_floatCount) g_floatCount = 0;
        ::close(fds[0]);
        ::waitpid(pid, nullptr, 0);
    }
    std::printf("Floats in the C include file's arrays (all switches on): %zu\n", g_floatCount);
    std::printf("Runs per step: %d, each in its own process; times in seconds (processor time of the process, user + system, and elapsed time); peak = max resident set\n\n", options.runs);

    std::vector<Step> steps;
    steps.emplace_back("empty child (baseline)", [] { return Timing{}; });
    steps.emplace_back("trivert load + geometry", [] {
                         auto store = std::make_unique<SceneStore>();
                         const Timer timer;
                         (void)trivert::Load3dsFile(*store, g_scenePath);
                         const Timing s = timer.Stop();
                         if (store->ObjectCount == 0) std::_Exit(3);
                         return s;
                     });
    steps.emplace_back("trivert seam split", [] {
                         auto store = LoadScene();
                         SetAllSwitches(*store);
                         const Timer timer;
                         trivert::SplitWrapSeams(*store);
                         return timer.Stop();
                     });
    steps.emplace_back("trivert binary writer", [] {
                         auto store = LoadScene();
                         SetAllSwitches(*store);
                         trivert::SplitWrapSeams(*store);
                         const Timer timer;
                         (void)trivert::WriteBinaryFile(*store, g_outputBase + ".zeb");
                         const Timing s = timer.Stop();
                         RemoveOutputs();
                         return s;
                     });
    steps.emplace_back("trivert C include writer", [] {
                         auto store = LoadScene();
                         SetAllSwitches(*store);
                         trivert::SplitWrapSeams(*store);
                         const Timer timer;
                         (void)trivert::WriteIncludeFile(*store, g_outputBase + ".h");
                         const Timing s = timer.Stop();
                         RemoveOutputs();
                         return s;
                     });
    steps.emplace_back("trivert C include, no file", [] {
                         auto store = LoadScene();
                         SetAllSwitches(*store);
                         trivert::SplitWrapSeams(*store);
                         DiscardSink sink;
                         const Timer timer;
                         trivert::RenderIncludeFile(*store, sink);
                         return timer.Stop();
                     });
    steps.emplace_back("trivert whole conversion", [] {
                         const Timer timer;
                         auto store = std::make_unique<SceneStore>();
                         (void)trivert::Load3dsFile(*store, g_scenePath);
                         SetAllSwitches(*store);
                         (void)trivert::WriteIncludeFile(*store, g_outputBase + ".h");  // splits the seams first
                         (void)trivert::WriteBinaryFile(*store, g_outputBase + ".zeb");
                         const Timing s = timer.Stop();
                         RemoveOutputs();
                         return s;
                     });
    steps.emplace_back("FormatFixed6, same floats", [] {
                         return TimeFormatting([](char* out, float v) { return trivert::FormatFixed6(out, v) - out; });
                     });
    steps.emplace_back("std::to_chars, same floats", [] {
                         return TimeFormatting([](char* out, float v) {
                             return std::to_chars(out, out + 64, static_cast<double>(v), std::chars_format::fixed, 6).ptr - out;
                         });
                     });
    steps.emplace_back("snprintf(\"%f\"), same floats", [] {
                         return TimeFormatting([](char* out, float v) { return std::snprintf(out, 64, "%f", static_cast<double>(v)); });
                     });
#ifdef TRIVERT_HAVE_LIB3DS
    if (options.peers) {
        steps.emplace_back("lib3ds 1.3 load", [] {
                             const Timer timer;
                             Lib3dsFile* file = lib3ds_file_load(g_scenePath.c_str());
                             const Timing s = timer.Stop();
                             if (file == nullptr) std::_Exit(3);
                             return s;  // freeing is left to process exit, not timed
                         });
    }
#else
    std::printf("lib3ds not found at build time: its load is not measured\n");
#endif
#ifdef TRIVERT_HAVE_ASSIMP
    if (options.peers) {
        steps.emplace_back("assimp import", [] {
                             Assimp::Importer importer;
                             const Timer timer;
                             const aiScene* scene = importer.ReadFile(g_scenePath, 0);
                             const Timing s = timer.Stop();
                             if (scene == nullptr) std::_Exit(3);
                             return s;
                         });
    }
#else
    std::printf("assimp not found at build time: its import is not measured\n");
#endif

    for (int run = 0; run < options.runs; ++run) {
        for (Step& step : steps) {
            if (!step.failed) RunInChild(step);
        }
        std::fprintf(stderr, "run %d of %d done\n", run + 1, options.runs);
    }

    std::printf("%-30s %9s %9s %9s %10s %9s\n", "step", "cpu med", "cpu min", "cpu max", "wall med", "peak MiB");
    for (const Step& step : steps) {
        if (step.failed) {
            std::printf("%-30s failed\n", step.name);
            continue;
        }
        const auto [lo, hi] = std::minmax_element(step.seconds.begin(), step.seconds.end());
        std::printf("%-30s %9.3f %9.3f %9.3f %10.3f %9.1f\n", step.name, Median(step.seconds), *lo, *hi, Median(step.wall),
                    step.peakKiB / 1024.0);
    }

    auto find = [&](const char* name) -> const Step* {
        for (const Step& s : steps)
            if (std::strcmp(s.name, name) == 0 && !s.failed && !s.seconds.empty()) return &s;
        return nullptr;
    };
    const Step* load = find("trivert load + geometry");
    const Step* conversion = find("trivert whole conversion");
    const Step* include = find("trivert C include writer");
    const Step* includeNoFile = find("trivert C include, no file");
    const Step* printfBaseline = find("snprintf(\"%f\"), same floats");
    const Step* lib3ds = find("lib3ds 1.3 load");
    const Step* assimp = find("assimp import");

    std::printf("\nRatios of medians, peer time / our time (processor time, elapsed time; target):\n");
    auto ratio = [&](const char* text, const Step* peer, const Step* ours, const char* target) {
        if (peer == nullptr || ours == nullptr) {
            std::printf("  %-48s not measured\n", text);
            return;
        }
        std::printf("  %-48s %7.1fx %7.1fx  %s\n", text, Median(peer->seconds) / Median(ours->seconds),
                    Median(peer->wall) / Median(ours->wall), target);
    };
    ratio("lib3ds load / trivert load + geometry", lib3ds, load, ">= 10x");
    ratio("assimp import / trivert load + geometry", assimp, load, ">= 40x");
    ratio("lib3ds load / trivert whole conversion", lib3ds, conversion, "> 1x");
    ratio("snprintf baseline / trivert C include writer", printfBaseline, include, ">= 10x");
    ratio("snprintf baseline / C include writer, no file", printfBaseline, includeNoFile, "(no target)");
    if (conversion != nullptr && lib3ds != nullptr) {
        std::printf("  %-48s %7.2f            <= 0.5\n", "peak memory: conversion / lib3ds load",
                    static_cast<double>(conversion->peakKiB) / static_cast<double>(lib3ds->peakKiB));
    }
    if (conversion != nullptr && assimp != nullptr) {
        std::printf("  %-48s %7.2f\n", "peak memory: conversion / assimp import",
                    static_cast<double>(conversion->peakKiB) / static_cast<double>(assimp->peakKiB));
    }

    if (!options.keep && options.file.empty()) ::unlink(g_scenePath.c_str());
    RemoveOutputs();
    for (const Step& step : steps)
        if (step.failed) return 1;
    return 0;
}
