// Conversion speed and memory on a large generated scene, against other 3DS readers.
//
//   trivert_bench [--objects N] [--vertices N] [--faces N] [--textured SHARE] [--runs N]
//                 [--baseline-runs N] [--file PATH] [--keep] [--no-peers] [--progress]
//
// With --progress the load, the writers and the whole conversion count their progress as the
// desktop application and `trivert-cli --progress` have them do, so that paired runs with and
// without it show what the counting costs.
//
// Generates one .3ds file, then measures every step on that same file, each run of each step
// in its own child process (fork), so that the peak resident memory that wait4 reports
// belongs to that step alone. The runs of the steps are interleaved, so that load from other
// processes on the machine spreads over all of them. Our own steps and the floors run
// --runs times (5), the slow baselines (to_chars, snprintf, lib3ds, assimp) --baseline-runs
// times (3), spread over the same rounds; snprintf formats every tenth float only, and its
// time is scaled by ten. Prints the median, the fastest and the slowest run
// of each step, the peak memory, the ratios against the peers and the floors, and the targets.
//
// The floors are what no program doing the same job can avoid on this machine:
//   load floor   fresh zero-filled memory of the store's size, obtained as the store obtains
//                it (one block per array, mapped and populated at once), and the whole file
//                read into it with pread; both spread over one thread per core, each thread
//                allocating and reading its own share.
//   write floor  a new file created beside the include file, the include file's number of
//                bytes written to it with write() in the saves' block size from one buffer
//                already in memory, closed and renamed over the include file's name.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/SceneGenerator.h"
#include "export/BlockPipeline.h"
#include "export/FloatFormat.h"
#include "export/Writers.h"
#include "export/WritersInternal.h"
#include "import3ds/Load3ds.h"
#include "save/Save.h"
#include "scene/SceneStore.h"
#include "scene/StoreQueries.h"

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
    int baselineRuns = 3;
    std::string file;
    bool keep = false;
    bool peers = true;
    bool progress = false;
};

std::string g_scenePath;
// Where the timed steps count their progress; null without --progress.
trivert::WorkProgress* g_progress = nullptr;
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
    for (int i = 0; i < trivert::LiveObjectCount(store); ++i) {
        store.Rows[i].Add = 1;
        store.Rows[i].UVMap = 1;
        store.Rows[i].Wrap = 1;
    }
}

// The loaded scene with every switch set and its seams split, as the writers of a save see
// it.
std::unique_ptr<SceneStore> SplitScene() {
    auto store = LoadScene();
    SetAllSwitches(*store);
    trivert::SplitWrapSeams(*store);
    return store;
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

// Writes everything to a file descriptor, as the saves did before they overlapped
// formatting with writing.
class DescriptorSink : public trivert::ByteSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    bool Write(const char* data, std::size_t size) override {
        for (ssize_t n = 0; size > 0; data += n, size -= static_cast<std::size_t>(n)) {
            if ((n = ::write(fd_, data, size)) <= 0) return false;
        }
        return true;
    }

private:
    int fd_;
};

// Calls `format(float)` for every float of the arrays the C include file holds, in the
// writer's order, with the switches set by SetAllSwitches.
template <typename Format>
std::size_t ForEachWrittenFloat(const SceneStore& store, Format&& format) {
    std::size_t count = 0;
    for (int i = 0; i < trivert::LiveObjectCount(store); ++i) {
        const trivert::MeshObject& o = store.Objects[i];
        const int vertices = trivert::UsableVertexCount(o);
        for (int j = 0; j < vertices; ++j) {
            format(o.Vertex[j].x), format(o.Vertex[j].z), format(o.Vertex[j].y);
        }
        for (int j = 0; j < vertices; ++j) {
            format(o.Normals[j].x), format(o.Normals[j].z), format(o.Normals[j].y);
        }
        for (int j = 0; j < vertices; ++j) format(o.UV[j].u), format(o.UV[j].v);
        count += static_cast<std::size_t>(vertices) * 8;
    }
    return count;
}

