// Typical files converted as whole processes, against the floor of the same job and against
// lib3ds's bare load of the same file.
//
//   typical_bench --cli TRIVERT_CLI --floor JOB_FLOOR [--lib3ds LIB3DS_LOAD] [--testdata DIR]
//                 [--work DIR] [--runs N] [--no-generated]
//
// The generated scenes and the outputs go to a folder of this run's own inside DIR (default
// the system's temporary folder), removed at the end.
//
// The files are every .3ds file under DIR (the real test scenes) that trivert-cli converts,
// and generated scenes of 10 kB to 20 MB. Each file is converted by a process of its own with
// both writers and every switch on (`trivert-cli --wrap all --uvmap all --include F.h --zeb
// F.zeb F.3ds`); its floor (job_floor) reads the same file and writes files of exactly the
// two outputs' sizes to the same names; lib3ds_load loads it with lib3ds. The three run in
// turn, file by file, in an order that changes from round to round, after one round that is
// not counted, so that every run replaces outputs of the same size left by the one before.
// Files below 1 MB run three times a round: they take milliseconds, where noise weighs most.
// Prints the median elapsed time of each, per file and in sum, and the targets with PASS or
// FAIL: the conversions' sum at most 1.3 x the floors' sum, no file over 1.6 x its floor,
// apollo.3ds at most 1.3 x its floor and faster than lib3ds's load of it.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/SceneGenerator.h"
#include "bench/WholeProcess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double SUM_TARGET = 1.3;
constexpr double FILE_TARGET = 1.6;
constexpr double APOLLO_TARGET = 1.3;

struct Options {
    std::string cli;
    std::string floor;
    std::string lib3ds;
    std::string testdata = "../shared/testdata";
    std::string work;  // this run's own folder, made inside the one given
    int runs = 9;
    bool generated = true;
};

// The three commands timed on each file.
enum Command { CONVERSION, FLOOR, LIB3DS, COMMAND_COUNT };

struct Subject {
    std::string name;  // as printed
    std::string input;
    std::string include = {};  // outputs, in the work folder
    std::string zeb = {};
    std::uintmax_t inputBytes = 0;
    std::uintmax_t includeBytes = 0;
    std::uintmax_t zebBytes = 0;
    bool lib3dsLoads = false;
    std::array<std::vector<double>, COMMAND_COUNT> seconds = {};
};

using trivert::bench::TimeProcess;

std::vector<std::string> CommandLine(const Options& o, const Subject& s, Command command) {
    switch (command) {
        case CONVERSION:
            return {o.cli, "--wrap", "all", "--uvmap", "all", "--include", s.include, "--zeb", s.zeb, s.input};
        case FLOOR:
            return {o.floor, s.input, s.include, std::to_string(s.includeBytes), s.zeb, std::to_string(s.zebBytes)};
        default: return {o.lib3ds, s.input};
    }
}

bool HasStudioExtension(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension == ".3ds";
}

// Generated scenes from about 10 kB to about 20 MB: objects x vertices x faces.
std::vector<trivert::bench::SceneShape> GeneratedShapes() {
    const int shapes[][3] = {{2, 160, 300}, {6, 700, 1380}, {20, 2000, 3960}, {40, 5000, 9900}, {48, 13000, 25800}};
    std::vector<trivert::bench::SceneShape> result;
    for (const auto& s : shapes) {
        trivert::bench::SceneShape shape;
        shape.objects = s[0];
        shape.vertices = s[1];
        shape.faces = s[2];
        result.push_back(shape);
    }
    return result;
}

// The real scenes under the test data folder and the generated ones, in that order.
std::vector<Subject> CollectSubjects(const Options& o) {
    std::vector<Subject> subjects;
    std::vector<fs::path> real;
    std::error_code error;
    for (fs::recursive_directory_iterator it(o.testdata, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file() && HasStudioExtension(it->path())) real.push_back(it->path());
    }
    std::sort(real.begin(), real.end());
    for (const fs::path& path : real) subjects.push_back({fs::relative(path, o.testdata).string(), path.string()});
    if (!o.generated) return subjects;
    for (const trivert::bench::SceneShape& shape : GeneratedShapes()) {
        const std::string name = "generated-" + std::to_string(shape.objects) + "x" + std::to_string(shape.vertices) +
                                 "x" + std::to_string(shape.faces) + ".3ds";
        const std::string path = (fs::path(o.work) / name).string();
        std::string message;
        if (!trivert::bench::GenerateScene(shape, path, message)) {
            std::fprintf(stderr, "typical_bench: %s\n", message.c_str());
            continue;
        }
        subjects.push_back({name, path});
    }
    return subjects;
}

