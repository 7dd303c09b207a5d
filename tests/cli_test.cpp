// trivert-cli: its output for the real fixture files, usage errors and path limits.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "cli/ProgressReport.h"
#include "os/ProcessId.h"
#include "support/Build3ds.h"
#include "support/BuildGltf.h"
#include "support/FileHelpers.h"
#include "support/LargeScene.h"
#include "support/LoadHelpers.h"
#include "support/Manifest.h"
#include "support/Process.h"
#include "support/ZebReader.h"

namespace trivert {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;

ProcessResult Cli(std::vector<std::string> args, const std::string& cwd = TRIVERT_TESTDATA_DIR) {
    args.insert(args.begin(), TRIVERT_CLI_PATH);
    return testing::RunProcess(args, cwd);
}

class CliFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("trivert_cli_" + std::to_string(os::ProcessId()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const build3ds::Bytes& bytes) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    fs::path dir;
};

// Every section of the fixture folder's MANIFEST.md gives the expected --info --list output.
TEST(CliManifest, InfoAndListMatchForEveryFixture) {
    const std::vector<testing::ManifestEntry> entries = testing::ReadManifest();
    ASSERT_FALSE(entries.empty());
    for (const testing::ManifestEntry& entry : entries) {
        const ProcessResult r = Cli({"--info", "--list", entry.file});
        EXPECT_EQ(r.out + r.err + "exit " + std::to_string(r.status) + "\n", entry.expected) << entry.file;
    }
}

// The version comes from the CMake project; no input file is needed for it.
TEST(Cli, VersionIsTheProjectsVersion) {
    const ProcessResult r = Cli({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("trivert-cli ") + TRIVERT_PROJECT_VERSION + "\n");
    EXPECT_EQ(r.err, "");
}

TEST(Cli, InfoPrintsBeforeListAndEachOnce) {
    const ProcessResult once = Cli({"--info", "--list", "assimp/test1.3ds"});
    const ProcessResult shuffled = Cli({"--list", "--info", "--list", "assimp/test1.3ds", "--info"});
    EXPECT_EQ(shuffled.out, once.out);
    EXPECT_EQ(shuffled.status, 0);
}

TEST(Cli, UsageErrorsExitWithTwoAndOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {},                                       // no INPUT
        {"--bogus", "assimp/test1.3ds"},          // unknown option
        {"assimp/test1.3ds", "--wrap"},           // missing argument
        {"assimp/test1.3ds", "assimp/fels.3ds"},  // two inputs
        {"--wrap", "9", "assimp/test1.3ds"},      // index out of range
        {"--add", "99999999999999999999", "assimp/test1.3ds"},
        {"--skip", "Box01,Nope", "assimp/test1.3ds"},          // name of no object
        {"--uvmap", "0,,1", "assimp/test1.3ds"},               // empty token
        {"--uvmap", "0,", "assimp/test1.3ds"},                 // empty last token
        {"--wrap", "", "assimp/test1.3ds"},                    // empty selection
        {"--no-wrap", "box01", "assimp/test1.3ds"},            // names compare byte for byte
        {"--rename", "Box01,Box02", "X", "assimp/test1.3ds"},  // one object only
        {"assimp/test1.3ds", "--rename", "Box01"},             // no name
    };
    for (const auto& args : cases) {
        const ProcessResult r = Cli(args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(CliFiles, InvalidSelectionStopsBeforeAnySave) {
    const std::string out = (dir / "out.zeb").string();
    const ProcessResult r = Cli({"--zeb", out, "--wrap", "Box01", "--add", "42", "assimp/test1.3ds"});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(fs::exists(out));
}

TEST(Cli, SelectionIsResolvedAfterInfoAndList) {
    const ProcessResult r = Cli({"--info", "--wrap", "7", "assimp/CameraRollAnim.3ds"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("1 OBJECTS"), std::string::npos);
}

TEST(Cli, HelpGoesToStandardOutput) {
    for (const char* flag : {"-h", "--help"}) {
        const ProcessResult r = Cli({flag});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("--include"), std::string::npos);
        EXPECT_TRUE(r.err.empty());
    }
}

// The system's words for a refusal; Windows has words of its own ("*": any).
std::string SystemWords(const char* posix) {
#ifdef _WIN32
    (void)posix;
    return "*";
#else
    return posix;
#endif
}

// A failed load's standard error: the error box's line, then the line with INPUT and
// `reason` when there is one ("*": one such line, whatever its words).
void ExpectFailedLoad(const ProcessResult& r, const std::string& input, const std::string& message,
                      const std::string& reason) {
    EXPECT_EQ(r.status, 1) << input;
    const std::string first = "I/O Error: " + message + "\n";
    if (reason == "*") {
        const std::string prefix = first + "trivert-cli: " + input + ": ";
        EXPECT_EQ(r.err.substr(0, prefix.size()), prefix) << r.err;
        EXPECT_GT(r.err.size(), prefix.size() + 1) << r.err;
        EXPECT_EQ(r.err.find('\n', prefix.size()), r.err.size() - 1) << r.err;
    } else {
        EXPECT_EQ(r.err, first + (reason.empty() ? "" : "trivert-cli: " + input + ": " + reason + "\n"));
    }
}

TEST(Cli, DoubleDashEndsTheOptions) {
    ExpectFailedLoad(Cli({"--", "--info"}), "--info", "Can't open this File", SystemWords("No such file or directory"));
}

// A failed load prints the error box's line, then one line with the file and the reason when
// the system refused the file or its reader did; a path too long and a file that is no 3D
// Studio file have no reason to give.
TEST_F(CliFiles, LoadFailuresPrintTheErrorBoxAndTheReason) {
    const auto Bytes = [](const std::string& text) { return build3ds::Bytes(text.begin(), text.end()); };
    testing::gltf::Buffer points;
    points.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, "VEC3");
    const testing::gltf::Bytes glb = points.Glb(
        "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"mode\":0}]}],\"nodes\":[{\"mesh\":0}]");
    struct Case {
        std::string input, message, reason;
    } cases[] = {
        {"missing.3ds", "Can't open this File", SystemWords("No such file or directory")},
        {"assimp", "Can't open this File", SystemWords("Is a directory")},
        {"online3dviewer/wrong.3ds", "This is not a 3DStudio File", ""},
        {std::string(200, 'x'), "File name too long", ""},
        {Write("wire.obj", Bytes("v 0 0 0\nv 1 0 0\np 1\nl 1 2\n")), "Can't read this File",
         "1 point, 1 line segment, no triangles"},
        {Write("points.glb", glb), "Can't read this File", "4 points, no triangles"},
        {Write("broken.gltf", Bytes("{\"a")), "Can't read this File", "*"},
    };
#ifndef _WIN32
    // Root reads any file whatever its mode.
    if (::geteuid() != 0) {
        const std::string locked = Write("locked.3ds", build3ds::File({build3ds::Mdata({})}));
        fs::permissions(locked, fs::perms::none);
        ExpectFailedLoad(Cli({"--info", locked}), locked, "Can't open this File", "Permission denied");
    }
#endif
    for (const Case& c : cases) {
        const ProcessResult r = Cli({"--info", c.input});
        ExpectFailedLoad(r, c.input, c.message, c.reason);
        EXPECT_TRUE(r.out.empty()) << "a failed load skips --info";
    }
}

TEST_F(CliFiles, PathOf199BytesIsAccepted) {
    const build3ds::Bytes bytes = build3ds::File({build3ds::Mdata({})});
    std::string name = "/";
    const std::string base = dir.string();
    name.append(199 - base.size() - 1 - 4, 'n');
    const std::string path = Write(name.substr(1) + ".3ds", bytes);
    ASSERT_EQ(path.size(), 199u);
    const ProcessResult r = Cli({"--info", path});
    EXPECT_EQ(r.status, 0) << r.err;
}

// A save of a scene without objects writes nothing and says so once per save; the exit
// status tells a build that the file it expects is missing. What comes before the saves
// still runs.
TEST_F(CliFiles, SavesWithoutObjectsFailAndCreateNoFile) {
    using namespace build3ds;
    const std::string empty = Write("empty.3ds", File({Mdata({})}));
    const std::string materials = Write("materials.3ds", File({Mdata({MatEntry({MatName("M")})})}));
    const std::string h = (dir / "out.h").string(), zeb = (dir / "out.zeb").string();
    const std::string message = "trivert-cli: nothing to save: the scene has no objects\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--include", h, empty}, message},
        {{"--zeb", zeb, empty}, message},
        {{"--include", h, "--zeb", zeb, materials}, message + message},
        {{"--zeb", zeb, "--wrap", "all", "--include", h, "--info", materials}, message + message},
    };
    for (const Case& c : cases) {
        const ProcessResult r = Cli(c.args);
        EXPECT_EQ(r.status, 1) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(fs::exists(h));
        EXPECT_FALSE(fs::exists(zeb));
    }
    const ProcessResult info = Cli({"--info", "--zeb", zeb, materials});
    EXPECT_EQ(info.out, materials + "\n\n0 OBJECTS    1 MATERIALS    0 VERTICES    0 FACES\n");
}