// Formats the written floats with `format(char* buffer, float)`, which returns the length,
// into a 1 MiB buffer that is reused (the text is thrown away). Returns the time taken.
// With `stride` > 1 only every stride-th float is formatted and the time is scaled up by
// `stride` (for the slow baselines).
template <typename Format>
Timing TimeFormatting(Format&& format, int stride = 1) {
    auto store = SplitScene();
    std::vector<char> buffer(1 << 20);
    std::size_t used = 0;
    std::size_t total = 0;
    int skip = 0;
    const Timer timer;
    ForEachWrittenFloat(*store, [&](float value) {
        if (stride > 1 && ++skip < stride) return;
        skip = 0;
        if (used > buffer.size() - 64) {
            total += used;
            used = 0;
        }
        used += static_cast<std::size_t>(format(buffer.data() + used, value));
    });
    Timing seconds = timer.Stop();
    total += used;
    if (total == 0) std::puts("");  // keeps the work observable
    seconds.wall *= stride;
    seconds.cpu *= stride;
    return seconds;
}

struct SceneFacts {
    std::size_t floatCount = 0;           // floats in the C include file's arrays
    std::size_t includeBytes = 0;         // size of the C include file
    std::vector<std::size_t> arrayBytes;  // every array the loader allocates, in order
};
SceneFacts g_facts;

// Loads the scene in a child, as the steps do, and reports its facts through a pipe.
bool ProbeScene(SceneFacts& facts) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        auto store = LoadScene();
        std::vector<std::size_t> arrays;
        for (int i = 0; i < trivert::LiveObjectCount(*store); ++i) {
            const trivert::MeshObject& o = store->Objects[i];
            const auto vertices = static_cast<std::size_t>(o.VertexCapacity);
            arrays.insert(arrays.end(), {vertices * sizeof(trivert::Vec3), vertices * sizeof(trivert::Vec3),
                                         vertices * sizeof(trivert::TexCoord),
                                         static_cast<std::size_t>(o.FaceCapacity) * sizeof(trivert::Face)});
        }
        SetAllSwitches(*store);
        trivert::SplitWrapSeams(*store);
        DiscardSink sink;
        trivert::RenderIncludeFile(*store, sink);
        const std::size_t header[3] = {ForEachWrittenFloat(*store, [](float) {}), sink.bytes, arrays.size()};
        bool sent = ::write(fds[1], header, sizeof header) == static_cast<ssize_t>(sizeof header);
        const auto arrayBytes = static_cast<ssize_t>(arrays.size() * sizeof(std::size_t));
        sent = sent && ::write(fds[1], arrays.data(), static_cast<std::size_t>(arrayBytes)) == arrayBytes;
        std::_Exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    std::size_t header[3] = {};
    FILE* in = ::fdopen(fds[0], "rb");
    bool ok = in != nullptr && std::fread(header, sizeof header, 1, in) == 1;
    if (ok) {
        facts.floatCount = header[0];
        facts.includeBytes = header[1];
        facts.arrayBytes.resize(header[2]);
        ok = header[2] == 0 || std::fread(facts.arrayBytes.data(), sizeof(std::size_t), header[2], in) == header[2];
    }
    if (in != nullptr) std::fclose(in);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One thread's share of the load floor: allocates arrays [first, last) the way the store
// does, then reads bytes [from, to) of the file into them, one array after the other.
void LoadFloorShare(int fd, std::size_t first, std::size_t last, std::uint64_t from, std::uint64_t to) {
    std::vector<char*> arrays;
    for (std::size_t a = first; a < last; ++a)
        arrays.push_back(static_cast<char*>(trivert::os::AllocateZeroedBytes(g_facts.arrayBytes[a], 1)));
    std::size_t a = 0;
    std::size_t offset = 0;
    while (from < to && a < arrays.size()) {
        const std::size_t room = g_facts.arrayBytes[first + a] - offset;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(room, to - from));
        const ssize_t got = ::pread(fd, arrays[a] + offset, want, static_cast<off_t>(from));
        if (got <= 0) std::_Exit(3);
        from += static_cast<std::uint64_t>(got);
        offset += static_cast<std::size_t>(got);
        if (offset == g_facts.arrayBytes[first + a]) ++a, offset = 0;
    }
    if (from < to) std::_Exit(3);  // the file is larger than the store: not expected
}

// The load floor: the store's memory and the file read into it, over every core.
Timing LoadFloor() {
    const int fd = ::open(g_scenePath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) std::_Exit(3);
    const auto fileBytes = static_cast<std::uint64_t>(info.st_size);
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t arrays = g_facts.arrayBytes.size();
    const Timer timer;
    std::vector<std::thread> crew;
    for (std::size_t t = 0; t < threads; ++t) {
        // Whole objects (four arrays each) to each thread, and the matching share of the file.
        const std::size_t first = arrays / 4 * t / threads * 4;
        const std::size_t last = t + 1 == threads ? arrays : arrays / 4 * (t + 1) / threads * 4;
        const std::uint64_t from = fileBytes * t / threads;
        const std::uint64_t to = fileBytes * (t + 1) / threads;
        crew.emplace_back(LoadFloorShare, fd, first, last, from, to);
    }
    for (std::thread& worker : crew) worker.join();
    const Timing s = timer.Stop();
    ::close(fd);
    return s;
}

