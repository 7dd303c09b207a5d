// glTF files as they are shipped: refused by name when they are glTF 1.0, require an extension
// that cannot be read or hold no scene; buffers and images embedded as base64 or in a .glb
// read byte for byte; texture coordinates moved by KHR_texture_transform.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "importgltf/Base64.h"
#include "importgltf/DracoDecode.h"
#include "importgltf/MeshoptDecode.h"
#include "load/LoadScene.h"
#include "scene/SceneStore.h"
#include "support/BuildGltf.h"

namespace trivert {
namespace {

using testing::gltf::Buffer;
using testing::gltf::Bytes;

// The store is held by pointer, so a Loaded can be returned and moved while the store stays at one
// address. `result` starts as success and is overwritten by Load.
struct Loaded {
    std::unique_ptr<SceneStore> store = std::make_unique<SceneStore>();
    IoResult result = IoResult::Success();
};

// The callback stands in for the folder next to the glTF file. It ignores the name asked for and
// hands out the same bytes each time; an empty `sideFile` means that the file cannot be found.
Loaded Load(const Bytes& file, const Bytes& sideFile = {}) {
    Loaded loaded;
    loaded.result = LoadGltfFromMemory(*loaded.store, file, [&sideFile](std::string_view, Bytes& bytes) {
        bytes = sideFile;
        return !sideFile.empty();
    });
    return loaded;
}

// Copies the characters without a terminating zero, so the loader has to go by the length.
Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Written apart from DecodeBase64, so a mistake in the decoder is not mirrored by the test data.
// Three bytes form a 24-bit number that is cut into four 6-bit letters.
std::string Base64(const Bytes& bytes) {
    static const char* const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t k = 0; k < bytes.size(); k += 3) {
        // The last group may have one or two bytes. `n` of them give n + 1 letters and the rest is
        // '=', so an empty input gives an empty text.
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - k);
        std::uint32_t v = 0;
        // Absent bytes count as zero. "Ma" becomes 0x4D6100, which splits into 19, 22, 4 and a
        // padded place: "TWE=".
        for (std::size_t j = 0; j < 3; ++j) v = v << 8 | (j < n ? bytes[k + j] : 0);
        for (std::size_t j = 0; j < 4; ++j) out += j <= n ? ALPHABET[(v >> (18 - 6 * j)) & 63] : '=';
    }
    return out;
}