TEST_F(CliFiles, TooLongSavePathSkipsThatSaveOnly) {
    const std::string zeb = (dir / "out.zeb").string();
    const ProcessResult r =
        Cli({"--include", "/tmp/" + std::string(200, 'h') + ".h", "--zeb", zeb, "assimp/test1.3ds"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "I/O Error: File name too long\n");
    EXPECT_TRUE(fs::exists(zeb));
}

using testing::ReadAll;

// The object constants of an include file ("NAME=index "), in order: the #define lines
// before NUM_MESHES.
std::string Constants(const std::string& text) {
    std::string found;
    std::size_t at = 0;
    while ((at = text.find("#define ", at)) != std::string::npos) {
        const std::size_t end = text.find("\r\n", at);
        const std::string line = text.substr(at + 8, end - (at + 8));
        if (line.starts_with("NUM_MESHES")) break;
        const std::size_t space = line.find(' ');
        found += line.substr(0, space) + "=" + line.substr(space + 1) + " ";
        at = end;
    }
    return found;
}

// Switches apply in command-line order, all of them before any save, whatever their place.
TEST_F(CliFiles, SwitchesApplyInOrderBeforeTheSaves) {
    struct Case {
        std::vector<std::string> switches;
        std::string constants;
    } cases[] = {
        {{}, "BOX01=0 BOX02=1 BOX04=2 BOX05=3 BOX06=4 BOX07=5 BOX08=6 BOX09=7 BOX10=8 "},
        {{"--skip", "all", "--add", "1"}, "BOX02=1 "},
        {{"--add", "1", "--skip", "all"}, ""},
        {{"--skip", "0,Box04,8"}, "BOX02=1 BOX05=3 BOX06=4 BOX07=5 BOX08=6 BOX09=7 "},
        {{"--skip", "all", "--add", "Box10,3", "--add", "3"}, "BOX05=3 BOX10=8 "},
    };
    const std::string out = (dir / "out.h").string();
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--include", out};  // the save is named first
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        args.push_back("assimp/test1.3ds");
        const ProcessResult r = Cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Constants(ReadAll(out)), c.constants) << ::testing::PrintToString(c.switches);
    }
}

