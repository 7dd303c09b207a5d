// trivert-cli --textures: the pictures the saved files name, copied beside them byte for byte;
// the names and pictures it skips, and how the run then ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "load/LoadScene.h"
#include "save/Textures.h"
#include "scene/SceneStore.h"
#include "support/Build3ds.h"
#include "support/FileHelpers.h"
#include "support/Process.h"
#include "support/TestFolder.h"

namespace trivert {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;
using testing::ReadAll;

ProcessResult Cli(std::vector<std::string> args, const std::string& cwd = TRIVERT_TESTDATA_DIR) {
    args.insert(args.begin(), TRIVERT_CLI_PATH);
    return testing::RunProcess(args, cwd);
}

// The texture names of the include file's material table (MatInfo's second string of each
// entry), without the empty ones.
std::set<std::string> HeaderTextureNames(std::string header) {
    std::erase(header, '\r');  // the include file's lines end in CR LF
    std::set<std::string> names;
    const std::regex entry("\\n\"(?:[^\"\\\\]|\\\\.)*\",\\n\\s*\"((?:[^\"\\\\]|\\\\.)*)\",\\n");
    for (std::sregex_iterator it(header.begin(), header.end(), entry), end; it != end; ++it) {
        if (!(*it)[1].str().empty()) names.insert((*it)[1].str());
    }
    return names;
}

// The bytes of the picture the scene at `input` names `name`: embedded in it, or beside it.
std::string SourcePicture(const std::string& input, const std::string& name) {
    auto store = std::make_unique<SceneStore>();
    EXPECT_TRUE(LoadSceneFile(*store, input).Ok());
    if (const EmbeddedImage* image = FindEmbeddedImage(*store, name))
        return std::string(reinterpret_cast<const char*>(image->Bytes.data()), image->Bytes.size());
    const TextureLocation location = FindTextureFile(LoadedFileFolder(*store), name);
    EXPECT_FALSE(location.path.empty()) << name;
    return ReadAll(location.path);
}

class CliTextures : public testing::TestFolder {
protected:
    CliTextures() : TestFolder("trivert_textures_") {}
    std::string Write3ds(const std::string& name, const build3ds::Bytes& bytes) {
        testing::WriteText(dir / name, std::string(bytes.begin(), bytes.end()));
        return (dir / name).string();
    }
};

// The real textured scenes: pictures beside a .3ds in other letter case, and images
// embedded in .glb files. Every picture the include file names arrives, identical.
TEST_F(CliTextures, RealScenesBringEveryPictureTheHeaderNames) {
    const std::string models = "models/online3dviewer/gltf/";
    const std::vector<std::pair<std::string, std::set<std::string>>> scenes = {
        {"assimp/test1.3ds", {"IMAGE1.JPG", "CWALL02.JPG", "IMAGE2.JPG"}},
        {"assimp/cube_with_diffuse_texture.3DS", {"TEST.PNG"}},
        {models + "BoxTextured/glTF-Binary/BoxTextured.glb", {"CesiumLogoFlat.png"}},
        {models + "DamagedHelmet/glTF-Binary/DamagedHelmet.glb", {"image0.jpg"}},
    };
    for (const auto& [scene, expected] : scenes) {
        const std::string input = std::string(TRIVERT_TESTDATA_DIR) + "/" + scene;
        const fs::path out = dir / fs::path(scene).stem();
        fs::create_directories(out);
        const ProcessResult r = Cli({"--include", (out / "scene.h").string(), "--textures", out.string(), input});
        ASSERT_EQ(r.status, 0) << scene << r.err;
        EXPECT_EQ(r.err, "") << scene;
        const std::set<std::string> named = HeaderTextureNames(ReadAll(out / "scene.h"));
        if (!expected.empty()) {
            EXPECT_EQ(named, expected) << scene;
        }
        EXPECT_FALSE(named.empty()) << scene;
        std::set<std::string> pictures = testing::Listing(out);
        pictures.erase("scene.h");
        EXPECT_EQ(pictures, named) << scene;
        for (const std::string& name : named) {
            EXPECT_TRUE(ReadAll(out / name) == SourcePicture(input, name)) << scene << ": " << name;
        }
    }
}

// A small scene whose materials name a picture beside it, one that is nowhere, and names
// that are no plain file name; two materials share one picture.
build3ds::Bytes SceneNaming(const std::vector<std::string>& pictures) {
    using namespace build3ds;
    const std::vector<V3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<Chunk> chunks;
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        const std::string material = "Mat" + std::to_string(k);
        chunks.push_back(MatEntry({MatName(material), TexMap({MapName(pictures[k])})}));
        chunks.push_back(Mesh("Obj" + std::to_string(k), {PointArray(triangle), TexVerts({{0, 0}, {1, 0}, {0, 1}}),
                                                          FaceArray({{0, 1, 2, 7}}, {MatGroup(material, {0})})}));
    }
    return File({Version(), Mdata(std::move(chunks))});
}