// Bytes that differ from each other, `n` of them.
Bytes Pattern(std::size_t n, std::uint32_t seed) {
    Bytes bytes(n);
    for (auto& b : bytes) {
        // The multiplication wraps at 32 bits, which is defined for unsigned values. The top byte
        // is taken because the low bits of such a generator repeat after a few steps.
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

// A fragment of the top-level object without a comma at either end, so callers add their own. It
// names accessor 0 for the positions and has no indices, so the positions must be added to the
// buffer first.
const std::string TRIANGLE_MESH =
    "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],\"nodes\":[{\"mesh\":0}]";

// The messages are compared in full because they are what a user reads. A refused file must also
// leave the store without objects.
TEST(GltfDocument, RefusesWhatItCannotShowByName) {
    Buffer b;
    b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    Bytes glbVersion1 = b.Glb(TRIANGLE_MESH);
    // Byte 4 is the lowest byte of the container version, right after the four-byte magic. The
    // rest of the file stays a valid .glb.
    glbVersion1[4] = 1;
    struct Case {
        const char* what;
        Bytes file;
        std::string detail;
    };
    // The second case has no version and is recognised by "meshes" and "nodes" being objects keyed
    // by name, where glTF 2.0 has arrays. In the extension case KHR_texture_transform comes first,
    // so the message has to skip a supported one to name EXT_foo.
    const Case cases[] = {
        {"glTF 1.0 by its version", Text("{\"asset\":{\"version\":\"1.0\"},\"meshes\":[],\"nodes\":[]}"),
         "glTF 1.0 is not supported: export as glTF 2.0"},
        {"glTF 1.0 by its shape",
         Text("{\"meshes\":{\"box\":{\"primitives\":[]}},\"nodes\":{\"root\":{\"meshes\":[\"box\"]}}}"),
         "glTF 1.0 is not supported: export as glTF 2.0"},
        {"binary glTF of container version 1", glbVersion1, "glTF 1.0 is not supported: export as glTF 2.0"},
        {"an unknown required extension",
         b.Glb(TRIANGLE_MESH + ",\"extensionsUsed\":[\"EXT_foo\"],\"extensionsRequired\":[\"KHR_texture_transform\","
                               "\"EXT_foo\"]"),
         "the file requires the extension EXT_foo, which this program cannot read"},
        {"no nodes", b.Glb("\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],\"nodes\":[]"),
         "the scene has no nodes"},
        {"a scene of no nodes", b.Glb(TRIANGLE_MESH + ",\"scenes\":[{\"nodes\":[]}],\"scene\":0"),
         "the scene has no nodes"},
        {"\"scene\" out of range", b.Glb(TRIANGLE_MESH + ",\"scenes\":[{\"nodes\":[0]}],\"scene\":2"),
         "\"scene\" names scene 2, and the file has only 1"},
    };
    for (const Case& c : cases) {
        // Each file is loaded into a store of its own, so an object left by one case cannot affect
        // the count of the next.
        const Loaded l = Load(c.file);
        EXPECT_EQ(l.result.Status(), IoStatus::Failed) << c.what;
        EXPECT_EQ(l.result.Detail(), c.detail) << c.what;
        EXPECT_EQ(l.store->ObjectCount, 0) << c.what;
    }
}

// A strip of `triangles` triangles whose corners all differ: positions and indices.
Buffer Strip(int triangles) {
    // n triangles need n + 2 vertices, since each new triangle adds one corner to the last edge.
    Buffer b;
    std::vector<float> p;
    std::vector<std::uint16_t> index;
    // x and z grow with `v` while y switches between 0 and 1, which makes the strip zigzag and
    // keeps the triangles from collapsing to a line.
    for (int v = 0; v < triangles + 2; ++v) p.insert(p.end(), {v * 0.5f, static_cast<float>(v % 2), v * 0.001f});
    // Odd triangles swap their last two corners so that the winding stays the same: t = 0 gives
    // (0, 1, 2) and t = 1 gives (1, 3, 2). Indices are 16-bit, so the strip must stay within 65536
    // vertices.
    for (int t = 0; t < triangles; ++t)
        index.insert(index.end(), {static_cast<std::uint16_t>(t), static_cast<std::uint16_t>(t + 1 + t % 2),
                                   static_cast<std::uint16_t>(t + 2 - t % 2)});
    // The order sets the accessor numbers: positions become 0 and indices 1, as the mesh text of
    // the test expects.
    b.Floats(p, "VEC3");
    b.Indices(index);
    return b;
}

TEST(GltfDocument, ABase64BufferReadsAsTheSameBytesInAGlb) {
    const std::string mesh =
        "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"indices\":1}]}],\"nodes\":[{\"mesh\":0}]";
    // Buffers of 3k, 3k + 1 and 3k + 2 bytes end in every form of base64 padding.
    for (int triangles : {3000, 3001, 3002}) {
        Buffer b = Strip(triangles);
        // The .glb holds the same buffer as raw bytes, so it gives the expected geometry without
        // passing through base64.
        const Loaded reference = Load(b.Glb(mesh));
        ASSERT_TRUE(reference.result.Ok()) << reference.result.Detail();
        // Only the buffer's uri differs from the reference. Accessors and views come from the same
        // builder.
        std::string json = b.Json(mesh, "data:application/octet-stream;base64," + Base64(b.Data()));
        const Loaded embedded = Load(Text(json));
        ASSERT_TRUE(embedded.result.Ok()) << triangles << ": " << embedded.result.Detail();
        ASSERT_EQ(embedded.store->ObjectCount, 1);
        const MeshObject& a = reference.store->Objects[0];
        const MeshObject& e = embedded.store->Objects[0];
        // The counts are asserted before the loops, which use the reference's counts to index both
        // objects.
        ASSERT_EQ(e.NumVertex, a.NumVertex) << triangles;
        ASSERT_EQ(e.NumFaces, triangles);
        for (int v = 0; v < a.NumVertex; ++v) {
            // x and z each identify the vertex, so a shifted or lost byte is noticed. Equality is
            // exact because both files carry the same floats.
            ASSERT_EQ(e.Vertex[v].x, a.Vertex[v].x) << v;
            ASSERT_EQ(e.Vertex[v].z, a.Vertex[v].z) << v;
        }
        for (int f = 0; f < a.NumFaces; ++f) ASSERT_EQ(e.Faces[f].c, a.Faces[f].c) << f;
        // A character outside the alphabet damages the buffer.
        json.insert(json.find(";base64,") + 20, "*");
        const Loaded damaged = Load(Text(json));
        EXPECT_EQ(damaged.result.Status(), IoStatus::Failed);
        // The message names the buffer, and the damage has to be refused rather than skipped over.
        EXPECT_EQ(damaged.result.Detail(), "buffer 0: its data: URI is not valid base64");
    }
}

TEST(GltfDocument, Base64DecodesEveryLengthAndRefusesWhatIsNotBase64) {
    struct Case {
        std::string text;
        bool ok;
        std::string bytes;
    };
    // Padding may be left out, but a lone "T" holds 6 bits, less than a byte, and is refused.
    // "+/+/" is 62, 63, 62, 63 and gives FB FF BF. The '-' of the URL alphabet, a newline and a
    // byte above 127, negative where char is signed, are refused too.
    const Case cases[] = {
        {"", true, ""},      {"TWFu", true, "Man"},          {"TWE=", true, "Ma"},         {"TWE", true, "Ma"},
        {"TQ==", true, "M"}, {"+/+/", true, "\xFB\xFF\xBF"}, {"TWFuTWFu", true, "ManMan"}, {"T", false, ""},
        {"TW-u", false, ""}, {"TW\nu", false, ""},           {"TWFu\x80WFu", false, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> out;
        EXPECT_EQ(DecodeBase64(c.text, out), c.ok) << c.text;
        // The output is compared for accepted text only; what a refusal leaves in `out` is not
        // part of this test.
        if (c.ok) {
            EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << c.text;
        }
    }
}

TEST(GltfDocument, KeepsEveryEmbeddedImageByteForByte) {
    Buffer b;
    b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    // Odd lengths, back to back in the binary chunk, and one in a data: URI.
    const Bytes first = Pattern(1001, 1), second = Pattern(77, 2), third = Pattern(500, 3);
    // View returns the number of the buffer view it adds, which the image JSON below needs. Both
    // views must be added before Glb is called, as it writes out the buffer.
    const int firstView = b.View(first);
    const int secondView = b.View(second);
    std::string materials = "\"materials\":[";
    std::string primitives;
    // Material m uses texture m, which uses image m, and each primitive has its own material, so
    // all three images are in use.
    for (int m = 0; m < 3; ++m) {
        materials += std::string(m ? "," : "") +
                     "{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":" + std::to_string(m) + "}}}";
        primitives +=
            std::string(m ? "," : "") + "{\"attributes\":{\"POSITION\":0},\"material\":" + std::to_string(m) + "}";
    }
    const Loaded l =
        Load(b.Glb("\"meshes\":[{\"primitives\":[" + primitives + "]}],\"nodes\":[{\"mesh\":0}]," + materials +
                   "],\"textures\":[{\"source\":0},{\"source\":1},{\"source\":2}],\"images\":["
                   "{\"bufferView\":" +
                   std::to_string(firstView) +
                   ",\"mimeType\":\"image/png\"},"
                   "{\"bufferView\":" +
                   std::to_string(secondView) +
                   ",\"mimeType\":\"image/jpeg\"},"
                   "{\"uri\":\"data:image/png;base64," +
                   Base64(third) + "\"}]"));
    ASSERT_TRUE(l.result.Ok()) << l.result.Detail();
    // The size is asserted first because the checks below index the list directly.
    ASSERT_EQ(l.store->EmbeddedImages.size(), 3u);
    // The name is made from the image's index and its mimeType, with "image/jpeg" giving .jpg. The
    // bytes are made up, so the type cannot come from the content.
    EXPECT_EQ(l.store->EmbeddedImages[0].Name, "image0.png");
    EXPECT_EQ(l.store->EmbeddedImages[1].Name, "image1.jpg");
    EXPECT_TRUE(std::ranges::equal(l.store->EmbeddedImages[0].Bytes, first));
    EXPECT_TRUE(std::ranges::equal(l.store->EmbeddedImages[1].Bytes, second));
    // 500 bytes leave a last group of two, so this image also goes through base64 padding.
    EXPECT_TRUE(std::ranges::equal(l.store->EmbeddedImages[2].Bytes, third));
}

