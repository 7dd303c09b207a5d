// Every real OBJ and glTF file of the shared test data, opened from disk as the Open command
// opens it. Where an independent reader (assimp's command-line program, at test time) finds
// triangles, the file opens with as many; a file the program refuses says why in words of its
// own, never in those of a library it is built with. Compressed glTF geometry opens as its
// uncompressed twin does: the Draco box of the test data, and models that gltfpack compresses
// with meshopt at test time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "importgltf/DracoDecode.h"
#include "importgltf/MeshoptDecode.h"
#include "load/LoadScene.h"
#include "scene/SceneStore.h"
#include "scene/StoreQueries.h"
#include "support/Assimp.h"
#include "support/FileHelpers.h"
#include "support/LoadHelpers.h"
#include "support/Process.h"
#include "support/ProgramOnPath.h"
#include "support/TestFolder.h"

namespace trivert {
namespace {

namespace fs = std::filesystem;

// Builds for this machine link the Draco and meshopt decoders; a cross build may lack them and
// then refuses compressed geometry with a reason.
constexpr bool DECODERS_EXPECTED = TRIVERT_GLTF_DECODERS_EXPECTED;

struct ModelFile {
    std::string relative;  // under the models folder, with '/'
    std::string name;      // the test's name: letters, digits and '_'
};

void PrintTo(const ModelFile& file, std::ostream* os) {
    *os << file.relative;
}

std::string Lowercase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The .obj, .gltf and .glb files under the models folder, in name order.
std::vector<ModelFile> ModelFiles() {
    const fs::path root = testing::TestDataPath("models");
    std::vector<std::string> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const std::string extension = Lowercase(it->path().extension().string());
        if (!it->is_regular_file() || (extension != ".obj" && extension != ".gltf" && extension != ".glb")) continue;
        found.push_back(fs::relative(it->path(), root).generic_string());
    }
    std::sort(found.begin(), found.end());
    std::vector<ModelFile> files;
    std::set<std::string> names;
    for (const std::string& relative : found) {
        std::string name = relative;
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        while (!names.insert(name).second) name += '_';
        files.push_back({relative, name});
    }
    return files;
}

// The triangles a scene draws as `assimp info FILE -tri -sbpt` lists it: the faces of the
// triangle meshes ("    0 (name): [vertices / bones / faces | triangle]"; the meshes are split
// by primitive type, so that a mesh of lines and triangles counts only its triangles), each
// mesh as often as the node hierarchy names it ("(mesh 0, 2)"), as a glTF node that reuses a
// mesh draws it again.
long long AssimpTriangles(const std::string& listing) {
    static const std::regex mesh(R"(^ {4}(\d+) \(.*\): \[\d+ / \d+ / (\d+) \| ([a-z ]+)\]$)");
    static const std::regex uses(R"(\(mesh ([0-9, ]+)\)$)");
    std::vector<long long> triangles;
    long long drawn = 0, listed = 0;
    bool hierarchy = false;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (line.rfind("Node hierarchy", 0) == 0) hierarchy = true;
        if (!hierarchy && std::regex_search(line, m, mesh)) {
            const std::size_t index = std::stoul(m[1]);
            triangles.resize(std::max(triangles.size(), index + 1), 0);
            triangles[index] = m[3] == "triangle" ? std::stoll(m[2]) : 0;
            listed += triangles[index];
        } else if (hierarchy && std::regex_search(line, m, uses)) {
            std::istringstream indices(std::regex_replace(m[1].str(), std::regex(","), " "));
            for (std::size_t index = 0; indices >> index;) drawn += index < triangles.size() ? triangles[index] : 0;
        }
    }
    return hierarchy ? drawn : listed;
}

long long TrianglesOf(const SceneStore& store) {
    long long faces = 0;
    for (int i = 0; i < LiveObjectCount(store); ++i) faces += store.Objects[i].NumFaces;
    return faces;
}

// A refusal names its reason in the program's own words: not empty, and no message of the
// JSON or glTF library the reader is built on.
void ExpectReasonOfItsOwn(const IoResult& result, const std::string& file) {
    const std::string detail = Lowercase(result.Detail());
    EXPECT_FALSE(detail.empty()) << file << " is refused without a reason";
    for (const char* library : {"json.exception", "tinygltf", "nlohmann"}) {
        EXPECT_EQ(detail.find(library), std::string::npos) << file << ": " << result.Detail();
    }
}

// True when the file's geometry is compressed in a way this build has no decoder for, and
// the build is one that may lack it.
bool DecoderMissingFor(const std::string& file) {
    if (DECODERS_EXPECTED) return false;
    const std::string bytes = testing::ReadAll(file);
    return (bytes.find("KHR_draco_mesh_compression") != std::string::npos && !DracoAvailable()) ||
           (bytes.find("EXT_meshopt_compression") != std::string::npos && !MeshoptAvailable());
}

