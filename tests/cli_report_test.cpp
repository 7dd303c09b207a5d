// trivert-cli --report: every real scene's report checked against the published schema and
// against the include file written in the same run; the reports of failed loads and saves.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/Build3ds.h"
#include "support/FileHelpers.h"
#include "support/Manifest.h"
#include "support/Process.h"
#include "support/TestFolder.h"

namespace trivert {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;
using testing::ReadAll;

// Takes its arguments by value because the program's path has to go in front of them. Relative
// scene names, such as those RealScenes gives, are meant from the test data folder.
ProcessResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), TRIVERT_CLI_PATH);
    return testing::RunProcess(args, TRIVERT_TESTDATA_DIR);
}

// Every .3ds of the fixture manifest (those that fail to load too) and every model file.
std::vector<std::string> RealScenes() {
    std::vector<std::string> scenes;
    for (const testing::ManifestEntry& entry : testing::ReadManifest()) scenes.push_back(entry.file);
    const fs::path root = testing::TestDataPath("");
    std::vector<std::string> models;
    for (const auto& file : fs::recursive_directory_iterator(testing::TestDataPath("models"))) {
        std::string extension = file.path().extension().string();
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The extension was put in lower case first, so a file ending in .OBJ or .GLB counts too.
        if (file.is_regular_file() && (extension == ".obj" || extension == ".gltf" || extension == ".glb"))
            models.push_back(fs::relative(file.path(), root).generic_string());
    }
    // Directory iteration has no specified order; sorting the models keeps the order of the
    // scenes, and so the numbers of their output folders, the same from run to run.
    std::sort(models.begin(), models.end());
    scenes.insert(scenes.end(), models.begin(), models.end());
    return scenes;
}

// Builds for another machine run their tests without the host's Python.
bool HasSchemaChecker() {
    return !std::string_view(TRIVERT_PYTHON).empty();
}

// Validates each report against docs/report.schema.json with Python's jsonschema; returns
// what it printed for the reports that do not validate (empty when all do).
std::string SchemaProblems(const std::vector<fs::path>& reports) {
    // Without Python the result is empty as well, so an empty string alone does not prove that the
    // reports were checked; a caller that must tell the two apart asks HasSchemaChecker.
    if (!HasSchemaChecker()) return "";
    // With -c, Python puts "-c" itself in sys.argv[0], so the schema is argv[1] and the reports
    // start at argv[2]. One interpreter checks all the reports, and the schema itself is checked
    // before them.
    std::vector<std::string> args = {TRIVERT_PYTHON, "-c",
                                     "import json, sys, jsonschema\n"
                                     "schema = json.load(open(sys.argv[1]))\n"
                                     "jsonschema.Draft202012Validator.check_schema(schema)\n"
                                     "checker = jsonschema.Draft202012Validator(schema)\n"
                                     "for path in sys.argv[2:]:\n"
                                     "    for error in checker.iter_errors(json.load(open(path))):\n"
                                     "        print(path, list(error.absolute_path), error.message)\n",
                                     TRIVERT_REPORT_SCHEMA};
    for (const fs::path& report : reports) args.push_back(report.string());
    const ProcessResult r = testing::RunProcess(args);
    // The script exits with 0 even when reports do not validate, its findings being on standard
    // output. Another status means the script itself broke off, for instance because jsonschema is
    // not installed, and is turned into text so that it cannot pass for "no problems".
    return r.status == 0 ? r.out : "python exited " + std::to_string(r.status) + ": " + r.err;
}

// Parse copies the strings into the document, so the temporary text may go. The check is an EXPECT
// because gtest's ASSERT macros cannot be used in a function that returns a value; after a parse
// error the caller gets a null document.
rapidjson::Document Parsed(const fs::path& report) {
    rapidjson::Document json;
    json.Parse(ReadAll(report).c_str());
    EXPECT_FALSE(json.HasParseError()) << report;
    return json;
}