TEST(GltfDocument, MovesTextureCoordinatesByTheTextureTransform) {
    Buffer b;
    // The calls fix the accessor numbers used in the JSON: 0 for positions, 1 for the first uv set
    // and 2 for the second. The second set is the same at all corners, so the set that was read is
    // clear from the result.
    b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    b.Floats({0, 0, 1, 0, 0, 1}, "VEC2");
    b.Floats({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, "VEC2");
    struct Case {
        const char* what;
        std::string textureInfo;  // the base colour texture's object
        float uv[3][2];           // as the store holds them: v running up
    };
    // Traced for corner 1 of the second case: (1, 0) is scaled to (2, 0), turned to (0, -2) and
    // moved to (0.5, -1.75). The store has v running up, so v becomes 1 + 1.75 = 2.75. Another
    // order of the steps would give other numbers.
    const Case cases[] = {
        {"none", "{\"index\":0}", {{0, 1}, {1, 1}, {0, 0}}},
        // Scale by 2, turn a quarter (u goes to -v), then move by (0.5, 0.25).
        {"scale, rotation, offset",
         "{\"index\":0,\"extensions\":{\"KHR_texture_transform\":{\"offset\":[0.5,0.25],"
         "\"rotation\":1.5707963267948966,\"scale\":[2,2]}}}",
         {{0.5f, 0.75f}, {0.5f, 2.75f}, {2.5f, 0.75f}}},
        {"the second set, by the texture's texCoord",
         "{\"index\":0,\"texCoord\":1}",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}},
        {"the second set, by the transform's texCoord",
         "{\"index\":0,\"extensions\":{\"KHR_texture_transform\":{\"texCoord\":1,\"offset\":[0.25,0]}}}",
         {{0.75f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.5f}}},
        {"a set the primitive lacks: the first", "{\"index\":0,\"texCoord\":4}", {{0, 1}, {1, 1}, {0, 0}}},
    };
    for (const Case& c : cases) {
        // There is no side file, so the callback has no bytes for wood.png; the load is expected
        // to succeed all the same.
        const Loaded l = Load(
            b.Glb("\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1,\"TEXCOORD_1\":2},"
                  "\"material\":0}]}],\"nodes\":[{\"mesh\":0}],\"materials\":[{\"pbrMetallicRoughness\":"
                  "{\"baseColorTexture\":" +
                  c.textureInfo + "}}],\"textures\":[{\"source\":0}],\"images\":[{\"uri\":\"wood.png\"}]"));
        ASSERT_TRUE(l.result.Ok()) << c.what << ": " << l.result.Detail();
        ASSERT_EQ(l.store->ObjectCount, 1) << c.what;
        for (int v = 0; v < 3; ++v) {
            // The tolerance covers the rotation, since the sine and cosine of a rounded quarter
            // turn are not exactly 1 and 0.
            EXPECT_NEAR(l.store->Objects[0].UV[v].u, c.uv[v][0], 1e-6) << c.what << ", corner " << v;
            EXPECT_NEAR(l.store->Objects[0].UV[v].v, c.uv[v][1], 1e-6) << c.what << ", corner " << v;
        }
    }
}