class RealModelFile : public ::testing::TestWithParam<ModelFile> {};

TEST_P(RealModelFile, OpensWithTheTrianglesAssimpFindsOrSaysWhyNot) {
    const std::string file = testing::TestDataPath("models/" + GetParam().relative);
    auto store = std::make_unique<SceneStore>();
    const IoResult result = LoadSceneFile(*store, file);
    if (!result.Ok()) ExpectReasonOfItsOwn(result, file);
    const std::string assimp = testing::AssimpProgram();
    if (assimp.empty()) GTEST_SKIP() << "assimp is not on PATH (Debian's assimp-utils; scripts/install-deps.sh core)";
    const testing::ProcessResult run = testing::RunProcess({assimp, "info", file, "-tri", "-sbpt"});
    const long long expected = run.status == 0 ? AssimpTriangles(run.out) : 0;
    if (expected == 0) return;
    if (!result.Ok() && DecoderMissingFor(file)) return;
    ASSERT_TRUE(result.Ok()) << file << ": " << result.Detail();
    const long long faces = TrianglesOf(*store);
    if (store->ObjectCount == MAX_OBJECTS && result.Detail().find("beyond the first 100") != std::string::npos) {
        EXPECT_LE(faces, expected) << file;
    } else {
        EXPECT_EQ(faces, expected) << file << ": " << result.Detail();
    }
}

INSTANTIATE_TEST_SUITE_P(Models, RealModelFile, ::testing::ValuesIn(ModelFiles()),
                         [](const ::testing::TestParamInfo<ModelFile>& info) { return info.param.name; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RealModelFile);

TEST(RealModelFiles, TheModelsFolderHoldsModels) {
    EXPECT_FALSE(ModelFiles().empty()) << "no .obj, .gltf or .glb file under " << testing::TestDataPath("models");
}

// Damaged copies of a real model: each is refused, with a reason of the program's own.
struct DamageCase {
    const char* what;
    const char* source;  // under the models folder
    const char* file;    // the copy, in the test's folder
    long long keep;      // bytes of the source kept, -1 for all
    const char* binary;  // a buffer file written beside the copy, or nullptr for none
    long long binaryKeep;
};

const DamageCase DAMAGE_CASES[] = {
    {"JSON text cut off in an object", "online3dviewer/gltf/Box/glTF/Box.gltf", "cut.gltf", 1500, "Box0.bin", -1},
    {"binary glTF cut off in its JSON chunk", "online3dviewer/gltf/Box/glTF-Binary/Box.glb", "cut.glb", 900, nullptr,
     0},
    {"binary glTF of a header only", "online3dviewer/gltf/Box/glTF-Binary/Box.glb", "header.glb", 12, nullptr, 0},
    {"buffer file missing", "online3dviewer/gltf/Box/glTF/Box.gltf", "Box.gltf", -1, nullptr, 0},
    {"buffer file shorter than its byteLength", "online3dviewer/gltf/Box/glTF/Box.gltf", "Box.gltf", -1, "Box0.bin",
     500},
};

class DamagedModelFiles : public testing::TestFolder {
protected:
    DamagedModelFiles() : TestFolder("trivert_damaged_models_") {}
    void Copy(const std::string& source, const std::string& target, long long keep) {
        std::string bytes = testing::ReadAll(testing::TestDataPath("models/" + source));
        if (keep >= 0) bytes.resize(static_cast<std::size_t>(keep));
        testing::WriteText(dir / target, bytes);
    }
};

TEST_F(DamagedModelFiles, AreRefusedWithAReasonOfTheirOwn) {
    for (const DamageCase& c : DAMAGE_CASES) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        Copy(c.source, c.file, c.keep);
        if (c.binary != nullptr) {
            Copy((fs::path(c.source).parent_path() / c.binary).generic_string(), c.binary, c.binaryKeep);
        }
        auto store = std::make_unique<SceneStore>();
        const IoResult result = LoadSceneFile(*store, (dir / c.file).string());
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(store->ObjectCount, 0);
        ExpectReasonOfItsOwn(result, c.file);
    }
}

// The positions of every live object of a store.
std::vector<Vec3> PositionsOf(const SceneStore& store) {
    std::vector<Vec3> positions;
    for (int i = 0; i < LiveObjectCount(store); ++i) {
        const MeshObject& o = store.Objects[i];
        positions.insert(positions.end(), o.Vertex.get(), o.Vertex.get() + StoredVertexCount(o));
    }
    return positions;
}

// The largest side of the box around the positions.
float ExtentOf(const std::vector<Vec3>& positions) {
    Vec3 low = {INFINITY, INFINITY, INFINITY}, high = {-INFINITY, -INFINITY, -INFINITY};
    for (const Vec3& p : positions) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    return std::max({high.x - low.x, high.y - low.y, high.z - low.z, 0.0f});
}