// A switches file applies before the switch options, wherever --switches stands; the result
// is what the same switches given as options make.
TEST_F(CliFiles, SwitchesFileAppliesBeforeTheSwitchOptions) {
    const std::string switches = (dir / "test1.trivert").string();
    testing::WriteText(switches,
                       "# as the desktop application writes it\n--wrap 0,Box04\n--skip Box02,3\n"
                       "--no-uvmap 'Box05'\n--rename Box01 'Main hull'\n");
    const std::string h = (dir / "a.h").string(), zeb = (dir / "a.zeb").string();
    const std::string expectedH = (dir / "b.h").string(), expectedZeb = (dir / "b.zeb").string();
    const ProcessResult spelled = Cli({"--wrap", "0", "--skip", "Box02,3", "--no-uvmap", "Box05", "--add", "3",
                                       "--include", expectedH, "--zeb", expectedZeb, "assimp/test1.3ds"});
    ASSERT_EQ(spelled.status, 0) << spelled.err;
    for (const bool fileLast : {false, true}) {
        std::vector<std::string> args = {"--no-wrap", "Box04", "--add", "3", "--include", h, "--zeb", zeb};
        const std::vector<std::string> file = {"--switches", switches};
        args.insert(fileLast ? args.end() : args.begin(), file.begin(), file.end());
        args.push_back("assimp/test1.3ds");
        const ProcessResult r = Cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        EXPECT_EQ(ReadAll(h), ReadAll(expectedH)) << "file last: " << fileLast;
        EXPECT_EQ(ReadAll(zeb), ReadAll(expectedZeb)) << "file last: " << fileLast;
    }
    // --list shows the objects as loaded, before any switch.
    EXPECT_EQ(Cli({"--switches", switches, "--list", "assimp/test1.3ds"}).out, Cli({"--list", "assimp/test1.3ds"}).out);
}