TEST(GltfDocument, ACompressedViewOverAPlaceholderBufferReachesItsDecoder) {
    // The view's own buffer is EXT_meshopt_compression's placeholder, without data; its
    // compressed bytes (made up, so no decoder reads them) lie in buffer 1. The reason is the
    // decoder's, for that view, not a complaint about the placeholder.
    const Bytes compressed = Pattern(64, 4);
    // The view has two descriptions: the outer one points to buffer 0 for the 36 decoded bytes,
    // three elements of 12, and the extension points to the 64 compressed bytes in buffer 1. The
    // extension is listed as used but not as required.
    const std::string json =
        "{\"asset\":{\"version\":\"2.0\"},\"extensionsUsed\":[\"EXT_meshopt_compression\"],"
        "\"buffers\":[{\"byteLength\":36,\"extensions\":{\"EXT_meshopt_compression\":{\"fallback\":true}}},"
        "{\"byteLength\":64,\"uri\":\"data:application/octet-stream;base64," +
        Base64(compressed) +
        "\"}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":36,\"byteStride\":12,\"extensions\":"
        "{\"EXT_meshopt_compression\":{\"buffer\":1,\"byteLength\":64,\"byteStride\":12,\"count\":3,"
        "\"mode\":\"ATTRIBUTES\"}}}],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,"
        "\"type\":\"VEC3\"}]," +
        TRIANGLE_MESH + "}";
    const Loaded l = Load(Text(json));
    EXPECT_EQ(l.result.Status(), IoStatus::Failed);
    // Only the view's prefix is looked for, since the reason after it differs between builds with
    // and without the library.
    EXPECT_NE(l.result.Detail().find("buffer view 0: "), std::string::npos) << l.result.Detail();
}