// Converts each subject once: those trivert-cli converts (both files written) stay, with
// their output sizes; whether lib3ds loads them is noted.
std::vector<Subject> ConvertibleSubjects(const Options& o, std::vector<Subject> subjects) {
    std::vector<Subject> kept;
    for (std::size_t k = 0; k < subjects.size(); ++k) {
        Subject& s = subjects[k];
        s.include = (fs::path(o.work) / ("out" + std::to_string(k) + ".h")).string();
        s.zeb = (fs::path(o.work) / ("out" + std::to_string(k) + ".zeb")).string();
        fs::remove(s.include);
        fs::remove(s.zeb);
        if (TimeProcess(CommandLine(o, s, CONVERSION)) < 0 || !fs::exists(s.include) || !fs::exists(s.zeb)) continue;
        s.inputBytes = fs::file_size(s.input);
        s.includeBytes = fs::file_size(s.include);
        s.zebBytes = fs::file_size(s.zeb);
        s.lib3dsLoads = !o.lib3ds.empty() && TimeProcess(CommandLine(o, s, LIB3DS)) >= 0;
        kept.push_back(s);
    }
    return kept;
}

// Files below this size take a few milliseconds, where the machine's noise weighs most:
// they get SMALL_REPEATS runs per round.
constexpr std::uintmax_t SMALL_INPUT_BYTES = 1000000;
constexpr int SMALL_REPEATS = 3;