// Each written object's C names, and each material constant, are the ones the include file
// of the same run defines.
void ExpectNamesOfTheHeader(const rapidjson::Document& report, const std::string& header, const std::string& scene) {
    // The header must have its carriage returns removed beforehand: the #define patterns below
    // expect the line feed straight after the number.
    for (const auto& object : report["objects"].GetArray()) {
        if (!object["written"].GetBool()) {
            // An object that was not written must have no "c" member at all. The loop moves on
            // here because rapidjson's operator[] asserts on a member that is missing.
            EXPECT_FALSE(object.HasMember("c")) << scene;
            continue;
        }
        const auto& c = object["c"];
        const std::string index = std::to_string(c["meshIndex"].GetInt());
        // The closing line feed makes the number match whole: without it, index 1 would also be
        // found in a line that defines 12.
        EXPECT_NE(header.find("#define " + std::string(c["constant"].GetString()) + " " + index + "\n"),
                  std::string::npos)
            << scene << ": " << c["constant"].GetString();
        const std::string vertex = c["vertex"].GetString();
        EXPECT_NE(header.find("float " + vertex + "[][3] = {"), std::string::npos) << scene << ": " << vertex;
        EXPECT_NE(header.find("(float *)" + std::string(c["normals"].GetString()) + ";"), std::string::npos) << scene;
        EXPECT_NE(header.find("(int *)" + std::string(c["faces"].GetString()) + ";"), std::string::npos) << scene;
        // Drops the first seven characters of the vertex array's name and puts Material_ before
        // the rest, so seven characters followed by Hull are looked up as Material_Hull. A name
        // shorter than seven would make substr throw.
        EXPECT_NE(header.find("int   Material_" + vertex.substr(7) + "  = " + c["material"].GetString() + ";"),
                  std::string::npos)
            << scene;
    }
    for (const auto& material : report["materials"].GetArray()) {
        const std::string line = "#define " + std::string(material["constant"].GetString()) + " " +
                                 std::to_string(material["index"].GetInt()) + "\n";
        EXPECT_NE(header.find(line), std::string::npos) << scene << ": " << line;
    }
}

class CliReport : public testing::TestFolder {
protected:
    CliReport() : TestFolder("trivert_report_") {}
};

// Runs the CLI once per scene with every kind of output, and compares the report with the exit
// status, the files on disk and the include file. Scenes that fail to load stay in the list, since
// they must produce a report too.
TEST_F(CliReport, EveryRealScenesReportFollowsTheSchemaAndTheHeader) {
    std::vector<fs::path> reports;
    int loaded = 0;
    for (const std::string& scene : RealScenes()) {
        // Each pass adds one report or ends the test, so the count gives every scene a folder of
        // its own: 0, 1, 2 and so on. The scene's name would not do as well, as it can contain
        // slashes.
        const fs::path out = dir / std::to_string(reports.size());
        fs::create_directories(out);
        const fs::path report = out / "report.json";
        const ProcessResult r = Cli({"--include", (out / "scene.h").string(), "--zeb", (out / "scene.zeb").string(),
                                     "--textures", (out / "textures").string(), "--report", report.string(), scene});
        ASSERT_TRUE(fs::exists(report)) << scene << ": exit status " << r.status << ", " << r.err;
        reports.push_back(report);
        const rapidjson::Document json = Parsed(report);
        ASSERT_TRUE(json.IsObject()) << scene;
        EXPECT_EQ(json["exitStatus"].GetInt(), r.status) << scene;
        // The folder is new for this scene, so scene.h can only come from this run; its presence
        // is taken as the sign that the load succeeded.
        EXPECT_EQ(json["input"]["ok"].GetBool(), fs::exists(out / "scene.h")) << scene;
        if (!json["input"]["ok"].GetBool()) continue;
        ++loaded;
        std::string header = ReadAll(out / "scene.h");
        std::erase(header, '\r');  // the include file's lines end in CR LF
        ExpectNamesOfTheHeader(json, header, scene);
        for (const auto& save : json["saves"].GetArray()) {
            if (save["ok"].GetBool()) {
                // A save reported as failed is let through here; only the sizes of successful ones
                // are compared with the disk.
                EXPECT_EQ(save["bytes"].GetUint64(), fs::file_size(save["path"].GetString()));
            }
        }
    }
    // Keeps the test from passing when no scene loaded and the header checks were never reached.
    EXPECT_GT(loaded, 0);
    // The skip comes last so that the checks that need no Python have run, and their failures are
    // recorded, before the test is marked as skipped.
    EXPECT_EQ(SchemaProblems(reports), "");
    if (!HasSchemaChecker()) GTEST_SKIP() << "no Python to check the reports against the schema";
}