// The write floor: the include file's size written beside it from memory, then renamed.
Timing WriteFloor() {
    const std::size_t block = trivert::PIPELINE_BLOCK_BYTES;
    std::vector<char> buffer(block, ' ');
    const std::string target = g_outputBase + ".h";
    const std::string temporary = g_outputBase + ".h.floor.tmp";
    const Timer timer;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) std::_Exit(3);
    for (std::size_t left = g_facts.includeBytes; left > 0;) {
        const ssize_t n = ::write(fd, buffer.data(), std::min(left, block));
        if (n <= 0) std::_Exit(3);
        left -= static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) std::_Exit(3);
    const Timing s = timer.Stop();
    RemoveOutputs();
    return s;
}

struct Step {
    Step(const char* n, std::function<Timing()> r, bool b = false) : name(n), run(std::move(r)), baseline(b) {}
    const char* name;
    std::function<Timing()> run;  // returns the time of the measured part
    bool baseline;                // a slow baseline: --baseline-runs runs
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
        } else if (arg == "--progress") {
            options.progress = true;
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
        } else if ((arg == "--baseline-runs") && (v = value())) {
            options.baselineRuns = std::max(1, std::atoi(v));
        } else if ((arg == "--file") && (v = value())) {
            options.file = v;
        } else {
            return false;
        }
    }
    return options.shape.objects >= 1 && options.shape.objects <= trivert::MAX_OBJECTS;
}

std::size_t StoreBytes() {
    std::size_t total = 0;
    for (std::size_t bytes : g_facts.arrayBytes) total += bytes;
    return total;
}

const Step* FindStep(const std::vector<Step>& steps, const char* name) {
    for (const Step& s : steps)
        if (std::strcmp(s.name, name) == 0 && !s.failed && !s.seconds.empty()) return &s;
    return nullptr;
}

void PrintSteps(const std::vector<Step>& steps) {
    std::printf("%-30s %4s %9s %9s %9s %10s %9s\n", "step", "runs", "cpu med", "cpu min", "cpu max", "wall med",
                "peak MiB");
    for (const Step& step : steps) {
        if (step.failed) {
            std::printf("%-30s failed\n", step.name);
            continue;
        }
        const auto [lo, hi] = std::minmax_element(step.seconds.begin(), step.seconds.end());
        std::printf("%-30s %4zu %9.3f %9.3f %9.3f %10.3f %9.1f\n", step.name, step.seconds.size(), Median(step.seconds),
                    *lo, *hi, Median(step.wall), step.peakKiB / 1024.0);
    }
}

// One line of the targets: the measured value, the limit and whether it holds.
void PrintTarget(const char* text, bool measured, double value, const char* unit, const char* limit, bool pass) {
    if (!measured) {
        std::printf("  %-52s %10s %10s  %s\n", text, "-", limit, "NOT MEASURED");
        return;
    }
    std::printf("  %-52s %9.2f%s %10s  %s\n", text, value, unit, limit, pass ? "PASS" : "FAIL");
}

// The peers' times against ours, with the targets of earlier rounds.
void PrintPeerRatios(const std::vector<Step>& steps, const Step* load, const Step* conversion, const Step* include) {
    const Step* includeNoFile = FindStep(steps, "trivert C include, no file");
    const Step* printfBaseline = FindStep(steps, "snprintf(\"%f\"), 1/10, x10");
    const Step* lib3ds = FindStep(steps, "lib3ds 1.3 load");
    const Step* assimp = FindStep(steps, "assimp import");

    std::printf("\nRatios of medians, peer time / our time (processor time, elapsed time; earlier target):\n");
    auto ratio = [&](const char* text, const Step* peer, const Step* ours, const char* target) {
        if (peer == nullptr || ours == nullptr) {
            std::printf("  %-52s not measured\n", text);
            return;
        }
        std::printf("  %-52s %7.1fx %7.1fx  %s\n", text, Median(peer->seconds) / Median(ours->seconds),
                    Median(peer->wall) / Median(ours->wall), target);
    };
    ratio("lib3ds load / trivert load + geometry", lib3ds, load, ">= 10x");
    ratio("assimp import / trivert load + geometry", assimp, load, ">= 40x");
    ratio("lib3ds load / trivert whole conversion", lib3ds, conversion, "> 1x");
    ratio("snprintf baseline / trivert C include writer", printfBaseline, include, ">= 10x");
    ratio("snprintf baseline / C include writer, no file", printfBaseline, includeNoFile, "(no target)");
}

