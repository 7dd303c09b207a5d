// glTF 2.0 files in the store as a 3D Studio file of the same scene gives them: node
// transforms applied, axes turned to Z up, v running up, one object per node, mesh and
// material, materials and embedded images, what cannot be held noted, damaged files refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "importgltf/DracoDecode.h"
#include "load/LoadScene.h"
#include "preview/TextureLookup.h"
#include "preview/PreviewPng.h"
#include "scene/SceneStore.h"
#include "support/BuildGltf.h"

namespace trivert {
namespace {

using testing::gltf::Buffer;
using testing::gltf::Bytes;

// The outcome of one load. The store sits behind a pointer, so returning a Loaded by value moves
// only the pointer and references into the store keep their target. Each Loaded starts with a
// fresh store, which keeps object and material counts from one case out of the next.
struct Loaded {
    std::unique_ptr<SceneStore> store = std::make_unique<SceneStore>();
    IoResult result = IoResult::Success();
};

// Passes NoSideFiles(), so the vertex data has to travel inside the GLB. Tests whose JSON points
// at a separate buffer.bin call LoadGltfFromMemory themselves with a callback that hands over the
// bytes.
Loaded Load(const Bytes& glb) {
    Loaded loaded;
    loaded.result = LoadGltfFromMemory(*loaded.store, glb, NoSideFiles());
    return loaded;
}

// One triangle (0,0,0), (1,0,0), (0,1,0), drawn by the nodes in `nodes` (JSON, without
// brackets); the first node is the scene's.
Bytes Triangle(const std::string& nodes, const std::string& sceneNodes = "[0]") {
    // The order of these two calls matters: the JSON below names the positions as accessor 0 and
    // the indices as accessor 1, which are the numbers the builder gives out by order of adding.
    Buffer b;
    b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    b.Indices({0, 1, 2});
    return b.Glb(
        "\"meshes\":[{\"name\":\"tri\",\"primitives\":[{\"attributes\":{\"POSITION\":0},\"indices\":1}]}],"
        "\"nodes\":[" +
        nodes + "],\"scenes\":[{\"nodes\":" + sceneNodes + "}],\"scene\":0");
}

// Compares with a tolerance because rotated corners are not exact: 0.70710678 is a rounded half
// square root of two. EXPECT rather than ASSERT lets one failure show the three coordinates
// together, labelled with the case.
void ExpectNear(const Vec3& v, const Vec3& expected, const std::string& where) {
    EXPECT_NEAR(v.x, expected.x, 1e-6) << where;
    EXPECT_NEAR(v.y, expected.y, 1e-6) << where;
    EXPECT_NEAR(v.z, expected.z, 1e-6) << where;
}

// Each expected corner is the node transform applied in glTF's axes, followed by the turn (x, y,
// z) -> (x, -z, y). Doing the turn first would move the translation onto the wrong axes.
TEST(GltfImport, AppliesNodeTransformsThenTurnsYUpToZUp) {
    struct Case {
        const char* what;
        std::string nodes;
        Vec3 expected[3];  // the triangle's corners in the store
    };
    // For "translation", corner (0,0,0) moves to (1,2,3) and turns to (1,-3,2). For "rotation
    // about y", a quarter turn takes (1,0,0) to (0,0,-1), which turns to (0,1,0). For "parent and
    // child", the child's scale comes first and the parent's shift second: (0,1,0) becomes
    // (0,2,0), then (0,12,0), then (0,0,12). The opposite order would give 22 instead of 12.
    const Case cases[] = {
        {"no transform", "{\"mesh\":0}", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}},
        {"translation", "{\"mesh\":0,\"translation\":[1,2,3]}", {{1, -3, 2}, {2, -3, 2}, {1, -3, 3}}},
        {"rotation about y",
         "{\"mesh\":0,\"rotation\":[0,0.70710678,0,0.70710678]}",
         {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"scale", "{\"mesh\":0,\"scale\":[2,3,4]}", {{0, 0, 0}, {2, 0, 0}, {0, 0, 3}}},
        {"matrix",
         "{\"mesh\":0,\"matrix\":[1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1]}",
         {{5, -7, 6}, {6, -7, 6}, {5, -7, 7}}},
        {"parent and child",
         "{\"translation\":[0,10,0],\"children\":[1]},{\"mesh\":0,\"scale\":[2,2,2]}",
         {{0, 0, 10}, {2, 0, 10}, {0, 0, 12}}},
    };
    for (const Case& c : cases) {
        // A scene list of [0] is used here, so in the last case node 1 is reached only as a child
        // of node 0.
        const Loaded l = Load(Triangle(c.nodes));
        ASSERT_TRUE(l.result.Ok()) << c.what << ": " << l.result.Detail();
        // Stops the test before Objects[0] is read when the load made no object.
        ASSERT_EQ(l.store->ObjectCount, 1) << c.what;
        for (int v = 0; v < 3; ++v) ExpectNear(l.store->Objects[0].Vertex[v], c.expected[v], c.what);
    }
}

// Scaling x by -1 reverses the order in which the corners run around the triangle, and a normal
// worked out from that order would point to +Y. The importer has to make up for it, so both nodes
// are expected to give the same normal.
TEST(GltfImport, AMirroringTransformKeepsFacesTurnedOutwards) {
    for (const char* nodes : {"{\"mesh\":0}", "{\"mesh\":0,\"scale\":[-1,1,1]}"}) {
        const Loaded l = Load(Triangle(nodes));
        ASSERT_EQ(l.store->ObjectCount, 1);
        // The triangle faces glTF's +Z, the viewer, which is -Y with Z up.
        for (int v = 0; v < 3; ++v) ExpectNear(l.store->Objects[0].Normals[v], {0, -1, 0}, nodes);
    }
}

// Nodes 0 and 1 are each other's child, and the scene lists node 0 twice and node 1 once more.
// Without a record of visited nodes the walk would not end; with one, each mesh node gives a
// single object, hence two.
TEST(GltfImport, VisitsEachNodeOnceEvenInACycle) {
    const Loaded l = Load(Triangle("{\"mesh\":0,\"children\":[1]},{\"mesh\":0,\"children\":[0]}", "[0,1,0]"));
    ASSERT_TRUE(l.result.Ok());
    EXPECT_EQ(l.store->ObjectCount, 2);
}

// The stored v is 1 - v: 0.1 becomes 0.9, 1 becomes 0, and 0.5 stays as it is, while u is left
// alone. The primitive has no indices, so the vertices make up the triangle in the order they are
// stored.
TEST(GltfImport, FlipsTextureCoordinatesToRunUp) {
    Buffer b;
    b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    b.Floats({0.25f, 0.1f, 1, 1, 0, 0.5f}, "VEC2");
    const Loaded l =
        Load(b.Glb("\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1}}]}],"
                   "\"nodes\":[{\"mesh\":0}]"));
    ASSERT_EQ(l.store->ObjectCount, 1);
    const MeshObject& o = l.store->Objects[0];
    EXPECT_EQ(o.HasTexVerts, 1);
    EXPECT_FLOAT_EQ(o.UV[0].u, 0.25f);
    EXPECT_FLOAT_EQ(o.UV[0].v, 0.9f);
    EXPECT_FLOAT_EQ(o.UV[1].v, 0.0f);
    EXPECT_FLOAT_EQ(o.UV[2].v, 0.5f);
    EXPECT_STREQ(o.Name, "Mesh0");  // neither node nor mesh has a name
}

// Flattens the faces to a, b, c, a, b, c and so on. Comparing the flat list checks the winding as
// well as the choice of vertices, since a swapped pair gives a different list.
std::vector<int> Corners(const MeshObject& o) {
    std::vector<int> corners;
    for (int f = 0; f < o.NumFaces; ++f) corners.insert(corners.end(), {o.Faces[f].a, o.Faces[f].b, o.Faces[f].c});
    return corners;
}

// A file of nothing but points or lines yields no triangle: the load fails and says what
// the file held.
TEST(GltfImport, TriangulatesStripsAndFansAndRefusesPointsAndLines) {
    struct Case {
        int mode;
        std::vector<int> corners;
        const char* detail;
    };
    // Mode 4 makes one triangle of the first three vertices and drops the fourth, which has no
    // partners. In the strip (5) the second triangle is 1, 3, 2 and not 1, 2, 3, because every
    // other strip triangle runs the other way round and has to be swapped back. The fan (6) puts
    // the shared vertex 0 last. Four vertices give 2 separate segments (1), 4 in a closed loop (2)
    // and 3 in an open strip (3).
    const Case cases[] = {
        {4, {0, 1, 2}, ""},
        {5, {0, 1, 2, 1, 3, 2}, ""},
        {6, {1, 2, 0, 2, 3, 0}, ""},
        {0, {}, "4 points, no triangles"},
        {1, {}, "2 line segments, no triangles"},
        {2, {}, "4 line segments, no triangles"},
        {3, {}, "3 line segments, no triangles"},
    };
    for (const Case& c : cases) {
        Buffer b;
        b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, "VEC3");
        const Loaded l = Load(b.Glb("\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"mode\":" +
                                    std::to_string(c.mode) + "}]}],\"nodes\":[{\"mesh\":0}]"));
        // An empty corner list marks a case that must fail. ASSERT is needed because the branches
        // below read the store according to that expectation.
        ASSERT_EQ(l.result.Ok(), !c.corners.empty()) << c.mode;
        EXPECT_STREQ(l.result.Message(), c.corners.empty() ? "Can't read this File" : "") << c.mode;
        EXPECT_EQ(l.result.Detail(), c.detail) << c.mode;
        if (c.corners.empty()) {
            EXPECT_EQ(l.store->ObjectCount, 0) << c.mode;
        } else {
            ASSERT_EQ(l.store->ObjectCount, 1) << c.mode;
            EXPECT_EQ(Corners(l.store->Objects[0]), c.corners) << c.mode;
        }
    }
}

// The mesh has three primitives with materials 0, 1 and 0. The two that share "red" are merged
// into one object of 2 faces and "blue" keeps 1 face. Two nodes draw the mesh, so 2 nodes x 2
// materials make 4 objects, grouped by node and, within a node, in the order the materials first
// appear.
TEST(GltfImport, MakesOneObjectPerNodeMeshAndMaterial) {
    Buffer b;
    b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    const std::string triangle = "{\"attributes\":{\"POSITION\":0},\"material\":";
    const Loaded l = Load(
        b.Glb("\"meshes\":[{\"name\":\"m\",\"primitives\":[" + triangle + "0}," + triangle + "1}," + triangle +
              "0}]}],"
              "\"materials\":[{\"name\":\"red\"},{\"name\":\"blue\"}],"
              "\"nodes\":[{\"name\":\"left\",\"mesh\":0},{\"name\":\"right\",\"mesh\":0,\"translation\":[4,0,0]}]"));
    ASSERT_TRUE(l.result.Ok());
    ASSERT_EQ(l.store->ObjectCount, 4);
    const char* names[] = {"left", "left", "right", "right"};
    const char* materials[] = {"red", "blue", "red", "blue"};
    const int faces[] = {2, 1, 2, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(l.store->Objects[i].Name, names[i]) << i;
        EXPECT_STREQ(l.store->Objects[i].MaterialName, materials[i]) << i;
        EXPECT_EQ(l.store->Objects[i].NumFaces, faces[i]) << i;
    }
    // Objects[2] is the first object of "right". Its x of 4 shows that the node's translation is
    // written into its own vertices, not shared with "left".
    EXPECT_FLOAT_EQ(l.store->Objects[2].Vertex[0].x, 4.0f);
}

// A 2 x 2 PNG picture.
Bytes SmallPng() {
    PreviewImage image;
    image.Resize(2, 2);
    return EncodePreviewPng(image);
}

// Covers three kinds of material in one file: metallic-roughness, specular-glossiness and unlit.
// The first texture is embedded through a buffer view, the second is named by a URI and stays
// outside the file.
TEST(GltfImport, ConvertsMaterialsAndKeepsEmbeddedImages) {
    Buffer b;
    b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    const Bytes png = SmallPng();
    // The view number is kept and written into the JSON below, because the positions have already
    // taken a buffer view of their own.
    const int view = b.View(png);
    const std::string triangle = "{\"attributes\":{\"POSITION\":0},\"material\":";
    const Loaded l =
        Load(b.Glb("\"meshes\":[{\"primitives\":[" + triangle + "0}," + triangle + "1}," + triangle +
                   "2}]}],"
                   "\"nodes\":[{\"mesh\":0}],"
                   "\"materials\":["
                   "{\"name\":\"painted\",\"alphaMode\":\"BLEND\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.8,0."
                   "6,0.4,0.25],"
                   "\"roughnessFactor\":0.75,\"baseColorTexture\":{\"index\":0}}},"
                   "{\"name\":\"gloss\",\"extensions\":{\"KHR_materials_pbrSpecularGlossiness\":{\"diffuseFactor\":[0."
                   "1,0.2,0.3,1],"
                   "\"specularFactor\":[0.9,0.8,0.7],\"glossinessFactor\":0.4,\"diffuseTexture\":{\"index\":1}}}},"
                   "{\"extensions\":{\"KHR_materials_unlit\":{}}}],"
                   "\"textures\":[{\"source\":0},{\"source\":1}],"
                   "\"images\":[{\"bufferView\":" +
                   std::to_string(view) +
                   ",\"mimeType\":\"image/png\",\"name\":\"checker\"},"
                   "{\"uri\":\"maps/wood%20grain.jpg\"}]"));
    ASSERT_TRUE(l.result.Ok()) << l.result.Detail();
    ASSERT_EQ(l.store->MaterialCount, 3);
    const MaterialRecord& painted = l.store->Materials[0];
    // The stored file name is the image's name plus an extension that fits its MIME type:
    // "checker" with image/png becomes "checker.png".
    EXPECT_STREQ(painted.MatFile, "checker.png");
    EXPECT_FLOAT_EQ(painted.MatDiffuse[0], 0.8f);
    EXPECT_FLOAT_EQ(painted.MatAmbient[2], 0.4f);
    // Specular and shininess both come from the roughness: 1 - 0.75 = 0.25. The ambient colour
    // repeats the base colour.
    EXPECT_FLOAT_EQ(painted.MatSpecular[1], 0.25f);
    EXPECT_FLOAT_EQ(painted.MatShininess, 0.25f);
    // Transparency is the reverse of alpha: 1 - 0.25 = 0.75. The gloss material has alpha 1 and so
    // ends at 0.
    EXPECT_FLOAT_EQ(painted.MatTransparency, 0.75f);
    EXPECT_EQ(painted.MatAlphaMap, 1);
    EXPECT_EQ(painted.MatShading, 3);
    const MaterialRecord& gloss = l.store->Materials[1];
    // The folder is dropped and %20 is decoded: "maps/wood%20grain.jpg" becomes "wood grain.jpg".
    // The picture itself is not supplied, and the load still succeeds.
    EXPECT_STREQ(gloss.MatFile, "wood grain.jpg");
    EXPECT_FLOAT_EQ(gloss.MatDiffuse[2], 0.3f);
    EXPECT_FLOAT_EQ(gloss.MatSpecular[2], 0.7f);
    EXPECT_FLOAT_EQ(gloss.MatShininess, 0.4f);
    EXPECT_FLOAT_EQ(gloss.MatTransparency, 0.0f);
    // The third material has no name and gets one from its index, counted from 0.
    EXPECT_STREQ(l.store->Materials[2].MatName, "Material2");
    EXPECT_EQ(l.store->Materials[2].MatShading, 1);
    // Only the image with a buffer view is kept in the store; the one with a URI adds no entry.
    // The bytes must match the PNG exactly, still encoded.
    ASSERT_EQ(l.store->EmbeddedImages.size(), 1u);
    EXPECT_EQ(l.store->EmbeddedImages[0].Name, "checker.png");
    EXPECT_TRUE(std::ranges::equal(l.store->EmbeddedImages[0].Bytes, png));
}

// Follows an embedded image from the file to the preview. The image has no name, so its index
// provides one: "image0.png".
TEST(GltfImport, ThePreviewShowsAnEmbeddedImage) {
    Buffer b;
    b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    const Bytes png = SmallPng();
    const int view = b.View(png);
    const Loaded l = Load(b.Glb(
        "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"material\":0}]}],\"nodes\":[{\"mesh\":0}],"
        "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}],\"textures\":[{\"source\":0}],"
        "\"images\":[{\"bufferView\":" +
        std::to_string(view) + ",\"mimeType\":\"image/png\"}]"));
    ASSERT_EQ(l.store->ObjectCount, 1);
    Bytes seen;
    // Stands in for a real decoder: it records the bytes it is handed and returns a single red
    // texel. That lets the test check that the PNG arrives unchanged without decoding it.
    const ImageBytesDecoder decode = [&seen](std::span<const std::uint8_t> bytes, PreviewTexture& out) {
        seen.assign(bytes.begin(), bytes.end());
        const std::uint8_t texel[4] = {255, 0, 0, 255};
        out = PreviewTexture::FromRgba(texel, 1, 1);
        return true;
    };
    const ObjectTexture texture = LoadObjectTexture(*l.store, 0, {}, decode);
    EXPECT_TRUE(texture.fromFile);
    EXPECT_EQ(texture.status, "image0.png: embedded in the file");
    EXPECT_EQ(seen, png);
    // Without a decoder for bytes the checker stands in, and says why.
    EXPECT_EQ(LoadObjectTexture(*l.store, 0, {}).status, "image0.png: embedded in the file, cannot be read — checker");
}

// Characters other than letters, digits and underscores become underscores, byte by byte, so the
// two UTF-8 bytes of the u-umlaut leave two. A leading digit in an object name turns into N.
// Object names are cut to 19 characters and material names to 16.
TEST(GltfImport, SanitisesNamesAsThe3dsLoaderDoes) {
    Buffer b;
    b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    const Loaded l =
        Load(b.Glb("\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"material\":0}]}],"
                   "\"materials\":[{\"name\":\"Red Brick Wall Long\"}],"
                   "\"nodes\":[{\"name\":\"wing-left.001\",\"mesh\":0},{\"name\":\"3engine\",\"mesh\":0},"
                   "{\"name\":\"a_name_of_twenty_five_ch\",\"mesh\":0},{\"name\":\"Fl\xC3\xBCgel\",\"mesh\":0}]"));
    ASSERT_EQ(l.store->ObjectCount, 4);
    EXPECT_STREQ(l.store->Objects[0].Name, "wing_left_001");
    EXPECT_STREQ(l.store->Objects[1].Name, "Nengine");
    EXPECT_STREQ(l.store->Objects[2].Name, "a_name_of_twenty_fi");
    EXPECT_STREQ(l.store->Objects[3].Name, "Fl__gel");
    EXPECT_STREQ(l.store->Materials[0].MatName, "Red_Brick_Wall_L");
    // The object's reference has to be shortened in the same way as the material's own name, or
    // the two would no longer match.
    EXPECT_STREQ(l.store->Objects[0].MaterialName, "Red_Brick_Wall_L");
}

// Two primitives without a material end up in one object. Vertices 0 to 2 come from the normalised
// shorts and 3 to 5 from the sparse accessor.
TEST(GltfImport, ReadsQuantisedAndSparsePositions) {
    Buffer b;
    const std::vector<std::int16_t> shorts = {0, 0, 0, 32767, 0, 0, 0, 16384, 0};
    const int view = b.View(Bytes(reinterpret_cast<const std::uint8_t*>(shorts.data()),
                                  reinterpret_cast<const std::uint8_t*>(shorts.data()) + shorts.size() * 2));
    // The index 2 as a little-endian 16-bit number, which is what component type 5123 means. It
    // says which element of the sparse accessor gets replaced.
    const int sparseIndices = b.View({2, 0});
    const std::vector<float> replaced = {0, 2, 0};
    const int sparseValues = b.View(Bytes(reinterpret_cast<const std::uint8_t*>(replaced.data()),
                                          reinterpret_cast<const std::uint8_t*>(replaced.data()) + 12));
    const std::string json = b.Json(
        "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}},{\"attributes\":{\"POSITION\":1}}]}],"
        "\"nodes\":[{\"mesh\":0}],\"extensionsUsed\":[\"KHR_mesh_quantization\"]",
        "buffer.bin");
    // The accessors are written here: a normalised short one, and a sparse one without data.
    const std::string accessors =
        "\"accessors\":[{\"bufferView\":" + std::to_string(view) +
        ",\"componentType\":5122,\"normalized\":true,\"count\":3,\"type\":\"VEC3\"},"
        "{\"componentType\":5126,\"count\":3,\"type\":\"VEC3\",\"sparse\":{\"count\":1,\"indices\":{\"bufferView\":" +
        std::to_string(sparseIndices) +
        ",\"componentType\":5123},\"values\":{\"bufferView\":" + std::to_string(sparseValues) + "}}}]";
    std::string doc = json;
    // No Floats or Indices call was made, so the builder wrote an empty accessor list to swap out.
    // If that text were not found, replace would throw and the test would fail at this point.
    doc.replace(doc.find("\"accessors\":[]"), std::string("\"accessors\":[]").size(), accessors);
    Loaded l;
    // The input is plain JSON rather than GLB, so the importer asks for its buffer here. The
    // callback returns the same data whatever name is asked for.
    l.result = LoadGltfFromMemory(*l.store, Bytes(doc.begin(), doc.end()), [&b](std::string_view, Bytes& bytes) {
        bytes = b.Data();
        return true;
    });
    ASSERT_TRUE(l.result.Ok()) << l.result.Detail();
    ASSERT_EQ(l.store->ObjectCount, 1);
    const MeshObject& o = l.store->Objects[0];
    ASSERT_EQ(o.NumVertex, 6);
    ExpectNear(o.Vertex[1], {1, 0, 0}, "normalised short 32767");
    // A normalised short is divided by 32767, so 16384 gives about 0.500015 and not exactly 0.5.
    // It was a y value and arrives in z.
    EXPECT_NEAR(o.Vertex[2].z, 16384.0 / 32767.0, 1e-6);
    // A sparse accessor without a buffer view starts as zeros. Only element 2 is replaced, by
    // (0,2,0), which turns to (0,0,2) in vertex 5 = 3 + 2.
    ExpectNear(o.Vertex[4], {0, 0, 0}, "sparse: no data");
    ExpectNear(o.Vertex[5], {0, 0, 2}, "sparse: replaced");
}

// Starts from one sound buffer and spoils a single thing per case. A refused file must fail with
// the general message, give a detail and leave no object in the store.
TEST(GltfImport, RefusesDamagedFilesWithTheReason) {
    Buffer good;
    good.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    const std::string mesh = "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}";
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;  // a part of Detail()
    };
    Bytes cut = good.Glb(mesh + "}]}],\"nodes\":[{\"mesh\":0}]");
    cut.erase(cut.end() - 20, cut.end());
    std::string pastEnd = good.Json(mesh + "}]}],\"nodes\":[{\"mesh\":0}]", "buffer.bin");
    // Four VEC3 floats need 48 bytes, but the view holds the 36 bytes of three.
    pastEnd.replace(pastEnd.find("\"count\":3"), 9, "\"count\":4");
    // An image whose buffer view lies beyond the buffer.
    std::string imagePast = good.Json(mesh +
                                          "}]}],\"nodes\":[{\"mesh\":0}],\"images\":[{\"bufferView\":1,"
                                          "\"mimeType\":\"image/png\"}]",
                                      "buffer.bin");
    // Replaces the bracket that closes the buffer view list with a second view and a new bracket.
    // This relies on the builder writing "accessors" straight after that list. The new view starts
    // at byte 4000, far beyond the few dozen bytes of the buffer.
    imagePast.replace(imagePast.find("],\"accessors\""), 1, ",{\"buffer\":0,\"byteOffset\":4000,\"byteLength\":64}]");
    const Case cases[] = {
        {"image past its buffer", Bytes(imagePast.begin(), imagePast.end()), "image's buffer view runs past"},
        {"not JSON", {'{', '"', 'a'}, ""},
        {"cut short", cut, ""},
        {"indices of floats", good.Glb(mesh + ",\"indices\":0}]}],\"nodes\":[{\"mesh\":0}]"), "accessor 0"},
        {"accessor past its view", Bytes(pastEnd.begin(), pastEnd.end()), "runs past the end of buffer view 0"},
    };
    // Copied into a vector so that the Draco case can be added when the build has the decoder.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Positions that claim to be Draco data; a build without the decoder reads the accessors instead.
    if (DracoAvailable()) {
        all.push_back({"not Draco data",
                       good.Glb(mesh + ",\"extensions\":{\"KHR_draco_mesh_compression\":{\"bufferView\":0,"
                                       "\"attributes\":{\"POSITION\":0}}}}]}],\"nodes\":[{\"mesh\":0}],"
                                       "\"extensionsRequired\":[\"KHR_draco_mesh_compression\"]"),
                       "the Draco data cannot be read"});
    }
    for (const Case& c : all) {
        Loaded l;
        // Serves the buffer for the cases written as JSON. The bytes it returns are sound, so the
        // failure comes from the JSON and not from the side file.
        l.result = LoadGltfFromMemory(*l.store, c.file, [&good](std::string_view, Bytes& bytes) {
            bytes = good.Data();
            return true;
        });
        EXPECT_EQ(l.result.Status(), IoStatus::Failed) << c.what;
        EXPECT_STREQ(l.result.Message(), "Can't read this File") << c.what;
        EXPECT_FALSE(l.result.Detail().empty()) << c.what;
        EXPECT_NE(l.result.Detail().find(c.reason), std::string::npos) << c.what << ": " << l.result.Detail();
        EXPECT_EQ(l.store->ObjectCount, 0) << c.what;
    }
}

}  // namespace
}  // namespace trivert