TEST(GltfDocument, WithoutADecoderTheUncompressedCopyIsRead) {
    // Compression that the file does not require: the accessors and views hold the geometry
    // uncompressed too. A build without the decoder reads that copy.
    Buffer b;
    // Three positions of 12 bytes make the 36 bytes that the extension text and the search for
    // "byteLength" below depend on.
    b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    // Each case fills one of the two extension strings and leaves the other empty, as Draco is
    // attached to a primitive and meshopt to a buffer view.
    struct Case {
        const char* what;
        bool decoderBuilt;
        std::string viewExtension;       // added to buffer view 0
        std::string primitiveExtension;  // added to the primitive
    };
    // Both strings start with a comma because they are inserted after an existing member of a JSON
    // object.
    const Case cases[] = {
        {"Draco", DracoAvailable(), "",
         ",\"extensions\":{\"KHR_draco_mesh_compression\":{\"bufferView\":0,\"attributes\":{\"POSITION\":0}}}"},
        {"meshopt", MeshoptAvailable(),
         ",\"byteStride\":12,\"extensions\":{\"EXT_meshopt_compression\":{\"buffer\":0,\"byteLength\":36,"
         "\"byteStride\":12,\"count\":3,\"mode\":\"ATTRIBUTES\"}}",
         ""},
    };
    for (const Case& c : cases) {
        if (c.decoderBuilt) continue;  // the decoder is asked instead, and refuses the made-up bytes
        // The buffer is an external file here; its bytes reach the loader through the side file
        // passed to Load.
        std::string json = b.Json("\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}" +
                                      c.primitiveExtension + "}]}],\"nodes\":[{\"mesh\":0}]",
                                  "buffer.bin");
        // The search starts at "bufferViews" so that it does not stop at the buffer's own
        // byteLength, which may be 36 too. The text searched for is 15 characters long, so the
        // insertion goes right behind it, inside view 0.
        json.insert(json.find("\"byteLength\":36", json.find("\"bufferViews\"")) + 15, c.viewExtension);
        const Loaded l = Load(Text(json), b.Data());
        ASSERT_TRUE(l.result.Ok()) << c.what << ": " << l.result.Detail();
        ASSERT_EQ(l.store->ObjectCount, 1) << c.what;
        // x of vertex 1 is 1 in the source, so a buffer read as zeros would not pass.
        EXPECT_FLOAT_EQ(l.store->Objects[0].Vertex[1].x, 1.0f) << c.what;
    }
}

}  // namespace
}  // namespace trivert