void PrintReport(const std::vector<Step>& steps) {
    PrintSteps(steps);
    const Step* load = FindStep(steps, "trivert load + geometry");
    const Step* loadFloor = FindStep(steps, "load floor (memory + read)");
    const Step* conversion = FindStep(steps, "trivert whole conversion");
    const Step* include = FindStep(steps, "trivert C include writer");
    const Step* writeFloor = FindStep(steps, "write floor (include size)");
    const Step* fixed6 = FindStep(steps, "FormatFixed6, same floats");
    const Step* lib3ds = FindStep(steps, "lib3ds 1.3 load");
    const Step* assimp = FindStep(steps, "assimp import");
    PrintPeerRatios(steps, load, conversion, include);

    // Our time against what the machine cannot do faster (elapsed medians).
    const bool haveLoad = load != nullptr && loadFloor != nullptr;
    const double loadRatio = haveLoad ? Median(load->wall) / Median(loadFloor->wall) : 0.0;
    const bool haveWrite = include != nullptr && writeFloor != nullptr && fixed6 != nullptr;
    const double writeBound = haveWrite ? Median(writeFloor->wall) + Median(fixed6->wall) : 0.0;
    const double writeRatio = haveWrite ? Median(include->wall) / writeBound : 0.0;
    const bool haveLib3ds = lib3ds != nullptr && conversion != nullptr;
    const double conversionRatio = haveLib3ds ? Median(lib3ds->wall) / Median(conversion->wall) : 0.0;
    const bool havePeak = haveLib3ds;
    const double peakRatio =
        havePeak ? static_cast<double>(conversion->peakKiB) / static_cast<double>(lib3ds->peakKiB) : 0.0;
    if (haveLoad)
        std::printf("\nLoad floor %.3f s: load + geometry %.3f s\n", Median(loadFloor->wall), Median(load->wall));
    if (haveWrite) {
        std::printf("Write floor %.3f s + FormatFixed6 %.3f s = %.3f s: C include writer %.3f s\n",
                    Median(writeFloor->wall), Median(fixed6->wall), writeBound, Median(include->wall));
    }

    std::printf("\nTargets (elapsed medians):\n");
    PrintTarget("load + geometry / load floor", haveLoad, loadRatio, "x", "<= 1.2x", loadRatio <= 1.2);
    PrintTarget("lib3ds load / whole conversion", haveLib3ds, conversionRatio, "x", ">= 3x", conversionRatio >= 3.0);
    PrintTarget("C include writer / (write floor + FormatFixed6)", haveWrite, writeRatio, "x", "<= 1.5x",
                writeRatio <= 1.5);
    PrintTarget("peak memory: whole conversion / lib3ds load", havePeak, peakRatio, " ", "<= 0.5", peakRatio <= 0.5);
    if (conversion != nullptr) {
        std::printf("  %-52s %9.1f MiB (store %.1f MiB)\n", "peak memory of the whole conversion",
                    conversion->peakKiB / 1024.0, static_cast<double>(StoreBytes()) / (1024.0 * 1024.0));
    }
    if (conversion != nullptr && assimp != nullptr) {
        std::printf("  %-52s %9.2f\n", "peak memory: whole conversion / assimp import (no target)",
                    static_cast<double>(conversion->peakKiB) / static_cast<double>(assimp->peakKiB));
    }
}

// The steps, each timed in a child process of its own. The writers' steps split the seams
// first, untimed, as a save does, and time the writing alone.

Timing TimeLoad() {
    auto store = std::make_unique<SceneStore>();
    const Timer timer;
    (void)trivert::Load3dsFile(*store, g_scenePath, g_progress);
    const Timing s = timer.Stop();
    if (store->ObjectCount == 0) std::_Exit(3);
    return s;
}

Timing TimeSeamSplit() {
    auto store = LoadScene();
    SetAllSwitches(*store);
    const Timer timer;
    trivert::SplitWrapSeams(*store);
    return timer.Stop();
}

