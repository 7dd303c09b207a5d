// Compressed glTF geometry: Draco meshes and meshopt buffer views decoded by the libraries,
// malformed data refused with a reason and without reading outside the input; a build
// without a library refuses every such input with its own text.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "importgltf/DracoDecode.h"
#include "importgltf/MeshoptDecode.h"
#include "support/CompressedInput.h"
#include "support/FileHelpers.h"

#ifdef TRIVERT_HAVE_DRACO
#include <draco/compression/encode.h>
#include <draco/mesh/triangle_soup_mesh_builder.h>
#include <draco/point_cloud/point_cloud_builder.h>
#include <rapidjson/document.h>

#endif
#ifdef TRIVERT_HAVE_MESHOPT
#include <meshoptimizer.h>
#endif

namespace trivert {
namespace {

using Bytes = std::vector<std::uint8_t>;

#ifdef TRIVERT_HAVE_DRACO

namespace fs = std::filesystem;
using Vec = std::array<float, 3>;

// Both variants of the box sit below this folder: glTF-Draco holds the compressed file and glTF
// the plain one that its decoded triangles are compared with.
const fs::path BOX_DIR = fs::path(TRIVERT_TESTDATA_DIR) / "models/online3dviewer/gltf/Box";

// The path appears in the failure text because several files are read through here. EXPECT is used
// since the ASSERT macros need a function returning void, so a document with a parse error is
// still returned to the caller.
rapidjson::Document ParseJson(const fs::path& path) {
    rapidjson::Document doc;
    doc.Parse(testing::ReadAll(path).c_str());
    EXPECT_FALSE(doc.HasParseError()) << path;
    return doc;
}

// The bytes of buffer view `view` of a document with one external buffer.
Bytes ViewBytes(const rapidjson::Document& doc, int view, const fs::path& dir) {
    // `v` refers into `doc`, so the document has to outlive its use here.
    const auto& v = doc["bufferViews"][view];
    // The whole buffer file is read again on each call, and its uri is resolved against the folder
    // of the glTF file, not the working directory.
    const std::string buffer = testing::ReadAll(dir / doc["buffers"][0]["uri"].GetString());
    // glTF lets byteOffset be left out, which means 0; byteLength is required and is read without
    // a test.
    const std::size_t offset = v.HasMember("byteOffset") ? v["byteOffset"].GetUint() : 0;
    const std::size_t length = v["byteLength"].GetUint();
    // Building the iterators below from a range past the end would be undefined behaviour. The
    // failure is recorded without stopping the test, and the empty result is what callers see.
    if (offset + length > buffer.size()) {
        ADD_FAILURE() << "view " << view << " runs past its buffer";
        return {};
    }
    // The end is exclusive: offset 8 and length 4 give bytes 8 to 11.
    return Bytes(buffer.begin() + std::ptrdiff_t(offset), buffer.begin() + std::ptrdiff_t(offset + length));
}

// `positionId` is an attribute id inside the Draco stream, not the index of a glTF accessor, so it
// is meaningful only together with `compressed`.
struct BoxDraco {
    Bytes compressed;
    int positionId = -1;
};

// The Draco box's compressed bytes and its POSITION attribute id, as the extension gives them.
BoxDraco ReadDracoBox() {
    const fs::path dir = BOX_DIR / "glTF-Draco";
    const rapidjson::Document doc = ParseJson(dir / "Box.gltf");
    // Inside the extension, "attributes" maps to Draco ids, while the primitive's own "attributes"
    // map to accessors. Mixing up the two would ask the decoder for the wrong attribute.
    const auto& ext = doc["meshes"][0]["primitives"][0]["extensions"]["KHR_draco_mesh_compression"];
    return {ViewBytes(doc, ext["bufferView"].GetInt(), dir), ext["attributes"]["POSITION"].GetInt()};
}

// The uncompressed twin's triangles, three corners each.
std::vector<std::array<Vec, 3>> ReadPlainBoxTriangles() {
    const fs::path dir = BOX_DIR / "glTF";
    const rapidjson::Document doc = ParseJson(dir / "Box.gltf");
    const auto& primitive = doc["meshes"][0]["primitives"][0];
    // Returns the bytes from the accessor's start to the end of its view, without trimming to the
    // accessor's count or honouring a byteStride. The reads below therefore rely on tightly packed
    // positions and indices.
    const auto accessorBytes = [&](int index) {
        const auto& accessor = doc["accessors"][index];
        Bytes view = ViewBytes(doc, accessor["bufferView"].GetInt(), dir);
        const std::size_t offset = accessor.HasMember("byteOffset") ? accessor["byteOffset"].GetUint() : 0;
        // Clamping the offset keeps the first iterator inside the view, also when ViewBytes failed
        // and returned nothing; the result is then empty.
        return Bytes(view.begin() + std::ptrdiff_t(std::min(offset, view.size())), view.end());
    };
    const Bytes positions = accessorBytes(primitive["attributes"]["POSITION"].GetInt());
    const Bytes indices = accessorBytes(primitive["indices"].GetInt());  // unsigned shorts
    // The index accessor's count is in corners, so 36 indices make 12 triangles.
    std::vector<std::array<Vec, 3>> triangles(doc["accessors"][primitive["indices"].GetInt()]["count"].GetUint() / 3);
    // One running corner number addresses both sides: corner 7 reads index bytes 14 and 15 and
    // fills corner 1 of triangle 2.
    for (std::size_t corner = 0; corner < triangles.size() * 3; ++corner) {
        std::uint16_t index = 0;
        // memcpy avoids a misaligned read from the byte vector. The bytes are taken in host order,
        // which matches glTF's little-endian data on a little-endian machine.
        std::memcpy(&index, &indices[corner * 2], 2);
        // A position is three floats, 12 bytes, so index 5 reads bytes 60 to 71.
        std::memcpy(triangles[corner / 3][corner % 3].data(), &positions[index * 12u], 12);
    }
    return triangles;
}

// Compares component by component, not by distance, and a difference equal to the tolerance still
// passes. With tolerance 0 the values must be equal, which the quad test relies on.
bool Near(const Vec& a, const Vec& b, float tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

// True when `plain` holds a triangle with the corners of `t` in the same turning order.
bool HasTriangle(const std::vector<std::array<Vec, 3>>& plain, const std::array<Vec, 3>& t, float tolerance) {
    // The encoder may start a triangle at another corner, so the three turns of `t` are tried.
    // Plain (A, B, C) matches a decoded (B, C, A) at turn 2, but not (C, B, A), whose winding is
    // reversed.
    for (const auto& p : plain)
        for (int turn = 0; turn < 3; ++turn)
            if (Near(p[0], t[turn], tolerance) && Near(p[1], t[(turn + 1) % 3], tolerance) &&
                Near(p[2], t[(turn + 2) % 3], tolerance))
                return true;
    return false;
}

// The comparison runs both ways: decoded triangles are looked up in the plain box, then plain
// corners among the decoded positions. The first half alone would also accept one triangle
// repeated twelve times.
TEST(DracoDecode, BoxGivesTheTrianglesOfItsUncompressedTwin) {
    const BoxDraco box = ReadDracoBox();
    // ViewBytes reports a bad range by returning nothing, so the test stops here instead of
    // blaming the decoder.
    ASSERT_FALSE(box.compressed.empty());
    DracoPrimitive out;
    std::string why;
    // A texture coordinate id of -1 asks for none, which is why `uvs` has to stay empty below.
    ASSERT_TRUE(DecodeDracoPrimitive(box.compressed, box.positionId, -1, out, why)) << why;
    ASSERT_EQ(out.indices.size(), 36u);  // 12 triangles
    // A cube has 8 corners, each shared by three faces. Kept apart per face they make 24 points of
    // three floats, 72 values.
    ASSERT_EQ(out.positions.size(), 24u * 3);
    EXPECT_TRUE(out.uvs.empty());

    // The box spans -0.5 .. 0.5; Draco keeps positions to a quantisation step.
    const float tolerance = 1e-3f;
    // The order of the triangles may differ between the two files, so each decoded triangle is
    // searched for in the whole plain list.
    const auto plain = ReadPlainBoxTriangles();
    ASSERT_EQ(plain.size(), 12u);
    for (std::size_t t = 0; t < 12; ++t) {
        std::array<Vec, 3> corners;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t index = out.indices[t * 3 + std::size_t(c)];
            // An index is checked before it is used to address `positions`; ASSERT ends the test
            // rather than let memcpy read past the vector.
            ASSERT_LT(index, 24u);
            std::memcpy(corners[c].data(), &out.positions[index * 3], 12);
        }
        EXPECT_TRUE(HasTriangle(plain, corners, tolerance)) << "decoded triangle " << t;
    }
    // And every position of the twin is among the decoded ones.
    for (const auto& p : plain)
        for (const Vec& corner : p) {
            // The search stops at the first match, and the failure text prints the corner that was
            // lost.
            bool found = false;
            for (std::size_t i = 0; i < 24 && !found; ++i)
                found =
                    Near(corner, {out.positions[i * 3], out.positions[i * 3 + 1], out.positions[i * 3 + 2]}, tolerance);
            EXPECT_TRUE(found) << corner[0] << " " << corner[1] << " " << corner[2];
        }
}

// The four corners differ already in x and y, so a position identifies its row. The values are
// exactly representable as floats and can be compared without a tolerance.
const float QUAD_POSITIONS[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 1}};
// Row n belongs to row n of the positions. The rows differ from each other, so a uv attached to
// the wrong point is noticed.
const float QUAD_UVS[4][2] = {{0, 0}, {1, 0}, {1, 0.5f}, {0, 0.25f}};

// Two triangles of the corners above, with positions of `positionComponents` floats and
// texture coordinates, encoded without quantisation; the attribute ids are 0 (position) and
// 1 (uv).
Bytes EncodeQuad(int positionComponents) {
    // The builder takes unconnected triangles: each face hands over its own three corners, and
    // Finalize merges equal points. The face count must be given to Start before attributes are
    // added.
    draco::TriangleSoupMeshBuilder builder;
    builder.Start(2);
    // The attributes' order of creation fixes the ids that the tests pass to the decoder, so
    // position has to be added before uv.
    const int pos =
        builder.AddAttribute(draco::GeometryAttribute::POSITION, std::int8_t(positionComponents), draco::DT_FLOAT32);
    const int uv = builder.AddAttribute(draco::GeometryAttribute::TEX_COORD, 2, draco::DT_FLOAT32);
    // Both faces use the diagonal from corner 0 to corner 2, so the six corners name four distinct
    // points.
    const int faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int f = 0; f < 2; ++f) {
        const int* c = faces[f];
        // The builder reads as many floats per corner as the attribute has components. With two
        // components the z of each row is left out, giving a valid stream whose positions have the
        // wrong width.
        builder.SetAttributeValuesForFace(pos, draco::FaceIndex(f), QUAD_POSITIONS[c[0]], QUAD_POSITIONS[c[1]],
                                          QUAD_POSITIONS[c[2]]);
        builder.SetAttributeValuesForFace(uv, draco::FaceIndex(f), QUAD_UVS[c[0]], QUAD_UVS[c[1]], QUAD_UVS[c[2]]);
    }
    std::unique_ptr<draco::Mesh> mesh = builder.Finalize();
    draco::Encoder encoder;
    // Setting the method explicitly keeps the encoder from choosing one by its speed options.
    encoder.SetEncodingMethod(draco::MESH_SEQUENTIAL_ENCODING);
    draco::EncoderBuffer buffer;
    // EXPECT instead of ASSERT, because the function returns a value.
    EXPECT_TRUE(encoder.EncodeMeshToBuffer(*mesh, &buffer).ok());
    // The bytes are copied out because the encoder buffer ends with this function.
    return Bytes(buffer.data(), buffer.data() + buffer.size());
}

