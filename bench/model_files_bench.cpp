// Opening model files as whole processes: `trivert-cli --info FILE` against assimp's raw import
// of the same file (`assimp info FILE -r`, no post-processing) and the floor of the job
// (`job_floor FILE`: reads the file and the buffers, images and material files it names, and
// decodes nothing).
//
//   model_files_bench --cli TRIVERT_CLI --floor JOB_FLOOR [--testdata DIR] [--dir FOLDER]
//                     [--triangles N] [--rounds R]
//
// The files: the five largest .obj, .gltf and .glb files under DIR/models (a .gltf counted
// with the .bin buffers it names), and the generated grids in FOLDER: grid.obj and grid.glb of
// about N triangles (default 2,000,000; model_bench makes the same files), and two glTF files
// whose buffer is a base64 data: URI, one of about 3 MB and one of about N triangles. The
// three commands run in turn, file by file, in an order that changes from round to round,
// after one round that is not counted (default 3 counted rounds); files below 1 MB run three
// times a round, as they take milliseconds. Prints the medians and, for files of 1 MB or
// more, the targets with PASS or FAIL: assimp at least 3 x slower than trivert-cli, and
// trivert-cli at most 2 x its floor.
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/ModelFileGenerator.h"
#include "bench/WholeProcess.h"

namespace {

namespace fs = std::filesystem;
using trivert::bench::TimeProcess;

constexpr double PEER_TARGET = 3.0;   // assimp / trivert-cli, at least
constexpr double FLOOR_TARGET = 2.0;  // trivert-cli / floor, at most
constexpr std::uintmax_t JUDGED_BYTES = 1000000;
constexpr int REAL_FILES = 5;
constexpr int SMALL_REPEATS = 3;
// About 3 MB of glTF text: 200 x 200 cells, 80,000 triangles.
constexpr int SMALL_EMBEDDED_SIDE = 200;

struct Options {
    std::string cli;
    std::string floor;
    std::string testdata = "../shared/testdata";
    std::string dir = "bench-models";
    std::uint64_t triangles = 2000000;
    int rounds = 3;
};

enum Command { OURS, ASSIMP, FLOOR, COMMAND_COUNT };

struct Subject {
    std::string name;  // as printed
    std::string path;
    std::uintmax_t bytes = 0;  // with the buffers a .gltf names
    std::array<bool, COMMAND_COUNT> works = {true, true, true};
    std::array<std::vector<double>, COMMAND_COUNT> seconds = {};
};

std::vector<std::string> CommandLine(const Options& o, const Subject& s, Command command) {
    switch (command) {
        case OURS: return {o.cli, "--info", s.path};
        case ASSIMP: return {"assimp", "info", s.path, "-r"};
        default: return {o.floor, s.path};
    }
}

std::string Lowercase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The file's size, and for a .gltf the sizes of the .bin files its "uri" members name.
std::uintmax_t ModelBytes(const fs::path& path) {
    std::error_code error;
    std::uintmax_t bytes = fs::file_size(path, error);
    if (error || Lowercase(path.extension().string()) != ".gltf") return error ? 0 : bytes;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = text.find("\"uri\""); at != std::string::npos; at = text.find("\"uri\"", at + 5)) {
        const std::size_t open = text.find('"', at + 5), close = text.find('"', open + 1);
        if (open == std::string::npos || close == std::string::npos) break;
        const std::string name = text.substr(open + 1, close - open - 1);
        if (Lowercase(fs::path(name).extension().string()) == ".bin") {
            const std::uintmax_t size = fs::file_size(path.parent_path() / name, error);
            bytes += error ? 0 : size;
        }
    }
    return bytes;
}

// The largest model files under the models folder, largest first.
std::vector<Subject> RealSubjects(const Options& o) {
    const fs::path root = fs::path(o.testdata) / "models";
    std::vector<Subject> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const std::string extension = Lowercase(it->path().extension().string());
        if (!it->is_regular_file() || (extension != ".obj" && extension != ".gltf" && extension != ".glb")) continue;
        found.push_back({fs::relative(it->path(), root).generic_string(), it->path().string(), ModelBytes(it->path())});
    }
    std::sort(found.begin(), found.end(), [](const Subject& a, const Subject& b) { return a.bytes > b.bytes; });
    if (found.size() > REAL_FILES) found.resize(REAL_FILES);
    return found;
}