// One of the file writers on the split scene: `write` to the output name with `extension`.
Timing TimeWriter(trivert::IoResult (*write)(const SceneStore&, std::string_view, trivert::WorkProgress*),
                  const char* extension) {
    auto store = SplitScene();
    const Timer timer;
    (void)write(*store, g_outputBase + extension, g_progress);
    const Timing s = timer.Stop();
    RemoveOutputs();
    return s;
}

// The include file formatted and written on one thread, as the saves did before they
// overlapped formatting with writing.
Timing TimeIncludeWithoutOverlap() {
    auto store = SplitScene();
    const std::string temporary = g_outputBase + ".h.sync.tmp";
    const Timer timer;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    DescriptorSink sink(fd);
    if (fd < 0 || !trivert::RenderIncludeFile(*store, sink) || ::close(fd) != 0) std::_Exit(3);
    if (::rename(temporary.c_str(), (g_outputBase + ".h").c_str()) != 0) std::_Exit(3);
    const Timing s = timer.Stop();
    RemoveOutputs();
    return s;
}

Timing TimeIncludeWithoutFile() {
    auto store = SplitScene();
    DiscardSink sink;
    const Timer timer;
    trivert::RenderIncludeFile(*store, sink);
    return timer.Stop();
}

Timing TimeWholeConversion() {
    const Timer timer;
    auto store = std::make_unique<SceneStore>();
    (void)trivert::Load3dsFile(*store, g_scenePath, g_progress);
    SetAllSwitches(*store);
    (void)trivert::SaveIncludeFile(*store, g_outputBase + ".h", g_progress);  // splits the seams first
    (void)trivert::SaveBinaryFile(*store, g_outputBase + ".zeb", g_progress);
    const Timing s = timer.Stop();
    RemoveOutputs();
    return s;
}

std::vector<Step> TrivertSteps() {
    std::vector<Step> steps;
    steps.emplace_back("empty child (baseline)", [] { return Timing{}; });
    steps.emplace_back("trivert load + geometry", TimeLoad);
    steps.emplace_back("load floor (memory + read)", LoadFloor);
    steps.emplace_back("trivert seam split", TimeSeamSplit);
    steps.emplace_back("trivert binary writer", [] { return TimeWriter(trivert::WriteBinaryFile, ".zeb"); });
    steps.emplace_back("trivert C include writer", [] { return TimeWriter(trivert::WriteIncludeFile, ".h"); });
    steps.emplace_back("C include, no overlap", TimeIncludeWithoutOverlap);
    steps.emplace_back("write floor (include size)", WriteFloor);
    steps.emplace_back("trivert C include, no file", TimeIncludeWithoutFile);
    steps.emplace_back("trivert whole conversion", TimeWholeConversion);
    return steps;
}

// The number formatter against the standard library's, on the same floats.
void AddFormattingSteps(std::vector<Step>& steps) {
    steps.emplace_back("FormatFixed6, same floats", [] {
        return TimeFormatting([](char* out, float v) { return trivert::FormatFixed6(out, v) - out; });
    });
    steps.emplace_back(
        "std::to_chars, same floats",
        [] {
        return TimeFormatting([](char* out, float v) {
            return std::to_chars(out, out + 64, static_cast<double>(v), std::chars_format::fixed, 6).ptr - out;
        });
        },
        true);
    steps.emplace_back(
        "snprintf(\"%f\"), 1/10, x10",
        [] {
        return TimeFormatting([](char* out, float v) { return std::snprintf(out, 64, "%f", static_cast<double>(v)); },
                              10);
        },
        true);
}

// Other readers of .3ds files loading the same scene, where they were found at build time.
void AddPeerSteps(std::vector<Step>& steps, const Options& options) {
#ifdef TRIVERT_HAVE_LIB3DS
    if (options.peers) {
        steps.emplace_back(
            "lib3ds 1.3 load",
            [] {
            const Timer timer;
            Lib3dsFile* file = lib3ds_file_load(g_scenePath.c_str());
            const Timing s = timer.Stop();
            if (file == nullptr) std::_Exit(3);
            return s;  // freeing is left to process exit, not timed
            },
            true);
    }
#else
    std::printf("lib3ds not found at build time: its load is not measured\n");
#endif
#ifdef TRIVERT_HAVE_ASSIMP
    if (options.peers) {
        steps.emplace_back(
            "assimp import",
            [] {
            Assimp::Importer importer;
            const Timer timer;
            const aiScene* scene = importer.ReadFile(g_scenePath, 0);
            const Timing s = timer.Stop();
            if (scene == nullptr) std::_Exit(3);
            return s;
            },
            true);
    }
#else
    std::printf("assimp not found at build time: its import is not measured\n");
#endif
    (void)options;
}