// A bad switches file is a usage error that names the file and the line; nothing of it, and
// no save, happens.
TEST_F(CliFiles, BadSwitchesFilesStopBeforeAnySave) {
    const std::string switches = (dir / "bad.trivert").string();
    const struct {
        const char* text;  // null: no file at all
        std::string err;
    } cases[] = {
        {"--wrap 0\n--wrapp 1\n", switches + ":2: unknown option '--wrapp'"},
        {"--wrap 0\n\n--skip Nope\n", switches + ":3: no loaded object is named 'Nope'"},
        {"--skip 0 # fine\n--rename 0\n", switches + ":2: --rename needs an object and a name"},
        {"--include x.h\n", switches + ":1: --include is not a switch; a switches file holds only --wrap, --no-wrap, "
                                       "--uvmap, --no-uvmap, --add, --skip, --rename, --optimize and --prefix"},
        {nullptr, "switches file " + switches + " cannot be opened for reading"},
    };
    const std::string out = (dir / "out.zeb").string();
    for (const auto& c : cases) {
        fs::remove(switches);
        if (c.text != nullptr) testing::WriteText(switches, c.text);
        const ProcessResult r = Cli({"--switches", switches, "--zeb", out, "assimp/test1.3ds"});
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.err, "trivert-cli: " + c.err + " (see --help)\n");
        EXPECT_FALSE(fs::exists(out)) << c.err;
    }
}

// A file shorter than its chunks announce loads with zeros for the missing bytes; a warning on
// standard error gives both sizes, and the exit status stays what the load and saves make it.
TEST_F(CliFiles, CutShortFilesWarnWithoutChangingTheExitStatus) {
    const std::string whole = ReadAll(testing::TestDataPath("assimp/test1.3ds"));
    const std::string announced =
        std::to_string(static_cast<unsigned char>(whole[2]) | static_cast<unsigned char>(whole[3]) << 8 |
                       static_cast<unsigned char>(whole[4]) << 16);
    const auto warning = [&](std::size_t bytes) {
        return "trivert-cli: warning: the file ends after " + std::to_string(bytes) + " of the " + announced +
               " bytes its chunks announce; the rest reads as zeros\n";
    };
    const std::string out = (dir / "out.h").string();
    const struct {
        std::size_t bytes;
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {whole.size(), {"--info"}, 0, ""},
        {300, {"--info"}, 0, warning(300)},
        {whole.size() - 100, {"--include", out}, 0, warning(whole.size() - 100)},
        {300, {"--include", out}, 1, warning(300) + "trivert-cli: nothing to save: the scene has no objects\n"},
        {10, {"--info"}, 1, warning(10) + "I/O Error: 3DS MDATA not found\n"},
    };
    for (const auto& c : cases) {
        testing::WriteText(dir / "cut.3ds", whole.substr(0, c.bytes));
        std::vector<std::string> args = c.args;
        args.push_back((dir / "cut.3ds").string());
        const ProcessResult r = Cli(args);
        EXPECT_EQ(r.status, c.status) << c.bytes;
        EXPECT_EQ(r.err, c.err) << c.bytes;
    }
}