// A save that fails, a picture that is missing and an object left out all appear, and the
// report is written; so is the report of a load that fails.
TEST_F(CliReport, FailuresAreReported) {
    using namespace build3ds;
    const std::vector<V3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const auto mesh = [&](const char* name) {
        return Mesh(name, {PointArray(triangle), FaceArray({{0, 1, 2, 7}}, {MatGroup("Mat", {0})})});
    };
    // Both meshes use the material Mat, whose image gone.png is never created in the test folder,
    // so the search for it has to fail.
    const Bytes scene = File(
        {Version(), Mdata({MatEntry({MatName("Mat"), TexMap({MapName("gone.png")})}), mesh("Kept"), mesh("Left")})});
    testing::WriteText(dir / "scene.3ds", std::string(scene.begin(), scene.end()));
    const fs::path failed = dir / "failed.json";
    // The include file goes into a folder that does not exist, so that save fails, while the .zeb
    // after it has a usable path: one failed save must not stop the next.
    const ProcessResult r = Cli({"--skip", "Left", "--include", (dir / "no such folder" / "a.h").string(), "--zeb",
                                 (dir / "a.zeb").string(), "--textures", (dir / "tex").string(), "--report",
                                 failed.string(), (dir / "scene.3ds").string()});
    EXPECT_EQ(r.status, 1);
    const fs::path unloaded = dir / "unloaded.json";
    const ProcessResult none =
        Cli({"--zeb", (dir / "b.zeb").string(), "--report", unloaded.string(), (dir / "no such scene.3ds").string()});
    EXPECT_EQ(none.status, 1);
    ASSERT_EQ(SchemaProblems({failed, unloaded}), "");

    const rapidjson::Document json = Parsed(failed);
    EXPECT_EQ(json["exitStatus"].GetInt(), 1);
    const auto& saves = json["saves"];
    // The include file and the .zeb, in that order; the textures are reported apart, under
    // "textures". The size is asserted first because the lines below index into the array.
    ASSERT_EQ(saves.Size(), 2u);
    EXPECT_FALSE(saves[0]["ok"].GetBool());
    EXPECT_STREQ(saves[0]["failure"]["message"].GetString(), "Can't write this File");
    EXPECT_TRUE(saves[1]["ok"].GetBool());
    EXPECT_EQ(saves[1]["bytes"].GetUint64(), fs::file_size(dir / "a.zeb"));
    const auto& picture = json["textures"]["pictures"][0];
    EXPECT_STREQ(picture["found"].GetString(), "missing");
    EXPECT_STREQ(picture["outcome"].GetString(), "missing");
    ASSERT_EQ(json["warnings"].Size(), 1u);
    // The warning in the report must also appear, word for word, on standard error.
    EXPECT_NE(r.err.find(json["warnings"][0].GetString()), std::string::npos) << r.err;
    const auto& leftOut = json["leftOut"];
    // The object skipped by --skip comes first, then an entry for the texture.
    ASSERT_EQ(leftOut.Size(), 2u);
    EXPECT_STREQ(leftOut[0]["name"].GetString(), "Left");
    EXPECT_STREQ(leftOut[1]["kind"].GetString(), "texture");

    const rapidjson::Document failedLoad = Parsed(unloaded);
    EXPECT_FALSE(failedLoad["input"]["ok"].GetBool());
    EXPECT_STREQ(failedLoad["input"]["failure"]["message"].GetString(), "Can't open this File");
    // A .zeb was asked for, yet no save is listed, not even as failed, when the load fails.
    EXPECT_EQ(failedLoad["saves"].Size(), 0u);
}

// A report that cannot be written is an error of its own; the saves are done.
TEST_F(CliReport, UnwritableReportFailsTheRun) {
    // Only the report's path is unusable, as its folder "none" does not exist, so the exit status
    // of 1 comes from the report alone.
    const ProcessResult r =
        Cli({"--zeb", (dir / "a.zeb").string(), "--report", (dir / "none" / "r.json").string(), "assimp/test1.3ds"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("I/O Error: Can't write this File\n"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(dir / "a.zeb"));
}

}  // namespace
}  // namespace trivert