// Generates the scene and learns its facts; prints what was made. Returns 0, or the exit
// status: 1 when the scene could not be generated, 3 when it did not load.
int PrepareScene(const Options& options) {
    const auto& shape = options.shape;
    std::printf("Scene: %d objects x %d vertices x %d faces, %.0f%% textured\n", shape.objects, shape.vertices,
                shape.faces, 100.0 * shape.texturedShare);
    std::string error;
    const auto generateStart = Clock::now();
    if (!trivert::bench::GenerateScene(shape, g_scenePath, error)) {
        std::fprintf(stderr, "trivert_bench: %s\n", error.c_str());
        return 1;
    }
    std::printf("Generated %s: %.1f MB in %.1f s\n", g_scenePath.c_str(), trivert::bench::SceneFileSize(shape) / 1e6,
                Seconds(generateStart, Clock::now()));
    if (!ProbeScene(g_facts)) {
        std::fprintf(stderr, "trivert_bench: the scene did not load\n");
        return 3;
    }
    std::printf(
        "Floats in the C include file's arrays (all switches on): %zu; C include file: %.1f MB; store: %.1f MB in %zu "
        "arrays\n",
        g_facts.floatCount, g_facts.includeBytes / 1e6, StoreBytes() / 1e6, g_facts.arrayBytes.size());
    std::printf(
        "Runs per step: %d (slow baselines: %d), each in its own process; times in seconds (processor time of the "
        "process, user + system, and elapsed time); peak = max resident set\n\n",
        options.runs, std::min(options.runs, options.baselineRuns));
    return 0;
}

// Steps that write files, and so are slowed down by whatever data the system still has to
// write to disk when they start.
bool WritesFiles(const Step& step) {
    for (const char* name : {"trivert binary writer", "trivert C include writer", "C include, no overlap",
                             "write floor (include size)", "trivert whole conversion"}) {
        if (std::strcmp(step.name, name) == 0) return true;
    }
    return false;
}

// Every step --runs times, round by round, so that load from other processes spreads over
// all of them. Each round starts one step further on, so that no step always follows the
// same one, and every step starts without output files, as each removes what it wrote.
// Before a step that writes, the system writes out what is waiting (untimed): a write of
// 900 MB started while other data waits for the disk is held back for seconds, so a floor
// and the writer it bounds would otherwise measure the machine's backlog, not themselves.
void RunSteps(std::vector<Step>& steps, const Options& options) {
    const int baselineRuns = std::min(options.runs, options.baselineRuns);
    for (int run = 0; run < options.runs; ++run) {
        for (std::size_t k = 0; k < steps.size(); ++k) {
            Step& step = steps[(k + static_cast<std::size_t>(run)) % steps.size()];
            RemoveOutputs();
            if (WritesFiles(step)) ::sync();
            // A baseline's runs are spread over the rounds: those where its share steps up.
            const bool due =
                !step.baseline || (run + 1) * baselineRuns / options.runs > run * baselineRuns / options.runs;
            if (due && !step.failed) RunInChild(step);
        }
        std::fprintf(stderr, "run %d of %d done\n", run + 1, options.runs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--objects N (1..100)] [--vertices N] [--faces N] [--textured SHARE] [--runs N]\n"
                     "          [--baseline-runs N] [--file PATH] [--keep] [--no-peers] [--progress]\n",
                     argv[0]);
        return 2;
    }
    const std::string tag = "/tmp/trivert-bench-" + std::to_string(::getpid());
    g_scenePath = options.file.empty() ? tag + ".3ds" : options.file;
    g_outputBase = tag + "-out";
    trivert::WorkProgress progress;
    if (options.progress) g_progress = &progress;

    const auto start = Clock::now();
    if (const int status = PrepareScene(options); status != 0) return status;
    std::vector<Step> steps = TrivertSteps();
    AddFormattingSteps(steps);
    AddPeerSteps(steps, options);
    RunSteps(steps, options);

    PrintReport(steps);
    std::printf("\nBenchmark elapsed (scene generation and all runs, without building): %.0f s\n",
                Seconds(start, Clock::now()));

    if (!options.keep && options.file.empty()) ::unlink(g_scenePath.c_str());
    RemoveOutputs();
    for (const Step& step : steps)
        if (step.failed) return 1;
    return 0;
}