// The generated grids, made once for their size; false when one cannot be written.
bool AddGenerated(const Options& o, std::vector<Subject>& subjects) {
    using trivert::bench::GridFile;
    const int side = trivert::bench::GridSideFor(o.triangles);
    const struct {
        GridFile kind;
        int side;
        const char* name;
    } grids[] = {{GridFile::Obj, side, "grid.obj"},
                 {GridFile::Glb, side, "grid.glb"},
                 {GridFile::EmbeddedGltf, SMALL_EMBEDDED_SIDE, "grid-embedded-small.gltf"},
                 {GridFile::EmbeddedGltf, side, "grid-embedded.gltf"}};
    for (const auto& grid : grids) {
        const std::string path = (fs::path(o.dir) / grid.name).string();
        std::string error;
        if (!trivert::bench::GenerateGridOnce(grid.kind, grid.side, path, error)) {
            std::fprintf(stderr, "model_files_bench: %s\n", error.c_str());
            return false;
        }
        const std::string name = std::string(grid.name) + " (generated, " +
                                 std::to_string(std::uint64_t(grid.side) * grid.side * 2) + " triangles)";
        subjects.push_back({name, path, fs::file_size(path)});
    }
    return true;
}

// One round: every subject, its commands in an order that turns with `round` (and with each
// repeat of a small file). A command that fails in the round not counted is left out after.
void RunRound(const Options& o, std::vector<Subject>& subjects, int round, bool counted) {
    for (std::size_t k = 0; k < subjects.size(); ++k) {
        Subject& s = subjects[k];
        const int repeats = s.bytes < JUDGED_BYTES ? SMALL_REPEATS : 1;
        for (int step = 0; step < COMMAND_COUNT * repeats; ++step) {
            const auto command =
                static_cast<Command>((step + step / COMMAND_COUNT + round + static_cast<int>(k)) % COMMAND_COUNT);
            if (!s.works[command]) continue;
            const double seconds = TimeProcess(CommandLine(o, s, command));
            if (seconds < 0) s.works[command] = false;
            if (seconds >= 0 && counted) s.seconds[command].push_back(seconds);
        }
    }
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

std::string Milliseconds(const Subject& s, Command command) {
    if (!s.works[command]) return "failed";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", Median(s.seconds[command]) * 1e3);
    return text;
}

// "ratio verdict" for one target, "-" for a file below the judged size or without the figures.
std::string Judged(const Subject& s, double ratio, bool measured, bool pass, bool& allPass) {
    char text[48];
    if (!measured) return "-";
    const bool judged = s.bytes >= JUDGED_BYTES;
    std::snprintf(text, sizeof text, "%.2f %s", ratio, judged ? (pass ? "PASS" : "FAIL") : "-");
    if (judged && !pass) allPass = false;
    return text;
}

// Prints the table; returns whether every judged target holds.
bool PrintTable(const std::vector<Subject>& subjects) {
    std::printf("%-64s %7s %10s %10s %10s %17s %17s\n", "file", "MB", "trivert ms", "assimp ms", "floor ms",
                "assimp/ours >= 3", "ours/floor <= 2");
    bool pass = true;
    for (const Subject& s : subjects) {
        const double ours = Median(s.seconds[OURS]), peer = Median(s.seconds[ASSIMP]);
        const double floor = Median(s.seconds[FLOOR]);
        const std::string peerRatio =
            Judged(s, peer / ours, s.works[OURS] && s.works[ASSIMP], peer >= PEER_TARGET * ours, pass);
        const std::string floorRatio =
            Judged(s, ours / floor, s.works[OURS] && s.works[FLOOR], ours <= FLOOR_TARGET * floor, pass);
        std::printf("%-64s %7.2f %10s %10s %10s %17s %17s\n", s.name.c_str(), s.bytes / 1e6,
                    Milliseconds(s, OURS).c_str(), Milliseconds(s, ASSIMP).c_str(), Milliseconds(s, FLOOR).c_str(),
                    peerRatio.c_str(), floorRatio.c_str());
        if (!s.works[OURS] || !s.works[FLOOR]) pass = false;
    }
    return pass;
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int k = 1; k + 1 < argc; k += 2) {
        const std::string name = argv[k], value = argv[k + 1];
        if (name == "--cli") o.cli = value;
        else if (name == "--floor") o.floor = value;
        else if (name == "--testdata") o.testdata = value;
        else if (name == "--dir") o.dir = value;
        else if (name == "--triangles") o.triangles = std::stoull(value);
        else if (name == "--rounds") o.rounds = std::max(1, std::stoi(value));
        else return false;
    }
    return argc % 2 == 1 && !o.cli.empty() && !o.floor.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s --cli TRIVERT_CLI --floor JOB_FLOOR [--testdata DIR] [--dir FOLDER] "
                     "[--triangles N] [--rounds R]\n",
                     argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    fs::create_directories(o.dir);
    std::vector<Subject> subjects = RealSubjects(o);
    if (!AddGenerated(o, subjects)) return 1;
    std::printf(
        "\nModel files: trivert-cli --info, assimp info -r and the floor of the job (reads the file and "
        "what it names), in turn; medians of %d rounds after one more (%d runs a round for files below 1 MB)\n\n",
        o.rounds, SMALL_REPEATS);
    std::fflush(stdout);
    for (int round = 0; round <= o.rounds; ++round) RunRound(o, subjects, round, round > 0);
    const bool pass = PrintTable(subjects);
    std::printf("\nModel files elapsed: %.0f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return pass ? 0 : 1;
}