TEST_F(CliTextures, MissingPicturesAndUnwritableNamesWarnAndTheRunSucceeds) {
    testing::WriteText(dir / "wood.png", "wood picture");
    testing::WriteText(dir / "Stone.JPEG", "stone picture");
    const std::string input =
        Write3ds("scene.3ds", SceneNaming({"wood.png", "gone.png", "../up.png", "sub/x.png", "C:\\t.png", "stone.gif",
                                           "wood.png", "a?b.png", "nul.png"}));
    const fs::path out = dir / "out" / "textures";
    const ProcessResult r = Cli({"--zeb", (dir / "scene.zeb").string(), "--textures", out.string(), input});
    EXPECT_EQ(r.status, 0) << r.err;
    // The picture of another extension keeps the name the material gives it.
    EXPECT_EQ(testing::Listing(out), (std::set<std::string>{"wood.png", "stone.gif"}));
    EXPECT_EQ(ReadAll(out / "stone.gif"), "stone picture");
    EXPECT_FALSE(fs::exists(dir / "out" / "up.png"));
    for (const std::string name : {"gone.png", "../up.png", "sub/x.png", "C:\\t.png", "a?b.png", "nul.png"}) {
        EXPECT_NE(r.err.find("trivert-cli: warning: texture '" + name + "'"), std::string::npos) << name << r.err;
    }
    EXPECT_NE(r.err.find("'gone.png' (material Mat1): not found"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("wood.png"), std::string::npos) << r.err;
}

// Without a save, the pictures of the objects a save would write; a picture already in the
// folder is replaced; a folder that cannot be made is an error.
TEST_F(CliTextures, CopiesThePicturesOfTheWrittenObjectsAndReplacesOldOnes) {
    testing::WriteText(dir / "a.png", "new a");
    testing::WriteText(dir / "b.png", "b");
    const std::string input = Write3ds("scene.3ds", SceneNaming({"a.png", "b.png"}));
    const fs::path out = dir / "out";
    fs::create_directories(out);
    testing::WriteText(out / "a.png", "old a, longer than the new one");
    const ProcessResult r = Cli({"--skip", "Obj1", "--textures", out.string(), input});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(testing::Listing(out), (std::set<std::string>{"a.png"}));
    EXPECT_EQ(ReadAll(out / "a.png"), "new a");

    testing::WriteText(dir / "file", "");
    const ProcessResult blocked = Cli({"--textures", (dir / "file").string(), input});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find("I/O Error: Can't write this File\n"), std::string::npos) << blocked.err;
    EXPECT_EQ(ReadAll(dir / "file"), "");
}

TEST(TextureNames, OnlyPlainFileNamesAreWritten) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"crate.png", true},   {"image0.jpg", true}, {"Wall 2.JPG", true}, {"noextension", true}, {".hidden.png", true},
        {"comma,x.png", true}, {"", false},          {".", false},         {"..", false},         {"a/b.png", false},
        {"/abs.png", false},   {"a\\b.png", false},  {"C:x.png", false},   {"a*b.png", false},    {"a\"b.png", false},
        {"a<b>.png", false},   {"a|b.png", false},   {"tab\t.png", false}, {"trailing.", false},  {"space.png ", false},
        {"CON", false},        {"aux.png", false},   {"Com1.jpg", false},  {"lpt9", false},       {"com10.png", true},
        {"console.png", true},
    };
    for (const auto& [name, writable] : cases) EXPECT_EQ(WritableTextureName(name), writable) << name;
}

}  // namespace
}  // namespace trivert
