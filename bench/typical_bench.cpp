// Typical files converted as whole processes, against the floor of the same job and against
// lib3ds's bare load of the same file.
//
//   typical_bench --cli TRIVERT_CLI --floor JOB_FLOOR [--lib3ds LIB3DS_LOAD] [--testdata DIR]
//                 [--work DIR] [--runs N] [--passes N] [--no-generated]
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
// The whole measurement is made --passes times (default 1), one after the other; each pass
// has its own medians and its own verdict. Prints the median elapsed time of each, per file
// and in sum (the median of the passes' medians), the spread of each file's ratio to its
// floor over the passes, and the targets with each pass's figure: the conversions' sum at
// most 1.3 x the floors' sum, no file over 1.6 x its floor, apollo.3ds at most 1.3 x its
// floor and faster than lib3ds's load of it. A target passes when it holds in every pass.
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
    int passes = 1;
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
    // Per pass, the counted elapsed times of each command.
    std::vector<std::array<std::vector<double>, COMMAND_COUNT>> seconds = {};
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
bool RunRound(const Options& o, std::vector<Subject>& subjects, int round, int pass, bool counted) {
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
            if (counted) s.seconds[static_cast<std::size_t>(pass)][command].push_back(seconds);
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

// One pass's figures: the medians of its rounds.
struct Verdict {
    double conversions = 0, floors = 0, lib3ds = 0;  // sums of medians
    double worstRatio = 0;
    std::string worst;
    double apolloFloor = 0, apolloPeer = 0;  // apollo's ratios; 0 when not measured
};

double Ratio(const Subject& s, std::size_t pass, Command over) {
    return Median(s.seconds[pass][CONVERSION]) / Median(s.seconds[pass][over]);
}

bool IsApollo(const Subject& s) {
    return fs::path(s.name).filename() == "apollo.3ds";
}

Verdict Judge(const std::vector<Subject>& subjects, std::size_t pass) {
    Verdict v;
    for (const Subject& s : subjects) {
        v.conversions += Median(s.seconds[pass][CONVERSION]);
        v.floors += Median(s.seconds[pass][FLOOR]);
        if (s.lib3dsLoads) v.lib3ds += Median(s.seconds[pass][LIB3DS]);
        const double ratio = Ratio(s, pass, FLOOR);
        if (ratio > v.worstRatio) v.worstRatio = ratio, v.worst = s.name;
        if (IsApollo(s)) {
            v.apolloFloor = ratio;
            if (s.lib3dsLoads) v.apolloPeer = Ratio(s, pass, LIB3DS);
        }
    }
    return v;
}

// The median over the passes of `figure` of each pass.
template <typename Figure>
double OverPasses(std::size_t passes, Figure figure) {
    std::vector<double> values;
    for (std::size_t p = 0; p < passes; ++p) values.push_back(figure(p));
    return Median(values);
}

void PrintTable(const std::vector<Subject>& subjects, std::size_t passes) {
    std::printf("%-44s %9s %9s %10s %10s %10s %7s %11s %7s\n", "file", "input kB", "output kB", "trivert ms",
                "floor ms", "lib3ds ms", "/floor", "spread", "/lib3ds");
    double conversions = 0, floors = 0, peers = 0;
    for (const Subject& s : subjects) {
        const auto median = [&](Command c) {
            return OverPasses(passes, [&](std::size_t p) { return Median(s.seconds[p][c]); });
        };
        const double ours = median(CONVERSION), floor = median(FLOOR), peer = median(LIB3DS);
        double low = 1e9, high = 0;
        for (std::size_t p = 0; p < passes; ++p) {
            low = std::min(low, Ratio(s, p, FLOOR));
            high = std::max(high, Ratio(s, p, FLOOR));
        }
        char peerText[32] = "-", peerRatio[32] = "-", spread[32];
        if (s.lib3dsLoads) {
            std::snprintf(peerText, sizeof peerText, "%.2f", peer * 1e3);
            std::snprintf(peerRatio, sizeof peerRatio, "%.2f",
                          OverPasses(passes, [&](std::size_t p) { return Ratio(s, p, LIB3DS); }));
            peers += peer;
        }
        std::snprintf(spread, sizeof spread, "%.2f-%.2f", low, high);
        std::printf("%-44s %9.1f %9.1f %10.2f %10.2f %10s %7.2f %11s %7s\n", s.name.c_str(), s.inputBytes / 1e3,
                    (s.includeBytes + s.zebBytes) / 1e3, ours * 1e3, floor * 1e3, peerText,
                    OverPasses(passes, [&](std::size_t p) { return Ratio(s, p, FLOOR); }), spread, peerRatio);
        conversions += ours;
        floors += floor;
    }
    std::printf("%-44s %9s %9s %10.2f %10.2f %10.2f %7.2f\n", "sum of medians", "", "", conversions * 1e3, floors * 1e3,
                peers * 1e3, conversions / floors);
}

// One target's line: its figure in every pass; it passes when `holds` is true of each.
template <typename Holds>
bool PrintTarget(const std::string& text, const std::vector<double>& values, const char* limit, Holds holds) {
    bool pass = true;
    std::printf("  %-52s %8s ", text.c_str(), limit);
    for (const double value : values) {
        std::printf(" %6.2f", value);
        pass = pass && holds(value);
    }
    std::printf("  %s\n", pass ? "PASS" : "FAIL");
    return pass;
}

// The targets; returns whether all hold in every pass.
bool PrintTargets(const std::vector<Subject>& subjects, std::size_t passes) {
    std::vector<Verdict> verdicts;
    for (std::size_t p = 0; p < passes; ++p) verdicts.push_back(Judge(subjects, p));
    const auto figures = [&](auto figure) {
        std::vector<double> values;
        for (const Verdict& v : verdicts) values.push_back(figure(v));
        return values;
    };
    std::printf("\nTargets (medians of elapsed times; one figure per pass):\n");
    bool pass = PrintTarget("sum of conversions / sum of floors",
                            figures([](const Verdict& v) { return v.conversions / v.floors; }), "<= 1.3",
                            [](double x) { return x <= SUM_TARGET; });
    std::string worst = "worst file / its floor";
    for (std::size_t p = 0; p < passes; ++p) {
        if (p == 0 || verdicts[p].worst != verdicts[p - 1].worst) worst += (p == 0 ? " (" : ", ") + verdicts[p].worst;
    }
    worst += ")";
    pass = PrintTarget(worst, figures([](const Verdict& v) { return v.worstRatio; }), "<= 1.6",
                       [](double x) { return x <= FILE_TARGET; }) &&
           pass;
    const bool apollo = std::any_of(subjects.begin(), subjects.end(), IsApollo);
    if (!apollo) {
        std::printf("  celestia/apollo.3ds not found: its targets are not measured\n");
        return false;
    }
    pass = PrintTarget("apollo.3ds: conversion / floor", figures([](const Verdict& v) { return v.apolloFloor; }),
                       "<= 1.3", [](double x) { return x <= APOLLO_TARGET; }) &&
           pass;
    if (verdicts.front().apolloPeer == 0) {
        // Without lib3ds (Debian's lib3ds-dev) the bench still judges the other targets.
        std::printf("  %-52s %8s  %s\n", "apollo.3ds: conversion / lib3ds load", "< 1", "NOT MEASURED");
        return pass;
    }
    return PrintTarget("apollo.3ds: conversion / lib3ds load", figures([](const Verdict& v) { return v.apolloPeer; }),
                       "< 1", [](double x) { return x < 1.0; }) &&
           pass;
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
        } else if (arg == "--passes" && hasValue) {
            o.passes = std::max(1, std::atoi(argv[++k]));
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
                     "[--work DIR] [--runs N] [--passes N] [--no-generated]\n",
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
        "its floor and lib3ds's load, in turn; %d pass%s, each the medians of %d rounds after one more (%d "
        "runs a round for files below 1 MB)\n\n",
        subjects.size(), o.passes, o.passes == 1 ? "" : "es", o.runs, SMALL_REPEATS);
    std::fflush(stdout);
    const auto passes = static_cast<std::size_t>(o.passes);
    for (Subject& s : subjects) s.seconds.resize(passes);
    for (int pass = 0; pass < o.passes; ++pass) {
        for (int round = 0; round <= o.runs; ++round) {
            if (!RunRound(o, subjects, round, pass, round > 0)) return 1;
        }
    }
    PrintTable(subjects, passes);
    const bool pass = PrintTargets(subjects, passes);
    std::printf("\nTypical files elapsed: %.0f s\n", std::chrono::duration<double>(Clock::now() - start).count());
    fs::remove_all(o.work, error);
    return pass ? 0 : 1;
}