TEST(DracoDecode, ReadsTextureCoordinatesPointByPoint) {
    DracoPrimitive out;
    std::string why;
    ASSERT_TRUE(DecodeDracoPrimitive(EncodeQuad(3), 0, 1, out, why)) << why;
    ASSERT_EQ(out.indices.size(), 6u);
    // Both vectors must describe the same number of points. Multiplying crosswise avoids divisions
    // that would hide a remainder: four points give 8 * 3 = 12 * 2.
    ASSERT_EQ(out.uvs.size() * 3, out.positions.size() * 2);
    // Each corner's uv is the one the builder gave its position.
    for (std::uint32_t index : out.indices) {
        // With the sizes tied together above, this one bound covers the reads from `positions` as
        // well as those from `uvs`.
        ASSERT_LT(index, out.uvs.size() / 2);
        const Vec p = {out.positions[index * 3], out.positions[index * 3 + 1], out.positions[index * 3 + 2]};
        // `corner` ends at 4 when no row matches. The test of `corner < 4` comes first in the loop
        // condition, so row 4 is not read.
        int corner = 0;
        while (corner < 4 &&
               !Near(p, {QUAD_POSITIONS[corner][0], QUAD_POSITIONS[corner][1], QUAD_POSITIONS[corner][2]}, 0))
            ++corner;
        ASSERT_LT(corner, 4) << "a position the quad does not have";
        // Equality is exact because the quad was encoded without quantisation; a rounding step
        // here would mean a different encoding.
        EXPECT_EQ(out.uvs[index * 2], QUAD_UVS[corner][0]) << corner;
        EXPECT_EQ(out.uvs[index * 2 + 1], QUAD_UVS[corner][1]) << corner;
    }
}