// Up to five positions of `from` that have no position of `to` within `tolerance` on every
// axis, as text; empty when each has one.
std::string Unmatched(const std::vector<Vec3>& from, std::vector<Vec3> to, float tolerance) {
    std::sort(to.begin(), to.end(), [](const Vec3& a, const Vec3& b) { return a.x < b.x; });
    std::ostringstream text;
    int shown = 0;
    for (const Vec3& p : from) {
        auto it =
            std::lower_bound(to.begin(), to.end(), p.x - tolerance, [](const Vec3& a, float x) { return a.x < x; });
        bool matched = false;
        for (; it != to.end() && it->x <= p.x + tolerance && !matched; ++it) {
            matched = std::abs(it->y - p.y) <= tolerance && std::abs(it->z - p.z) <= tolerance;
        }
        if (!matched && shown++ < 5) text << " (" << p.x << ", " << p.y << ", " << p.z << ")";
    }
    return text.str();
}

// Quantised positions (Draco's and gltfpack's, 10 bits or more a coordinate) lie within
// this share of the model's size of the positions they stand for.
constexpr float QUANTISATION_SHARE = 2e-3f;

// The two stores hold the same positions as sets, within the quantisation of `quantised`.
void ExpectSamePositions(const SceneStore& quantised, const SceneStore& exact) {
    const std::vector<Vec3> a = PositionsOf(quantised), b = PositionsOf(exact);
    ASSERT_FALSE(b.empty());
    const float tolerance = QUANTISATION_SHARE * ExtentOf(b);
    EXPECT_EQ(Unmatched(a, b, tolerance), "") << "positions that the uncompressed model does not have";
    EXPECT_EQ(Unmatched(b, a, tolerance), "") << "positions of the uncompressed model that are missing";
}

TEST(CompressedModels, DracoBoxOpensAsItsUncompressedTwin) {
    const LoadedScene twin = LoadIntoNewStore(testing::TestDataPath("models/online3dviewer/gltf/Box/glTF/Box.gltf"));
    ASSERT_TRUE(twin.result.Ok()) << twin.result.Detail();
    const std::string file = testing::TestDataPath("models/online3dviewer/gltf/Box/glTF-Draco/Box.gltf");
    const LoadedScene draco = LoadIntoNewStore(file);
    if (!draco.result.Ok()) ExpectReasonOfItsOwn(draco.result, file);
    if (!DECODERS_EXPECTED && !DracoAvailable()) {
        EXPECT_FALSE(draco.result.Ok()) << "a build without Draco's decoder opened Draco geometry";
        return;
    }
    ASSERT_TRUE(draco.result.Ok()) << draco.result.Detail();
    EXPECT_EQ(TrianglesOf(*draco.store), 12);
    ExpectSamePositions(*draco.store, *twin.store);
}

class MeshoptModels : public testing::TestFolder {
protected:
    MeshoptModels() : TestFolder("trivert_meshopt_models_") {}
};

// Models compressed at test time by gltfpack with meshopt (-cc), which also quantises their
// attributes (KHR_mesh_quantization) and moves a node's transform into the positions.
TEST_F(MeshoptModels, GltfpackOutputOpensAsItsSource) {
    const std::string gltfpack = testing::ProgramOnPath("gltfpack");
    if (gltfpack.empty()) GTEST_SKIP() << "gltfpack is not on PATH (Debian's gltfpack; scripts/install-deps.sh core)";
    for (const char* source :
         {"online3dviewer/gltf/Box/glTF/Box.gltf", "online3dviewer/gltf/DamagedHelmet/glTF-Binary/DamagedHelmet.glb"}) {
        SCOPED_TRACE(source);
        const std::string input = testing::TestDataPath(std::string("models/") + source);
        const std::string packed = (dir / (fs::path(source).stem().string() + ".glb")).string();
        const testing::ProcessResult run = testing::RunProcess({gltfpack, "-i", input, "-o", packed, "-cc"});
        ASSERT_EQ(run.status, 0) << run.err;
        const LoadedScene original = LoadIntoNewStore(input);
        ASSERT_TRUE(original.result.Ok()) << original.result.Detail();
        const LoadedScene compressed = LoadIntoNewStore(packed);
        if (!compressed.result.Ok()) ExpectReasonOfItsOwn(compressed.result, packed);
        if (!DECODERS_EXPECTED && !MeshoptAvailable()) {
            EXPECT_FALSE(compressed.result.Ok()) << "a build without the meshopt decoder opened meshopt geometry";
            continue;
        }
        ASSERT_TRUE(compressed.result.Ok()) << compressed.result.Detail();
        EXPECT_EQ(TrianglesOf(*compressed.store), TrianglesOf(*original.store));
        ExpectSamePositions(*compressed.store, *original.store);
    }
}

}  // namespace
}  // namespace trivert