// What an OBJ load skipped or left out is one line on standard error; the file still
// converts and the exit status stays 0.
TEST_F(CliFiles, ObjNotesGoToStandardErrorAsOneLine) {
    const std::string obj = (dir / "model.obj").string();
    testing::WriteText(obj, "# model\nhello there\nv 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\nf 1 2 3 # note\n$ junk\n");
    const std::string out = (dir / "out.zeb").string();
    const ProcessResult r = Cli({"--info", "--zeb", out, obj});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, obj + "\n\n1 OBJECTS    0 MATERIALS    3 VERTICES    1 FACES\n");
    EXPECT_EQ(r.err,
              "trivert-cli: " + obj +
                  ": left out 1 line segment; skipped 2 lines it could not read, the first: line 2 \"hello there\"\n");
    EXPECT_TRUE(fs::exists(out));
}

TEST_F(CliFiles, UVMapSwitchReachesTheIncludeFile) {
    const std::string out = (dir / "out.h").string();
    const ProcessResult r = Cli({"--no-uvmap", "all", "--uvmap", "Box02", "--include", out, "assimp/test1.3ds"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = ReadAll(out);
    EXPECT_NE(text.find("int   TexMap_Box01    = FALSE;"), std::string::npos);
    EXPECT_NE(text.find("int   TexMap_Box02    = TRUE;"), std::string::npos);
    EXPECT_NE(text.find("float UV_Box01[][2] = {\r\n\r\n{0.0f, 0.0f} };"), std::string::npos);
}

// One face across the seam, u = 1.75, 1.0, 1.0: every save splits it again, each starting
// from what the save before it left.
TEST_F(CliFiles, SavesInOneCallBuildOnEachOther) {
    using namespace build3ds;
    const std::string input = Write(
        "seam.3ds",
        File({Mdata({Mesh("s", {PointArray({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                                TexVerts({{1.75f, 0.1f}, {1.0f, 0.2f}, {1.0f, 0.3f}}), FaceArray({{0, 1, 2, 0}})})})}));
    const fs::path a = dir / "a.h", b = dir / "b.h", c = dir / "c.zeb";
    const ProcessResult plain = Cli({"--include", a.string(), input});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(ReadAll(a).find("int   NumVertex_s = 3;"), std::string::npos);

    const ProcessResult r =
        Cli({"--include", a.string(), "--wrap", "s", "--include", b.string(), "--zeb", c.string(), input});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadAll(a).find("int   NumVertex_s = 5;"), std::string::npos);
    EXPECT_NE(ReadAll(a).find("   {   4,   3,   0 },{0, 0, 0}"), std::string::npos);
    EXPECT_NE(ReadAll(b).find("int   NumVertex_s = 6;"), std::string::npos);
    EXPECT_NE(ReadAll(b).find("   {   4,   3,   5 },{0, 0, 0}"), std::string::npos);
    const testing::ZebFile zeb = testing::ReadZeb(ReadAll(c));
    ASSERT_EQ(zeb.error, "");
    ASSERT_EQ(zeb.Ids(), (std::vector<std::int32_t>{1, 3, 16, 14, 18, 19, 17, 8, 9, 15, 20, -1}));
    EXPECT_EQ(zeb.chunks[8].Int(0), 8);  // the third save splits once more: two new vertices
    EXPECT_EQ(zeb.chunks[9].Int(8), 7);
    EXPECT_EQ(zeb.chunks[9].Int(12), 6);
    EXPECT_EQ(zeb.chunks[9].Int(16), 5);
}

// A failed save prints the error box and sets the exit status; later saves still run.
TEST_F(CliFiles, FailedSaveExitsOneAndLaterSavesRun) {
    const fs::path zeb = dir / "out.zeb", h = dir / "out.h";
#ifdef _WIN32
    // Windows has no device that refuses every write: a read-only file takes its place.
    const fs::path unwritable = dir / "readonly.h";
    std::ofstream(unwritable, std::ios::binary) << "kept";
    fs::permissions(unwritable, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
#else
    const fs::path unwritable = "/dev/full";
#endif
    const ProcessResult r = Cli({"--zeb", (dir / "missing" / "x.zeb").string(), "--zeb", zeb.string(), "--include",
                                 unwritable.string(), "--include", h.string(), "assimp/cubes_with_alpha.3DS"});
#ifdef _WIN32
    EXPECT_EQ(ReadAll(unwritable), "kept");
    fs::permissions(unwritable, fs::perms::owner_write, fs::perm_options::add);
#endif
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "I/O Error: Can't write this File\nI/O Error: Can't write this File\n");
    EXPECT_EQ(testing::ReadZeb(ReadAll(zeb)).error, "");
    EXPECT_NE(ReadAll(h).find("} // End of CreateMeshesArray() \r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(CliFiles, SuccessfulSavesExitZeroAndPrintNothing) {
    const fs::path zeb = dir / "out.zeb", h = dir / "out.h";
    const ProcessResult r =
        Cli({"--zeb", zeb.string(), "--include", h.string(), "assimp/cube_with_diffuse_texture.3DS"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(testing::ReadZeb(ReadAll(zeb)).error, "");
    EXPECT_TRUE(ReadAll(h).starts_with(
        "/* Mesh data for Vexalon applications, generated by TRIVERT. */\r\n\r\n#define QUADER01 0\r\n"));
}

// --progress adds, off a terminal and for steps shorter than a second, exactly one closing
// line on standard error; standard output, standard error before it, the files and the exit
// status are those of the same command without it.
TEST_F(CliFiles, ProgressAddsOneClosingLineAndNothingElse) {
    const std::string input = "assimp/cube_with_diffuse_texture.3DS";
    const std::string zeb = (dir / "out.zeb").string(), h = (dir / "out.h").string();
    const std::string missing = (dir / "missing" / "x.zeb").string();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        // The closing line with SIZE(path) for the size of that file and T for the time.
        std::string closing;
    };
    const Case cases[] = {
        {"saves",
         {"--info", "--zeb", zeb, "--include", h, input},
         "read " + input + " (SIZE(" + input + "), 1 object); wrote " + zeb + " (SIZE(" + zeb + "), 1 object), " + h +
             " (SIZE(" + h + "), 1 object); T s"},
        {"failed save",
         {"--zeb", missing, "--zeb", zeb, input},
         "read " + input + " (SIZE(" + input + "), 1 object); wrote " + missing + " (failed), " + zeb + " (SIZE(" +
             zeb + "), 1 object); T s"},
        {"failed load", {"--list", "no-such-file.3ds"}, "read no-such-file.3ds (failed); wrote nothing; T s"},
    };
    for (const Case& c : cases) {
        const ProcessResult plain = Cli(c.args);
        std::vector<std::string> withProgress = c.args;
        withProgress.insert(withProgress.begin(), "--progress");
        const ProcessResult shown = Cli(withProgress);
        // The sizes of the files as they now are.
        std::string expected = c.closing;
        for (std::size_t at; (at = expected.find("SIZE(")) != std::string::npos;) {
            const std::size_t end = expected.find(')', at);
            const fs::path name = expected.substr(at + 5, end - at - 5);
            const fs::path file = name.is_absolute() ? name : TRIVERT_TESTDATA_DIR / name;
            expected.replace(at, end + 1 - at, std::to_string(fs::file_size(file)) + " bytes");
        }
        EXPECT_EQ(shown.status, plain.status) << c.what;
        EXPECT_EQ(shown.out, plain.out) << c.what;
        // The time taken, "; 0.05 s", read as "; T s".
        std::string timeless = shown.err;
        const std::size_t time = timeless.rfind("; ");
        if (time != std::string::npos && timeless.ends_with(" s\n"))
            timeless.replace(time + 2, timeless.size() - time - 5, "T");
        EXPECT_EQ(timeless, plain.err + "trivert-cli: " + expected + "\n") << c.what;
    }
}

// While a step runs the line follows it: off a terminal one line per period, on a terminal
// one line rewritten in place and blanked when the step ends, before the closing line.
TEST(CliProgressReport, LineFollowsTheRunningStep) {
    for (const bool terminal : {false, true}) {
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        const std::string live = "trivert-cli: writing out.h: 3 of 10 objects, 1.5 MB";
        {
            ProgressReport::Settings settings;
            settings.show = true;
            settings.out = out;
            settings.terminal = terminal;
            settings.period = std::chrono::milliseconds(5);
            ProgressReport report(settings);
            WorkProgress& progress = report.BeginWrite("folder/out.h");
            progress.StartWriting(10);
            for (int i = 0; i < 3; ++i) progress.ObjectWritten();
            progress.Wrote(1500000);
            // Until the printing thread has shown the step.
            for (int wait = 0; wait < 1000 && std::ftell(out) < static_cast<long>(live.size()); ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            report.End(IoResult::Success());
            report.Finish();
        }
        std::rewind(out);
        std::string text(4096, '\0');
        text.resize(std::fread(text.data(), 1, text.size(), out));
        std::fclose(out);
        const std::string closing = "trivert-cli: read nothing; wrote folder/out.h (1500000 bytes, 3 objects); ";
        const std::string blank = "\r" + std::string(live.size(), ' ') + "\r";
        const std::string shown = terminal ? "\r" + live : live + "\n";
        EXPECT_TRUE(text.starts_with(shown)) << terminal << ": " << text;
        const std::size_t end = text.find(closing);
        ASSERT_NE(end, std::string::npos) << terminal << ": " << text;
        EXPECT_EQ(text.substr(end - (terminal ? blank.size() : 1), terminal ? blank.size() : 1),
                  terminal ? blank : "\n")
            << terminal;
    }
}

#ifndef _WIN32
// Ctrl+C during a save stops it as a cancel does: no temporary file is left beside the
// target, the earlier file stays, and the program still ends by that signal.
TEST_F(CliFiles, InterruptedSaveLeavesNoTemporaryFile) {
    const std::string input = Write("large.3ds", testing::LargeScene(40, 32768));
    const fs::path target = dir / "out.h";
    testing::WriteText(target, "earlier");
    const std::string cli = TRIVERT_CLI_PATH;
    std::vector<std::string> args = {cli, "--include", target.string(), input};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Ctrl+C as in a terminal, even when this runner ignores it.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t interrupt;
    ::sigemptyset(&interrupt);
    ::sigaddset(&interrupt, SIGINT);
    ::posix_spawnattr_setsigdefault(&attributes, &interrupt);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, cli.c_str(), nullptr, &attributes, argv.data(), environ), 0);
    ::posix_spawnattr_destroy(&attributes);
    // Once the save has begun: its temporary file is there.
    auto writing = [&] { return testing::Listing(dir).size() > 2; };
    for (int wait = 0; wait < 20000 && !writing(); ++wait) std::this_thread::sleep_for(std::chrono::microseconds(500));
    ASSERT_TRUE(writing()) << "the save never began";
    ::kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_EQ(testing::Listing(dir), (std::set<std::string>{"large.3ds", "out.h"}));
    EXPECT_EQ(testing::ReadAll(target), "earlier");
}
#endif

}  // namespace
}  // namespace trivert