// Gives a well-formed Draco stream that has points but no faces. The decoder has to tell it from
// damaged bytes, so its refusal carries a reason of its own.
Bytes EncodePointCloud() {
    draco::PointCloudBuilder builder;
    builder.Start(3);
    const int pos = builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_FLOAT32);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const float p[3] = {float(i), 0, 0};
        builder.SetAttributeValueForPoint(pos, draco::PointIndex(i), p);
    }
    // The argument turns off merging of equal points; the three points differ in x anyway.
    std::unique_ptr<draco::PointCloud> cloud = builder.Finalize(false);
    draco::Encoder encoder;
    draco::EncoderBuffer buffer;
    EXPECT_TRUE(encoder.EncodePointCloudToBuffer(*cloud, &buffer).ok());
    return Bytes(buffer.data(), buffer.data() + buffer.size());
}

// A Draco 2.2 mesh header, method 0 (sequential) or 1 (edgebreaker), then `rest`.
Bytes DracoHeader(std::uint8_t method, Bytes rest) {
    // After the five letters come the major and minor version, the geometry type (1 is a mesh),
    // the method and two bytes of flags. `rest` then starts with the counts, faces first for the
    // sequential method and points first for edgebreaker.
    Bytes bytes = {'D', 'R', 'A', 'C', 'O', 2, 2, 1, method, 0, 0};
    if (method == 1) bytes.push_back(0);  // the edgebreaker traversal's kind
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    // The zero padding leaves bytes to read after the counts, so a refusal is for the number
    // declared and not for a header that ends too early.
    bytes.resize(bytes.size() + 16);
    return bytes;
}

