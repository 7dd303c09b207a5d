// trivert-cli: its output for the real fixture files, usage errors and path limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/Build3ds.h"
#include "support/LoadHelpers.h"
#include "support/Process.h"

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
        dir = fs::temp_directory_path() / ("trivert_cli_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const build3ds::Bytes& bytes) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    fs::path dir;
};

// Every section of the fixture folder's MANIFEST.md gives the expected --info --list output.
TEST(CliManifest, InfoAndListMatchForEveryFixture) {
    std::ifstream in(testing::TestDataPath("MANIFEST.md"));
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    const std::string manifest = text.str();
    const std::regex section(R"(## (\S+)\n\n```\n([\s\S]*?)```)");
    int files = 0;
    for (auto it = std::sregex_iterator(manifest.begin(), manifest.end(), section); it != std::sregex_iterator(); ++it) {
        const std::string file = (*it)[1];
        const std::string expected = (*it)[2];
        const ProcessResult r = Cli({"--info", "--list", file});
        EXPECT_EQ(r.out + r.err + "exit " + std::to_string(r.status) + "\n", expected) << file;
        ++files;
    }
    EXPECT_GT(files, 0);
}

TEST(Cli, InfoPrintsBeforeListAndEachOnce) {
    const ProcessResult once = Cli({"--info", "--list", "assimp/test1.3ds"});
    const ProcessResult shuffled = Cli({"--list", "--info", "--list", "assimp/test1.3ds", "--info"});
    EXPECT_EQ(shuffled.out, once.out);
    EXPECT_EQ(shuffled.status, 0);
}

TEST(Cli, UsageErrorsExitWithTwoAndOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {},                                                  // no INPUT
        {"--bogus", "assimp/test1.3ds"},                     // unknown option
        {"assimp/test1.3ds", "--wrap"},                      // missing argument
        {"assimp/test1.3ds", "assimp/fels.3ds"},             // two inputs
        {"--wrap", "9", "assimp/test1.3ds"},                 // index out of range
        {"--add", "99999999999999999999", "assimp/test1.3ds"},
        {"--skip", "Box01,Nope", "assimp/test1.3ds"},        // name of no object
        {"--uvmap", "0,,1", "assimp/test1.3ds"},             // empty token
        {"--no-wrap", "box01", "assimp/test1.3ds"},          // names compare byte for byte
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

TEST(Cli, DoubleDashEndsTheOptions) {
    const ProcessResult r = Cli({"--", "--info"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "I/O Error: Can't open this File\n");
}

TEST(Cli, LoadFailuresPrintTheErrorBox) {
    struct Case {
        std::string input, message;
    } cases[] = {
        {"missing.3ds", "Can't open this File"},
        {"assimp", "Can't open this File"},
        {"online3dviewer/wrong.3ds", "This is not a 3DStudio File"},
        {std::string(200, 'x'), "File name too long"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = Cli({"--info", c.input});
        EXPECT_EQ(r.status, 1) << c.input;
        EXPECT_EQ(r.err, "I/O Error: " + c.message + "\n");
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

TEST_F(CliFiles, SavesWithoutObjectsCreateNoFile) {
    const std::string input = Write("materials.3ds", build3ds::File({build3ds::Mdata({build3ds::MatEntry({build3ds::MatName("M")})})}));
    const std::string h = (dir / "out.h").string(), zeb = (dir / "out.zeb").string();
    const ProcessResult r = Cli({"--include", h, "--zeb", zeb, input});
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(fs::exists(h));
    EXPECT_FALSE(fs::exists(zeb));
}

TEST_F(CliFiles, TooLongSavePathSkipsThatSaveOnly) {
    const std::string zeb = (dir / "out.zeb").string();
    const ProcessResult r = Cli({"--include", "/tmp/" + std::string(200, 'h') + ".h", "--zeb", zeb, "assimp/test1.3ds"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "I/O Error: File name too long\n");
    EXPECT_TRUE(fs::exists(zeb));
}

}  // namespace
}  // namespace trivert