// One round: every subject, its three commands in an order that turns with `round` (and
// with each repeat of a small file).
bool RunRound(const Options& o, std::vector<Subject>& subjects, int round, bool counted) {
    for (std::size_t k = 0; k < subjects.size(); ++k) {
        Subject& s = subjects[k];
        const int repeats = s.inputBytes < SMALL_INPUT_BYTES ? SMALL_REPEATS : 1;
        for (int step = 0; step < COMMAND_COUNT * repeats; ++step) {
            const auto command =
                static_cast<Command>((step + step / COMMAND_COUNT + round + static_cast<int>(k)) % COMMAND_COUNT);
            if (command == LIB3DS && !s.lib3dsLoads) continue;
            const double seconds = TimeProcess(CommandLine(o, s, command));
            if (seconds < 0) {
                std::fprintf(stderr, "typical_bench: a run on %s failed\n", s.name.c_str());
                return false;
            }
            if (counted) s.seconds[command].push_back(seconds);
        }
    }
    return true;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

struct Verdict {
    double conversions = 0, floors = 0, lib3ds = 0;  // sums of medians
    double worstRatio = 0;
    std::string worst;
    const Subject* apollo = nullptr;
};

Verdict PrintTable(const std::vector<Subject>& subjects) {
    Verdict v;
    std::printf("%-44s %9s %9s %10s %10s %10s %7s %7s\n", "file", "input kB", "output kB", "trivert ms", "floor ms",
                "lib3ds ms", "/floor", "/lib3ds");
    for (const Subject& s : subjects) {
        const double ours = Median(s.seconds[CONVERSION]), floor = Median(s.seconds[FLOOR]);
        const double peer = Median(s.seconds[LIB3DS]);
        const double ratio = ours / floor;
        char peerText[32] = "-", peerRatio[32] = "-";
        if (s.lib3dsLoads) {
            std::snprintf(peerText, sizeof peerText, "%.2f", peer * 1e3);
            std::snprintf(peerRatio, sizeof peerRatio, "%.2f", ours / peer);
            v.lib3ds += peer;
        }
        std::printf("%-44s %9.1f %9.1f %10.2f %10.2f %10s %7.2f %7s\n", s.name.c_str(), s.inputBytes / 1e3,
                    (s.includeBytes + s.zebBytes) / 1e3, ours * 1e3, floor * 1e3, peerText, ratio, peerRatio);
        v.conversions += ours;
        v.floors += floor;
        if (ratio > v.worstRatio) v.worstRatio = ratio, v.worst = s.name;
        if (fs::path(s.name).filename() == "apollo.3ds") v.apollo = &s;
    }
    std::printf("%-44s %9s %9s %10.2f %10.2f %10.2f %7.2f\n", "sum of medians", "", "", v.conversions * 1e3,
                v.floors * 1e3, v.lib3ds * 1e3, v.conversions / v.floors);
    return v;
}

void PrintTarget(const char* text, double value, const char* limit, bool pass) {
    std::printf("  %-58s %7.2f %8s  %s\n", text, value, limit, pass ? "PASS" : "FAIL");
}

// The targets; returns whether all hold.
bool PrintTargets(const Verdict& v) {
    std::printf("\nTargets (medians of elapsed times):\n");
    bool pass = v.conversions <= SUM_TARGET * v.floors;
    PrintTarget("sum of conversions / sum of floors", v.conversions / v.floors, "<= 1.3", pass);
    const std::string worst = "worst file / its floor (" + v.worst + ")";
    PrintTarget(worst.c_str(), v.worstRatio, "<= 1.6", v.worstRatio <= FILE_TARGET);
    pass = pass && v.worstRatio <= FILE_TARGET;
    if (v.apollo == nullptr) {
        std::printf("  celestia/apollo.3ds not found: its targets are not measured\n");
        return false;
    }
    const Subject& a = *v.apollo;
    const double floorRatio = Median(a.seconds[CONVERSION]) / Median(a.seconds[FLOOR]);
    PrintTarget("apollo.3ds: conversion / floor", floorRatio, "<= 1.3", floorRatio <= APOLLO_TARGET);
    pass = pass && floorRatio <= APOLLO_TARGET;
    if (!a.lib3dsLoads) {
        // Without lib3ds (Debian's lib3ds-dev) the bench still judges the other targets.
        std::printf("  %-58s %7s %8s  %s\n", "apollo.3ds: conversion / lib3ds load", "-", "< 1", "NOT MEASURED");
        return pass;
    }
    const double peerRatio = Median(a.seconds[CONVERSION]) / Median(a.seconds[LIB3DS]);
    PrintTarget("apollo.3ds: conversion / lib3ds load", peerRatio, "< 1", peerRatio < 1.0);
    return pass && peerRatio < 1.0;
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        const bool hasValue = k + 1 < argc;
        if (arg == "--no-generated") {
            o.generated = false;
        } else if (arg == "--cli" && hasValue) {
            o.cli = argv[++k];
        } else if (arg == "--floor" && hasValue) {
            o.floor = argv[++k];
        } else if (arg == "--lib3ds" && hasValue) {
            o.lib3ds = argv[++k];
        } else if (arg == "--testdata" && hasValue) {
            o.testdata = argv[++k];
        } else if (arg == "--work" && hasValue) {
            o.work = argv[++k];
        } else if (arg == "--runs" && hasValue) {
            o.runs = std::max(1, std::atoi(argv[++k]));
        } else {
            return false;
        }
    }
    return !o.cli.empty() && !o.floor.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s --cli TRIVERT_CLI --floor JOB_FLOOR [--lib3ds LIB3DS_LOAD] [--testdata DIR] "
                     "[--work DIR] [--runs N] [--no-generated]\n",
                     argv[0]);
        return 2;
    }
    const Clock::time_point start = Clock::now();
    std::error_code error;
    o.work = ((o.work.empty() ? fs::temp_directory_path() : fs::path(o.work)) /
              ("trivert-typical-" + std::to_string(::getpid())))
                 .string();
    if (!fs::create_directories(o.work, error)) {
        std::fprintf(stderr, "typical_bench: cannot make %s\n", o.work.c_str());
        return 1;
    }
    std::vector<Subject> subjects = ConvertibleSubjects(o, CollectSubjects(o));
    if (subjects.empty()) {
        std::fprintf(stderr, "typical_bench: no file under %s converts\n", o.testdata.c_str());
        return 1;
    }
    if (o.lib3ds.empty()) {
        std::printf("lib3ds_load is not built (Debian's lib3ds-dev is missing): the lib3ds column stays empty\n");
    }
    std::printf(
        "Typical files: %zu, each converted by trivert-cli with both writers and every switch on, "
        "its floor and lib3ds's load, in turn; medians of %d rounds after one more (%d runs a round for "
        "files below 1 MB)\n\n",
        subjects.size(), o.runs, SMALL_REPEATS);
    std::fflush(stdout);
    for (int round = 0; round <= o.runs; ++round) {
        if (!RunRound(o, subjects, round, round > 0)) return 1;
    }
    const bool pass = PrintTargets(PrintTable(subjects));
    std::printf("\nTypical files elapsed: %.0f s\n", std::chrono::duration<double>(Clock::now() - start).count());
    fs::remove_all(o.work, error);
    return pass ? 0 : 1;
}