// Each case must fail and give its own reason. Cases with an intact stream and a wrong id show
// that the ids are checked as well as the bytes.
TEST(DracoDecode, RefusesWhatIsNoUsableTriangleMesh) {
    const BoxDraco box = ReadDracoBox();
    const Bytes half(box.compressed.begin(), box.compressed.begin() + std::ptrdiff_t(box.compressed.size() / 2));
    Bytes flipped = box.compressed;
    // Damage starts at byte 16, past the header, so the stream still looks like Draco and the
    // decoder gets into the body. XOR with a nonzero mask changes every byte it touches.
    for (std::size_t i = 16; i < flipped.size(); i += 3) flipped[i] ^= 0xA5;
    // `reason` is searched for as a substring, so the wording around it may change without
    // breaking the test. A `texcoordId` of -1 asks for no texture coordinates.
    struct Case {
        const char* what;
        Bytes data;
        int positionId, texcoordId;
        const char* reason;  // a part of the reason given
    };
    const Case cases[] = {
        {"no bytes", {}, 0, -1, "cannot be read"},
        {"not Draco", Bytes(64, 'x'), 0, -1, "cannot be read"},
        {"cut in half", half, box.positionId, -1, "cannot be read"},
        {"a point cloud", EncodePointCloud(), 0, -1, "point cloud"},
        // Varint counts: 1,000,000 faces and 3 points; 8 points and 2^25 + 1 faces.
        {"a million faces in a few bytes", DracoHeader(0, {0xC0, 0x84, 0x3D, 3}), 0, -1, "declares 1000000 faces"},
        {"more faces than a primitive may have", DracoHeader(1, {8, 0x81, 0x80, 0x80, 0x10}), 0, -1,
         "declares 33554433 faces"},
        {"a header cut short", Bytes{'D', 'R', 'A', 'C', 'O', 2, 2, 1, 1}, 0, -1, "cannot be read"},
        {"position id naming nothing", box.compressed, 7, -1, "no attribute 7"},
        {"negative position id", box.compressed, -1, -1, "no attribute"},
        {"uv id naming nothing", EncodeQuad(3), 0, 5, "no attribute 5"},
        {"uv id naming the positions", EncodeQuad(3), 0, 0, "3 components instead of 2"},
        {"positions of two floats", EncodeQuad(2), 0, 1, "2 components instead of 3"},
    };
    for (const Case& c : cases) {
        // A fresh result and reason for each case, so text left by one refusal cannot satisfy the
        // next.
        DracoPrimitive out;
        std::string why;
        EXPECT_FALSE(DecodeDracoPrimitive(c.data, c.positionId, c.texcoordId, out, why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
    // Damaged bytes may still decode to some mesh; either way nothing is read out of bounds
    // (the sanitizer build checks) and a mesh that comes out names only its own points.
    DracoPrimitive out;
    // No outcome is fixed for the damaged box: success must give indices below the number of
    // points, and refusal must give a reason.
    std::string why;
    if (DecodeDracoPrimitive(flipped, box.positionId, -1, out, why))
        for (std::uint32_t index : out.indices) EXPECT_LT(index, out.positions.size() / 3);
    else EXPECT_FALSE(why.empty());
}

#else

// The reason is compared as a whole, and the input is as long as in an ordinary case, so the
// refusal comes from the build and not from missing bytes.
TEST(DracoDecode, BuildWithoutTheLibraryRefusesWithItsReason) {
    EXPECT_FALSE(DracoAvailable());
    DracoPrimitive out;
    std::string why;
    const Bytes data(64, 0);
    EXPECT_FALSE(DecodeDracoPrimitive(data, 0, -1, out, why));
    EXPECT_EQ(why, "this build cannot read KHR_draco_mesh_compression");
}

#endif

#ifdef TRIVERT_HAVE_MESHOPT

// Little-endian bytes of `values`, each `width` bytes wide.
Bytes Pack(const std::vector<std::uint32_t>& values, std::size_t width) {
    // Bits above `width` bytes are dropped: 66000 packed into two bytes would become 464. Values
    // over 65535 are therefore packed with width 4 below.
    Bytes out(values.size() * width);
    for (std::size_t i = 0; i < values.size(); ++i)
        for (std::size_t b = 0; b < width; ++b) out[i * width + b] = std::uint8_t(values[i] >> (8 * b));
    return out;
}

// Triangles of `width`-byte indices, each turned to start at its smallest index: the index
// codec may turn a triangle (keeping its winding) to encode it better.
std::vector<std::array<std::uint32_t, 3>> TurnedTriangles(const Bytes& bytes, std::size_t width) {
    // Bytes that do not fill a whole triangle are left out by the division.
    std::vector<std::array<std::uint32_t, 3>> triangles(bytes.size() / width / 3);
    for (std::size_t i = 0; i < triangles.size() * 3; ++i) {
        std::uint32_t value = 0;
        // Rebuilds the value from its lowest byte up, independent of the machine's byte order, and
        // so is the inverse of Pack.
        for (std::size_t b = 0; b < width; ++b) value |= std::uint32_t(bytes[i * width + b]) << (8 * b);
        triangles[i / 3][i % 3] = value;
    }
    // Rotating keeps the winding: (2, 1, 3) becomes (1, 3, 2), not (1, 2, 3). The order of the
    // triangles in the list stays as it was and is compared too.
    for (auto& t : triangles) std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return triangles;
}

// The buffer is first sized to the library's upper bound, then cut to the length the encoder
// returns. The encoder runs before the resize, so it still sees the full capacity.
Bytes EncodeVertices(const Bytes& raw, std::size_t stride) {
    Bytes out(meshopt_encodeVertexBufferBound(raw.size() / stride, stride));
    out.resize(meshopt_encodeVertexBuffer(out.data(), out.size(), raw.data(), raw.size() / stride, stride));
    return out;
}

Bytes EncodeTriangles(const std::vector<std::uint32_t>& indices) {
    // The bound depends on the vertex count, so 64 has to stay above the largest index passed in;
    // the tests go up to 62.
    Bytes out(meshopt_encodeIndexBufferBound(indices.size(), 64));
    out.resize(meshopt_encodeIndexBuffer(out.data(), out.size(), indices.data(), indices.size()));
    return out;
}

Bytes EncodeSequence(const std::vector<std::uint32_t>& indices) {
    // The sequence tests go up to index 66000, so the vertex count given here is 70000. A larger
    // index in a test needs a larger number here.
    Bytes out(meshopt_encodeIndexSequenceBound(indices.size(), 70000));
    out.resize(meshopt_encodeIndexSequence(out.data(), out.size(), indices.data(), indices.size()));
    return out;
}

// Bytes that vary enough for every byte-group mode of the vertex codec.
Bytes VertexBytes(std::size_t count, std::size_t stride) {
    Bytes raw(count * stride);
    // For stride 12, byte 26 is column 2 of row 2: 2 * 17 + 2 * (26 % 5) = 36. The result depends
    // on the arguments alone, so a case can call this twice and get the same bytes for the raw and
    // the compressed side.
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = std::uint8_t((i % stride) * 17 + (i / stride) * (i % 5));
    return raw;
}

TEST(MeshoptDecode, GivesBackTheBytesThatWereEncoded) {
    // The first triangles share edges with earlier ones, and the last jumps to indices not seen
    // before, so both short and explicit codes occur.
    const std::vector<std::uint32_t> triangles = {0, 1, 2, 2, 1, 3, 3, 1, 4, 4, 5, 6, 60, 61, 62};
    // The jumps to 65535 and 66000 and back need large differences in both directions. 66000 does
    // not fit a short, so the case with shorts has its own list.
    const std::vector<std::uint32_t> sequence = {0, 1, 2, 65535, 3, 2, 1, 66000, 9};
    struct Case {
        const char* what;
        Bytes raw, compressed;
        MeshoptView view;
    };
    // The vertex codec works in blocks of at most 256 vertices and in groups of 16. 300 vertices
    // need a second block, 17 leave one vertex in a second group, and 256 bytes is the largest
    // stride.
    const Case cases[] = {
        {"vertices of 12 bytes",
         VertexBytes(300, 12),
         EncodeVertices(VertexBytes(300, 12), 12),
         {300, 12, "ATTRIBUTES", "NONE"}},
        {"vertices of 4 bytes", VertexBytes(17, 4), EncodeVertices(VertexBytes(17, 4), 4), {17, 4, "ATTRIBUTES", ""}},
        {"vertices of 256 bytes",
         VertexBytes(3, 256),
         EncodeVertices(VertexBytes(3, 256), 256),
         {3, 256, "ATTRIBUTES", "NONE"}},
        {"triangles as shorts",
         Pack(triangles, 2),
         EncodeTriangles(triangles),
         {triangles.size(), 2, "TRIANGLES", "NONE"}},
        {"triangles as ints",
         Pack(triangles, 4),
         EncodeTriangles(triangles),
         {triangles.size(), 4, "TRIANGLES", "NONE"}},
        {"sequence as ints", Pack(sequence, 4), EncodeSequence(sequence), {sequence.size(), 4, "INDICES", "NONE"}},
        {"sequence as shorts", Pack({5, 0, 65535, 7}, 2), EncodeSequence({5, 0, 65535, 7}), {4, 2, "INDICES", "NONE"}},
    };
    for (const Case& c : cases) {
        Bytes out;
        std::string why;
        ASSERT_TRUE(DecodeMeshoptView(c.compressed, c.view, out, why)) << c.what << ": " << why;
        // Triangles may come back turned, so they are compared after turning both sides. Vertices
        // and index sequences must match byte for byte.
        if (c.view.mode == "TRIANGLES")
            EXPECT_EQ(TurnedTriangles(out, c.view.byteStride), TurnedTriangles(c.raw, c.view.byteStride)) << c.what;
        else EXPECT_EQ(out, c.raw) << c.what;
    }
}

TEST(MeshoptDecode, UndoesTheOctahedralFilter) {
    // Unit normals as 16-bit octahedral values (stride 8), then the vertex codec.
    const std::vector<float> normals = {0, 0, 1, 0, 1, 0, 0, 0, 0.6f, -0.8f, 0, 0, -0.48f, 0.6f, 0.64f, 0};
    const std::size_t count = normals.size() / 4;
    Bytes filtered(count * 8);
    // The filter turns each normal into four 16-bit values, 8 bytes, and the vertex codec
    // compresses those. Decoding has to undo the two steps in reverse order.
    meshopt_encodeFilterOct(filtered.data(), count, 8, 16, normals.data());
    Bytes out;
    std::string why;
    ASSERT_TRUE(DecodeMeshoptView(EncodeVertices(filtered, 8), {count, 8, "ATTRIBUTES", "OCTAHEDRAL"}, out, why))
        << why;
    // The library's own filter, run in place on the uncompressed values, gives the exact bytes to
    // expect. The loop below then checks separately that these bytes are the original normals.
    Bytes expected = filtered;
    meshopt_decodeFilterOct(expected.data(), count, 8);
    EXPECT_EQ(out, expected);
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t k = 0; k < 3; ++k) {
            // A component is a signed 16-bit value where 32767 stands for 1. The z of normal 3
            // lies at byte 3 * 8 + 2 * 2 = 28 and should be near 0.64 * 32767, about 20971.
            std::int16_t value = 0;
            std::memcpy(&value, &out[i * 8 + k * 2], 2);
            EXPECT_NEAR(value / 32767.0f, normals[i * 4 + k], 1e-3f) << i << " " << k;
        }
}

// The cases start from two valid streams and spoil one thing at a time: the bytes, the count, the
// stride, the mode or the filter.
TEST(MeshoptDecode, RefusesMalformedViews) {
    const Bytes vertices = EncodeVertices(VertexBytes(40, 8), 8);
    const Bytes triangles = EncodeTriangles({0, 1, 2, 2, 1, 3});
    Bytes badVersion = vertices;
    // The first byte of the stream carries the codec's mark and version, so changing it alone
    // makes an otherwise intact stream unreadable.
    badVersion[0] = 0x00;
    struct Case {
        const char* what;
        Bytes data;
        MeshoptView view;
        const char* reason;  // a part of the reason given
    };
    // Strides 12 and 4 are multiples of 4 and pass the general rule, so the OCTAHEDRAL and
    // QUATERNION rows need a check per filter. The row of 2^20 vertices would need 8 MiB of output
    // and expects "too short", not an error code from the codec.
    const Case cases[] = {
        {"vertices cut short", Bytes(vertices.begin(), vertices.end() - 20), {40, 8, "ATTRIBUTES", "NONE"}, "code"},
        {"no bytes", {}, {40, 8, "ATTRIBUTES", "NONE"}, "too short"},
        {"unknown codec version", badVersion, {40, 8, "ATTRIBUTES", "NONE"}, "code"},
        {"more vertices than encoded", vertices, {200, 8, "ATTRIBUTES", "NONE"}, "code"},
        {"triangles cut short", Bytes(triangles.begin(), triangles.end() - 1), {6, 2, "TRIANGLES", "NONE"}, "code"},
        {"vertex stride not a multiple of 4", vertices, {40, 6, "ATTRIBUTES", "NONE"}, "multiple of 4"},
        {"vertex stride over 256", vertices, {1, 260, "ATTRIBUTES", "NONE"}, "multiple of 4"},
        {"vertex stride 0", vertices, {40, 0, "ATTRIBUTES", "NONE"}, "multiple of 4"},
        {"index stride 1", triangles, {6, 1, "TRIANGLES", "NONE"}, "stride of 2 or 4"},
        {"index stride 8", triangles, {6, 8, "INDICES", "NONE"}, "stride of 2 or 4"},
        {"partial triangle", triangles, {5, 2, "TRIANGLES", "NONE"}, "not whole triangles"},
        {"no elements", vertices, {0, 8, "ATTRIBUTES", "NONE"}, "of 0 elements"},
        {"more elements than a view may have",
         vertices,
         {(std::size_t{1} << 25) + 1, 4, "ATTRIBUTES", "NONE"},
         "elements"},
        {"a million vertices from a few bytes", vertices, {1u << 20, 8, "ATTRIBUTES", "NONE"}, "too short"},
        {"octahedral of 12 bytes", vertices, {40, 12, "ATTRIBUTES", "OCTAHEDRAL"}, "OCTAHEDRAL"},
        {"quaternion of 4 bytes", vertices, {40, 4, "ATTRIBUTES", "QUATERNION"}, "QUATERNION"},
        {"filter on indices", triangles, {6, 2, "TRIANGLES", "EXPONENTIAL"}, "only for ATTRIBUTES"},
        {"unknown filter", vertices, {40, 8, "ATTRIBUTES", "WAVELET"}, "unknown meshopt filter"},
        {"unknown mode", vertices, {40, 8, "POINTS", "NONE"}, "unknown meshopt mode"},
    };
    for (const Case& c : cases) {
        Bytes out;
        std::string why;
        EXPECT_FALSE(DecodeMeshoptView(c.data, c.view, out, why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        // A refused view must leave no bytes behind, also when the failure comes from the codec
        // itself.
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

#else

TEST(MeshoptDecode, BuildWithoutTheLibraryRefusesWithItsReason) {
    EXPECT_FALSE(MeshoptAvailable());
    Bytes out;
    std::string why;
    // 16 elements of 4 bytes make a view that is valid in count, stride, mode and filter, so
    // nothing but the build can be the reason.
    const Bytes data(64, 0);
    EXPECT_FALSE(DecodeMeshoptView(data, {16, 4, "ATTRIBUTES", "NONE"}, out, why));
    EXPECT_EQ(why, "this build cannot read EXT_meshopt_compression");
}

#endif

// The inputs of the compressed-geometry fuzz target kept in the regression corpus: every
// one is decoded or refused with a reason, and what is decoded is consistent.
TEST(CompressedInputCorpus, EveryFileIsDecodedOrRefusedCleanly) {
    // The test stands outside the library conditions, so it runs in each build, with or without
    // the decoders.
    const std::filesystem::path folder = std::filesystem::path(TRIVERT_FUZZ_CORPUS_DIR) / "gltf-decode";
    // A missing folder fails the test here with its path, instead of the iterator throwing.
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string text = testing::ReadAll(entry.path());
        const Bytes bytes(text.begin(), text.end());
        // An empty string is the passing result; any other text shows up in the failure together
        // with the file's path.
        EXPECT_EQ(fuzzing::DecodeCompressedInput(bytes), "") << entry.path();
    }
}

}  // namespace
}  // namespace trivert
