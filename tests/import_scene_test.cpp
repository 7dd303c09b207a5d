// What every format beside 3D Studio shares: large meshes split into objects the store can
// hold, the store's capacities, and the choice of reader by a file's content and name, with
// 3D Studio files loaded through the front door as the 3D Studio loader loads them.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "load/LoadScene.h"
#include "import3ds/Load3ds.h"
#include "os/Path.h"
#include "os/ProcessId.h"
#include "support/BuildGltf.h"
#include "support/ConvertAll.h"
#include "support/FileHelpers.h"
#include "support/LoadHelpers.h"

namespace trivert {
namespace {

namespace fs = std::filesystem;
using testing::gltf::Buffer;
using testing::gltf::Bytes;

// The result starts as a success, so a test has to assign what the reader returned before it
// checks it.
struct Loaded {
    std::unique_ptr<SceneStore> store = std::make_unique<SceneStore>();
    IoResult result = IoResult::Success();
};

TEST(ImportSplit, MeshesBeyondTheObjectLimitsBecomeSeveralObjects) {
    // In the first case each triangle has three vertices of its own, so a part is full at 65535 /
    // 3 = 21845 triangles, and the other 1489 need 4467 vertices. In the second the 30 vertices
    // are shared and the face limit decides: 66000 - 65535 = 465. Those 465 still use all 30
    // vertices, so the second part gets its own copy of each.
    struct Case {
        const char* what;
        std::size_t vertices;   // positions of the mesh
        std::size_t triangles;  // each over vertices 3t, 3t+1, 3t+2 (mod vertices)
        std::vector<int> partVertices;
        std::vector<int> partFaces;
    };
    const Case cases[] = {
        {"70,002 vertices", 70002, 23334, {65535, 4467}, {21845, 1489}},
        {"66,000 faces over 30 vertices", 30, 66000, {30, 30}, {65535, 465}},
    };
    for (const Case& c : cases) {
        Buffer b;
        std::vector<float> positions;
        // Each vertex carries its own index as x, so a corner can be traced back to the file after
        // the split has renumbered it. The indices are small enough for a float to hold them
        // exactly.
        for (std::size_t v = 0; v < c.vertices; ++v) positions.insert(positions.end(), {float(v), float(v % 7), 0.5f});
        std::vector<std::uint32_t> indices;
        for (std::size_t t = 0; t < c.triangles; ++t)
            for (std::size_t k = 0; k < 3; ++k) indices.push_back(static_cast<std::uint32_t>((3 * t + k) % c.vertices));
        b.Floats(positions, "VEC3");
        // The indices go up to 70001, which 16 bits cannot hold.
        b.Indices32(indices);
        Loaded l;
        l.result = LoadGltfFromMemory(*l.store,
                                      b.Glb("\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},"
                                            "\"indices\":1}]}],\"nodes\":[{\"name\":\"big\",\"mesh\":0}]"),
                                      NoSideFiles());
        ASSERT_TRUE(l.result.Ok()) << c.what;
        ASSERT_EQ(l.store->ObjectCount, static_cast<int>(c.partFaces.size())) << c.what;
        // Runs on from one part to the next and so counts the triangles in the order of the file.
        std::size_t t = 0;
        for (int i = 0; i < l.store->ObjectCount; ++i) {
            const MeshObject& o = l.store->Objects[i];
            // The first part keeps the node's name and later ones get a number starting at 2:
            // "big", "big_2".
            EXPECT_STREQ(o.Name, i == 0 ? "big" : ("big_" + std::to_string(i + 1)).c_str()) << c.what;
            EXPECT_EQ(o.NumVertex, c.partVertices[static_cast<std::size_t>(i)]) << c.what << " part " << i;
            EXPECT_EQ(o.NumFaces, c.partFaces[static_cast<std::size_t>(i)]) << c.what << " part " << i;
            // Every face keeps its corners' positions, in the order of the file.
            for (int f = 0; f < o.NumFaces; ++f, ++t) {
                const Face& face = o.Faces[f];
                const std::uint16_t corners[3] = {face.a, face.b, face.c};
                for (std::size_t k = 0; k < 3; ++k) {
                    // Faces index the vertices of their own part, so each corner must lie below
                    // that part's count. This comes first because the next line reads the vertex.
                    ASSERT_LT(corners[k], o.NumVertex);
                    ASSERT_EQ(o.Vertex[corners[k]].x, float(indices[3 * t + k])) << c.what << " face " << t;
                }
            }
        }
        // The parts together must hold each triangle once, with none lost or repeated at the seam.
        EXPECT_EQ(t, c.triangles) << c.what;
    }
}

// `count` nodes n0, n1, ... each drawing one triangle with its own material m0, m1, ...
Bytes ManyNodes(int count) {
    // The meshes share one list of positions, so the file stays small however many nodes it has.
    Buffer b;
    b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    std::string meshes, nodes, materials;
    for (int k = 0; k < count; ++k) {
        const std::string n = std::to_string(k);
        // JSON allows no comma before the first element or after the last, so each element but the
        // first brings its own.
        const char* comma = k ? "," : "";
        meshes.append(comma)
            .append("{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"material\":")
            .append(n)
            .append("}]}");
        nodes.append(comma).append("{\"name\":\"n").append(n).append("\",\"mesh\":").append(n).append("}");
        materials.append(comma).append("{\"name\":\"m").append(n).append("\"}");
    }
    // Node k draws mesh k with material k, so n99 must end up with m99.
    return b.Glb("\"meshes\":[" + meshes + "],\"nodes\":[" + nodes + "],\"materials\":[" + materials + "]");
}

TEST(ImportSplit, KeepsTheStoresCapacitiesAndSaysWhatWasLeftOut) {
    Loaded l;
    // Three more than the store holds, of objects and materials alike. The load still succeeds,
    // and the detail names what was dropped, materials first.
    l.result = LoadGltfFromMemory(*l.store, ManyNodes(103), NoSideFiles());
    ASSERT_TRUE(l.result.Ok());
    EXPECT_EQ(l.store->ObjectCount, MAX_OBJECTS);
    EXPECT_EQ(l.store->MaterialCount, MAX_MATERIALS);
    EXPECT_STREQ(l.store->Objects[99].Name, "n99");
    EXPECT_STREQ(l.store->Objects[99].MaterialName, "m99");
    EXPECT_EQ(l.result.Detail(),
              "left out 3 materials beyond the first 100 (m100, m101, m102); "
              "3 objects beyond the first 100 (n100, n101, n102)");
    // Counts the triangles of the objects kept, not of the 103 in the file.
    EXPECT_EQ(l.store->TotalFaces, 100);
    EXPECT_EQ(l.store->Rows[99].Add, 1);
}

TEST(ImportFormat, PicksTheReaderByContentThenName) {
    struct Case {
        std::string head;
        const char* path;
        SceneFormat format;
    };
    // Where the content gives no answer the name decides, in upper or lower case: an empty head
    // with "ship.GLB" is glTF. Where the name says nothing the content does: "ship.txt" with
    // vertex and face lines is OBJ. Being picked does not mean being readable, as "hello" in
    // "ship.OBJ" shows.
    const Case cases[] = {
        {"MM\x10\0\0\0", "ship.obj", SceneFormat::Studio3ds},  // the magic wins over the name
        {"v 0 0 0\n", "ship.3DS", SceneFormat::Studio3ds},     // so does the name .3ds
        {"glTF\x02\0\0\0", "ship.bin", SceneFormat::Gltf},
        {"", "ship.GLB", SceneFormat::Gltf},
        {"{\"asset\":{}}", "ship.gltf", SceneFormat::Gltf},
        {"  \n{\"asset\":{}}", "ship", SceneFormat::Gltf},
        {"# made by hand\nmtllib a.mtl\n", "ship", SceneFormat::Obj},
        {"hello", "ship.OBJ", SceneFormat::Obj},
        {"v 1 2 3\nf 1 1 1\n", "ship.txt", SceneFormat::Obj},
        {"hello world", "ship.txt", SceneFormat::Unknown},
        {"", "ship", SceneFormat::Unknown},
    };
    for (const Case& c : cases) {
        const Bytes head(c.head.begin(), c.head.end());
        EXPECT_EQ(DetectSceneFormat(head, c.path), c.format) << c.path << " " << c.head;
    }
}

class ImportFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests of this class use the same directory one after another, each creating and
        // removing it. The process id keeps it apart from that of another test program running at
        // the same time.
        dir = fs::temp_directory_path() / ("trivert_import_scene_" + std::to_string(os::ProcessId()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Returns the full path, ready to be loaded. For a name with a folder in it the folder must
    // exist first.
    std::string Write(const std::string& name, const std::string& bytes) {
        testing::WriteText(dir / name, bytes);
        return (dir / name).string();
    }
    static std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

    fs::path dir;
};

TEST_F(ImportFiles, A3dsFileLoadsAsItAlwaysHasWhateverItsName) {
    const std::string real = testing::TestDataPath("celestia/marsglobalsurvr.3ds");
    // The bytes of a 3D Studio file under the name of an OBJ file: its content must win.
    const std::string renamed = Write("survr.obj", testing::ReadAll(real));
    // Loaded by the 3D Studio loader directly, as the standard that both loads through
    // LoadSceneFile are compared with.
    auto direct = std::make_unique<SceneStore>();
    ASSERT_TRUE(Load3dsFile(*direct, real).Ok());
    for (const std::string& path : {real, renamed}) {
        Loaded l;
        l.result = LoadSceneFile(*l.store, path);
        ASSERT_TRUE(l.result.Ok()) << path;
        EXPECT_EQ(l.result.Detail(), "") << path;
        // The comparison returns a description of the first difference or an empty text, so a
        // failure prints what differs.
        EXPECT_EQ(fuzzing::CompareStores(*direct, *l.store), "") << path;
    }
}

// "Can't open this File" only where the system refused the file, with its code; a file that
// opened but that its reader refuses cannot be read, with the reader's reason.
TEST_F(ImportFiles, FilesThatAreNoModelFailAsBefore) {
    struct Case {
        std::string path;
        const char* message;
        const char* detail;
        int systemError;
    };
    // A detail of "*" stands for any text that is not empty, where the wording is left to the
    // reader. The length 4 given for binary.obj keeps its zero byte in the string, which would
    // otherwise end there.
    const Case cases[] = {
        {testing::TestDataPath("online3dviewer/wrong.3ds"), "This is not a 3DStudio File", "", 0},
        {testing::TestDataPath("assimp/empty.3ds"), "This is not a 3DStudio File", "", 0},
        {Write("notes.txt", "hello world\n"), "This is not a 3DStudio File",
         "neither 3D Studio nor Wavefront OBJ nor glTF 2.0", 0},
        {(dir / "missing.obj").string(), "Can't open this File", "", ENOENT},
        {dir.string(), "Can't open this File", "", EISDIR},
        {Write("broken.gltf", "{\"asset\":"), "Can't read this File", "*", 0},
        {Write("binary.obj", std::string("\x01\x02\0\x03", 4)), "Can't read this File", "*", 0},
    };
    for (const Case& c : cases) {
        Loaded l;
        l.result = LoadSceneFile(*l.store, c.path);
        EXPECT_EQ(l.result.Status(), IoStatus::Failed) << c.path;
        EXPECT_STREQ(l.result.Message(), c.message) << c.path;
#ifndef _WIN32
        EXPECT_EQ(l.result.SystemError(), c.systemError) << c.path;
#endif
        if (std::string(c.detail) == "*") {
            EXPECT_FALSE(l.result.Detail().empty()) << c.path;
        } else {
            EXPECT_EQ(l.result.Detail(), c.detail) << c.path;
        }
        EXPECT_EQ(l.store->ObjectCount, 0) << c.path;
        // FileLoaded says that a path was recorded, not that a scene was read, so it is 1 after
        // each of these failures.
        EXPECT_EQ(l.store->FileLoaded, 1) << c.path;
    }
    Loaded tooLong;
    // PATH_SIZE characters already leave no room for the terminating zero. Such a path is refused
    // before it is recorded, so FileLoaded stays 0.
    EXPECT_EQ(LoadSceneFile(*tooLong.store, std::string(PATH_SIZE, 'a') + ".obj").Status(), IoStatus::PathTooLong);
    EXPECT_EQ(tooLong.store->FileLoaded, 0);
}

// A model that yields no triangle fails as one its reader refused, and says what it held:
// the counts the reader noted, its other notes left aside.
TEST_F(ImportFiles, ModelsWithoutTrianglesCannotBeRead) {
    Buffer points;
    points.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    // A line through n points counts as n - 1 segments: "l 1 2 3" gives 2 and "l 3 1" gives 1,
    // together 3. Unused vertices are not mentioned, nor is the missing gone.mtl, and a count of
    // one is written in the singular.
    const struct {
        std::string path;
        const char* detail;
    } cases[] = {
        {Write("wire.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\np 1 2 3\nl 1 2 3\nl 3 1\n"),
         "3 points, 3 line segments, no triangles"},
        {Write("cloud.obj", "mtllib gone.mtl\nv 0 0 0\np 1\n"), "1 point, no triangles"},
        {Write("vertices.obj", "v 0 0 0\nv 1 0 0\n"), "no triangles"},
        {Write("points.glb",
               Text(points.Glb("\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"mode\":0}]}],"
                               "\"nodes\":[{\"mesh\":0}]"))),
         "3 points, no triangles"},
    };
    for (const auto& c : cases) {
        Loaded l;
        l.result = LoadSceneFile(*l.store, c.path);
        EXPECT_EQ(l.result.Status(), IoStatus::Failed) << c.path;
        EXPECT_STREQ(l.result.Message(), "Can't read this File") << c.path;
        EXPECT_EQ(l.result.Detail(), c.detail) << c.path;
        // The system opened the file without complaint, so there is no code to pass on.
        EXPECT_EQ(l.result.SystemError(), 0) << c.path;
        EXPECT_EQ(l.store->ObjectCount, 0) << c.path;
    }
}

// A load into a store of its own, for every format: the store comes back whatever the
// outcome, and only the result says whether to keep it; a 3D Studio file cut short says so.
TEST_F(ImportFiles, LoadIntoNewStoreLoadsEveryFormatOnItsOwn) {
    const std::string studio = testing::ReadAll(testing::TestDataPath("assimp/test1.3ds"));
    // The shortened copy lacks its last 10 bytes and still gives all 9 objects, because what is
    // missing reads as zeros. The result has to tell it from the whole file.
    const struct {
        std::string path;
        bool ok;
        int objects;
        bool cutShort;
    } cases[] = {
        {Write("boat.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"), true, 1, false},
        {Write("ship.3ds", studio), true, 9, false},
        {Write("short.3ds", studio.substr(0, studio.size() - 10)), true, 9, true},
        {Write("notes.3ds", "hello\n"), false, 0, false},
        {(dir / "missing.obj").string(), false, 0, false},
    };
    for (const auto& c : cases) {
        const LoadedScene loaded = LoadIntoNewStore(c.path);
        // Checked first, since the store is there even when the file is missing and the lines
        // below read from it.
        ASSERT_TRUE(loaded.store) << c.path;
        EXPECT_EQ(loaded.result.Ok(), c.ok) << c.path;
        EXPECT_EQ(loaded.store->ObjectCount, c.objects) << c.path;
        EXPECT_EQ(loaded.result.CutShortFile().has_value(), c.cutShort) << c.path;
        EXPECT_STREQ(loaded.store->LoadedFileName, c.path.c_str());
    }
}

TEST_F(ImportFiles, ReadsTheFilesAModelNamesBesideIt) {
    // Written beside the model, because the name in the mtllib line is looked up in the model's
    // own folder.
    Write("boat.mtl", "newmtl teak\nKd 0.6 0.4 0.2\nmap_Kd teak.jpg\n");
    const std::string obj = Write("boat.obj", "mtllib boat.mtl\nusemtl teak\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    Loaded l;
    l.result = LoadSceneFile(*l.store, obj);
    ASSERT_TRUE(l.result.Ok()) << l.result.Detail();
    EXPECT_STREQ(l.store->LoadedFileName, obj.c_str());
    // The OBJ text names no group, so the object takes the file's name without its extension.
    EXPECT_STREQ(l.store->Objects[0].Name, "boat");
    EXPECT_STREQ(l.store->Objects[0].MaterialName, "teak");
    EXPECT_STREQ(l.store->Materials[0].MatFile, "teak.jpg");

    Buffer b;
    b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    // The JSON leaves its buffer in a separate file, named by a path relative to the model.
    const std::string json = b.Json(
        "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],\"nodes\":[{\"mesh\":0}]", "data/boat.bin");
    const std::string gltf = Write("boat.gltf", json);
    // Loaded before the buffer file exists: unlike a missing .mtl file, a missing buffer makes the
    // load fail, and the detail names the file.
    Loaded missing;
    missing.result = LoadSceneFile(*missing.store, gltf);
    EXPECT_STREQ(missing.result.Message(), "Can't read this File");  // the model opened; its buffer did not
    EXPECT_NE(missing.result.Detail().find("data/boat.bin"), std::string::npos) << missing.result.Detail();
    // The folder has to be there before Write can put a file into it.
    fs::create_directories(dir / "data");
    Write("data/boat.bin", Text(b.Data()));
    Loaded found;
    found.result = LoadSceneFile(*found.store, gltf);
    ASSERT_TRUE(found.result.Ok()) << found.result.Detail();
    EXPECT_EQ(found.store->TotalFaces, 1);
}

TEST_F(ImportFiles, EmbeddedImagesGoWithTheirFile) {
    Buffer b;
    b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    // The returned number is the view's index, which the image entry in the JSON below refers to.
    // The three bytes are no real PNG, so the load must take them as they are, without decoding
    // them.
    const int view = b.View({1, 2, 3});
    const std::string glb = Write(
        "pic.glb",
        Text(b.Glb(
            "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"material\":0}]}],\"nodes\":[{\"mesh\":0}],"
            "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}],\"textures\":[{\"source\":"
            "0}],"
            "\"images\":[{\"bufferView\":" +
            std::to_string(view) + ",\"mimeType\":\"image/png\"}]")));
    // One store goes through all three loads, in this order: one that brings an image, one that
    // fails and one that succeeds without images.
    auto store = std::make_unique<SceneStore>();
    ASSERT_TRUE(LoadSceneFile(*store, glb).Ok());
    ASSERT_EQ(store->EmbeddedImages.size(), 1u);
    // A file that is not read keeps the scene's images; the next scene takes them away.
    EXPECT_FALSE(LoadSceneFile(*store, testing::TestDataPath("online3dviewer/wrong.3ds")).Ok());
    EXPECT_EQ(store->EmbeddedImages.size(), 1u);
    // A 3D Studio file brings no images of its own, so a successful load of one must clear those
    // of the scene before it.
    ASSERT_TRUE(LoadSceneFile(*store, testing::TestDataPath("assimp/test1.3ds")).Ok());
    EXPECT_TRUE(store->EmbeddedImages.empty());
}

}  // namespace
}  // namespace trivert
