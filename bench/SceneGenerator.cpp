/*
 * Streams a .3ds scene of jittered cylinders to disk as nested chunks. Each chunk starts with a
 * 16-bit id and a 32-bit length that covers the header and everything nested inside, so lengths
 * must be known before the contents are written. The length functions therefore work out every
 * size from the shape alone, and the writing functions repeat the same structure and conditions; a
 * change to one side needs the same change on the other. GenerateScene checks the counts and the
 * total size first, then writes the materials and after them the objects.
 */
#include "bench/SceneGenerator.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

namespace trivert::bench {

namespace {

// Chunk ids, which Output::Header writes as the first two bytes of a chunk.
constexpr std::uint16_t ID_M3DMAGIC = 0x4D4D;
constexpr std::uint16_t ID_M3D_VERSION = 0x0002;
constexpr std::uint16_t ID_MDATA = 0x3D3D;
constexpr std::uint16_t ID_MESH_VERSION = 0x3D3E;
constexpr std::uint16_t ID_NAMED_OBJECT = 0x4000;
constexpr std::uint16_t ID_N_TRI_OBJECT = 0x4100;
constexpr std::uint16_t ID_POINT_ARRAY = 0x4110;
constexpr std::uint16_t ID_FACE_ARRAY = 0x4120;
constexpr std::uint16_t ID_MSH_MAT_GROUP = 0x4130;
constexpr std::uint16_t ID_TEX_VERTS = 0x4140;
constexpr std::uint16_t ID_MAT_ENTRY = 0xAFFF;
constexpr std::uint16_t ID_MAT_NAME = 0xA000;
constexpr std::uint16_t ID_MAT_AMBIENT = 0xA010;
constexpr std::uint16_t ID_MAT_DIFFUSE = 0xA020;
constexpr std::uint16_t ID_MAT_SPECULAR = 0xA030;
constexpr std::uint16_t ID_MAT_SHININESS = 0xA040;
constexpr std::uint16_t ID_MAT_TRANSPARENCY = 0xA050;
constexpr std::uint16_t ID_MAT_SHADING = 0xA100;
constexpr std::uint16_t ID_MAT_TEXMAP = 0xA200;
constexpr std::uint16_t ID_MAT_MAPNAME = 0xA300;
// These two wrap plain values and are nested inside the material chunks, which is why each colour
// or percentage costs two headers.
constexpr std::uint16_t ID_COLOR_24 = 0x0011;
constexpr std::uint16_t ID_INT_PERCENTAGE = 0x0030;

// Its length enters the chunk sizes through strlen, in MaterialChunkLength and again in
// WriteMaterial.
constexpr const char* MAP_NAME = "bricks.gif";

// Pads to three digits but grows beyond them: 7 gives "Cyl007" and 1000 gives "Cyl1000". The
// length varies, so chunk sizes are taken from the name itself.
std::string ObjectName(int object) {
    char name[16];
    std::snprintf(name, sizeof name, "Cyl%03d", object);
    return name;
}

std::string MaterialName(int material) {
    char name[16];
    std::snprintf(name, sizeof name, "Mat%d", material);
    return name;
}

// MaterialChunkLength and WriteMaterial both ask this, so the size and the contents agree on
// whether a map is present.
bool IsTexturedMaterial(int material) {
    return material % 2 == 1;
}

// The material an object's face group names: a textured one for textured objects.
int ObjectMaterial(const SceneShape& shape, int object) {
    // With no materials the result is -1, and both FaceArrayLength and WriteFaces then leave out
    // the material group.
    if (shape.materials <= 0) return -1;
    int m = object % shape.materials;
    // With an even count of materials the next number, wrapped, has the other parity, so one step
    // is enough. With 4 materials and a share of 0.25, object 1 is untextured but starts at
    // material 1, so it moves on to 2. A single material serves all objects.
    if (shape.materials > 1 && IsTexturedMaterial(m) != IsTexturedObject(shape, object)) m = (m + 1) % shape.materials;
    return m;
}

// Material 0 takes 6 + 11 + 45 + 28 + 8 = 98 bytes. Material 1 adds 31 for its map: a 6-byte
// header, an 8-byte percentage and 17 bytes for the name chunk.
std::uint64_t MaterialChunkLength(int material) {
    std::uint64_t length = 6;
    length += 6 + MaterialName(material).size() + 1;  // MAT_NAME
    length += 3 * (6 + 6 + 3);                        // ambient, diffuse, specular: COLOR_24
    length += 2 * (6 + 6 + 2);                        // shininess, transparency: INT_PERCENTAGE
    length += 6 + 2;                                  // MAT_SHADING
    if (IsTexturedMaterial(material)) length += 6 + (6 + 2) + (6 + std::strlen(MAP_NAME) + 1);
    return length;
}

std::uint64_t FaceArrayLength(const SceneShape& shape, int object) {
    // Header, 16-bit count, then four 16-bit words for each face. The material group is nested in
    // this chunk, so it counts here as well.
    std::uint64_t length = 6 + 2 + 8ull * shape.faces;
    const int m = ObjectMaterial(shape, object);
    if (m >= 0) length += 6 + MaterialName(m).size() + 1 + 2;  // MSH_MAT_GROUP naming no faces
    return length;
}

std::uint64_t TriObjectLength(const SceneShape& shape, int object) {
    std::uint64_t length = 6;
    // Three floats for each point, and below two floats for each pair of texture coordinates, each
    // list after a header and a 16-bit count.
    length += 6 + 2 + 12ull * shape.vertices;
    if (IsTexturedObject(shape, object)) length += 6 + 2 + 8ull * shape.vertices;
    length += FaceArrayLength(shape, object);
    return length;
}

std::uint64_t ObjectChunkLength(const SceneShape& shape, int object) {
    return 6 + ObjectName(object).size() + 1 + TriObjectLength(shape, object);
}

std::uint64_t MdataLength(const SceneShape& shape) {
    // The chunk's own header plus the mesh version chunk, which is a header and one 32-bit value.
    std::uint64_t length = 6 + 10;
    for (int m = 0; m < shape.materials; ++m) length += MaterialChunkLength(m);
    for (int o = 0; o < shape.objects; ++o) length += ObjectChunkLength(shape, o);
    return length;
}

// Little-endian output with a large stdio buffer.
class Output {
public:
    // Borrows the stream and does not close it. Failed writes are not reported one by one; they
    // stay in the stream's error flag, which GenerateScene reads at the end.
    explicit Output(std::FILE* file) : file_(file) {}
    void U8(std::uint8_t v) { std::fputc(v, file_); }
    void U16(std::uint16_t v) {
        // Splitting by shifts gives the same bytes on any host.
        const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
        std::fwrite(b, 1, 2, file_);
    }
    void U32(std::uint32_t v) {
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        std::fwrite(b, 1, 4, file_);
    }
    void Float(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void Header(std::uint16_t id, std::uint64_t length) {
        U16(id);
        // The cast loses nothing: GenerateScene refuses totals above 0xFFFFFFFF, and no chunk is
        // longer than the file.
        U32(static_cast<std::uint32_t>(length));
    }
    // Writes the terminating zero too, which the length functions count as + 1.
    void Text(const std::string& text) { std::fwrite(text.c_str(), 1, text.size() + 1, file_); }

private:
    std::FILE* file_;
};

// Small deterministic generator (xorshift) for the jitter.
class Random {
public:
    // Xorshift can never leave a state of zero, and the + 1 keeps seed 0 from starting there.
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    // Uniform in [-1, 1).
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        // The shift leaves 53 bits, which a double holds exactly; scaling brings them to [0, 2)
        // before 1 is taken off.
        return static_cast<double>(state_ >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

private:
    std::uint64_t state_;
};

void WriteMaterial(Output& out, int material) {
    out.Header(ID_MAT_ENTRY, MaterialChunkLength(material));
    const std::string name = MaterialName(material);
    out.Header(ID_MAT_NAME, 6 + name.size() + 1);
    out.Text(name);
    const std::uint16_t colourIds[3] = {ID_MAT_AMBIENT, ID_MAT_DIFFUSE, ID_MAT_SPECULAR};
    for (int c = 0; c < 3; ++c) {
        out.Header(colourIds[c], 6 + 6 + 3);
        out.Header(ID_COLOR_24, 6 + 3);
        // The casts wrap modulo 256, so large material numbers still give valid bytes: material 4
        // with c = 2 makes 280, stored as 24.
        out.U8(static_cast<std::uint8_t>(40 * material + 60 * c));
        out.U8(static_cast<std::uint8_t>(128 + 10 * c));
        out.U8(static_cast<std::uint8_t>(255 - 30 * material));
    }
    out.Header(ID_MAT_SHININESS, 6 + 6 + 2);
    out.Header(ID_INT_PERCENTAGE, 6 + 2);
    out.U16(static_cast<std::uint16_t>(10 + material));
    out.Header(ID_MAT_TRANSPARENCY, 6 + 6 + 2);
    out.Header(ID_INT_PERCENTAGE, 6 + 2);
    out.U16(0);
    out.Header(ID_MAT_SHADING, 6 + 2);
    out.U16(3);
    if (IsTexturedMaterial(material)) {
        out.Header(ID_MAT_TEXMAP, 6 + (6 + 2) + (6 + std::strlen(MAP_NAME) + 1));
        out.Header(ID_INT_PERCENTAGE, 6 + 2);
        out.U16(100);
        out.Header(ID_MAT_MAPNAME, 6 + std::strlen(MAP_NAME) + 1);
        out.Text(MAP_NAME);
    }
}

// The cylinder an object is: `vertices` points in rings of `segments`, standing on a
// 10 x 10 grid of places 25 units apart.
struct Cylinder {
    int vertices;
    int segments;
    // Counts an incomplete last ring as well.
    int rings;
    double originX;
    double originY;
    double radius;
    double ringHeight;
};

Cylinder CylinderOf(const SceneShape& shape, int object) {
    Cylinder c{};
    c.vertices = shape.vertices;
    const int n = c.vertices;
    // The square root makes rings and segments about equal in number, and from 9 points on it is
    // at least 3. From 3 to 8 points form a single ring; below that 3 is used so that the
    // divisions work. For 64770 points this gives 254 segments and exactly 255 full rings.
    c.segments = n >= 9 ? static_cast<int>(std::sqrt(static_cast<double>(n))) : (n >= 3 ? n : 3);
    c.rings = (n + c.segments - 1) / c.segments;
    // The places run from -112.5 to 112.5 on both axes. Object 100 stands where object 0 does, but
    // its radius is 11 instead of 10, so the two surfaces differ.
    c.originX = 25.0 * (object % 10) - 112.5;
    c.originY = 25.0 * ((object / 10) % 10) - 112.5;
    c.radius = 10.0 + 0.01 * object;
    // The rings spread over a height of 40, the first at 0. A single ring divides by 1 instead of
    // 0.
    c.ringHeight = 40.0 / (c.rings > 1 ? c.rings - 1 : 1);
    return c;
}

// The points, ring by ring, slightly jittered.
void WritePoints(Output& out, const Cylinder& c, Random& random) {
    out.Header(ID_POINT_ARRAY, 6 + 2 + 12ull * c.vertices);
    out.U16(static_cast<std::uint16_t>(c.vertices));
    for (int i = 0; i < c.vertices; ++i) {
        const int ring = i / c.segments;
        const int segment = i % c.segments;
        const double angle = 2.0 * std::numbers::pi * segment / c.segments;
        // Each point draws three numbers in the order x, y, z; changing the order or number of
        // draws changes the coordinates of the whole object.
        out.Float(static_cast<float>(c.originX + c.radius * std::cos(angle) + 0.001 * random.Next()));
        out.Float(static_cast<float>(c.originY + c.radius * std::sin(angle) + 0.001 * random.Next()));
        out.Float(static_cast<float>(c.ringHeight * ring + 0.001 * random.Next()));
    }
}

// Texture coordinates: u around the cylinder, v up.
void WriteTexVerts(Output& out, const Cylinder& c) {
    // One entry for each point in the same order as WritePoints, because a face's index selects
    // both.
    out.Header(ID_TEX_VERTS, 6 + 2 + 8ull * c.vertices);
    out.U16(static_cast<std::uint16_t>(c.vertices));
    for (int i = 0; i < c.vertices; ++i) {
        const int ring = i / c.segments;
        const int segment = i % c.segments;
        // u stops one step short of 1, at 253/254 for 254 segments, since no second column of
        // points exists at the seam.
        out.Float(static_cast<float>(static_cast<double>(segment) / c.segments));
        out.Float(static_cast<float>(c.rings > 1 ? static_cast<double>(ring) / (c.rings - 1) : 0.0));
    }
}

// Two triangles per grid cell whose four corners exist, the cells repeated until there are
// `faces`; the last column's cells close the cylinder and straddle the seam. Without a
// whole cell every face is (0, 0, 0).
void WriteFaces(Output& out, const SceneShape& shape, int object, const Cylinder& c) {
    out.Header(ID_FACE_ARRAY, FaceArrayLength(shape, object));
    out.U16(static_cast<std::uint16_t>(shape.faces));
    const int n = c.vertices;
    // Only full rings count. With 10 points, 3 segments and 3 full rings there are 6 cells, so
    // face 12 starts again at cell 0. The test keeps the product from turning negative when there
    // are fewer than 3 points.
    const long cells = n >= 2 * c.segments ? static_cast<long>(c.segments) * (n / c.segments - 1) : 0;
    for (int f = 0; f < shape.faces; ++f) {
        std::uint16_t a = 0, b = 0, d = 0;
        if (cells > 0) {
            const long cell = (f / 2) % cells;
            const int ring = static_cast<int>(cell / c.segments);
            const int segment = static_cast<int>(cell % c.segments);
            // Wraps from the last column to the first. With 3 segments, face 5 lies in cell 2,
            // where next is 0, and its corners are 2, 3, 5.
            const int next = (segment + 1) % c.segments;
            // Indices fit in 16 bits because GenerateScene allows at most 65535 vertices.
            const auto v0 = static_cast<std::uint16_t>(ring * c.segments + segment);
            const auto v1 = static_cast<std::uint16_t>(ring * c.segments + next);
            const auto v2 = static_cast<std::uint16_t>((ring + 1) * c.segments + segment);
            const auto v3 = static_cast<std::uint16_t>((ring + 1) * c.segments + next);
            a = v0;
            b = f % 2 == 0 ? v1 : v3;
            d = f % 2 == 0 ? v3 : v2;
        }
        out.U16(a);
        out.U16(b);
        out.U16(d);
        out.U16(7);
    }
    const int material = ObjectMaterial(shape, object);
    if (material >= 0) {
        const std::string materialName = MaterialName(material);
        out.Header(ID_MSH_MAT_GROUP, 6 + materialName.size() + 1 + 2);
        out.Text(materialName);
        out.U16(0);
    }
}

void WriteObject(Output& out, const SceneShape& shape, int object) {
    const Cylinder cylinder = CylinderOf(shape, object);
    // Each object has its own seed, so its jitter does not depend on what was drawn for the
    // objects before it.
    Random random(static_cast<std::uint64_t>(shape.seed) * 1000003u + static_cast<std::uint64_t>(object));
    out.Header(ID_NAMED_OBJECT, ObjectChunkLength(shape, object));
    out.Text(ObjectName(object));
    out.Header(ID_N_TRI_OBJECT, TriObjectLength(shape, object));
    WritePoints(out, cylinder, random);
    if (IsTexturedObject(shape, object)) WriteTexVerts(out, cylinder);
    WriteFaces(out, shape, object, cylinder);
}

}  // namespace

// A share of 0.5 picks objects 1, 3, 5 and so on; 0 picks none and 1 picks all. The 1e-9 absorbs
// rounding: 100 * 0.29 comes out just below 29 and would otherwise pass the whole number one
// object late.
bool IsTexturedObject(const SceneShape& shape, int object) {
    // Spread evenly: object o is textured when the running share passes a whole number.
    return std::floor((object + 1) * shape.texturedShare + 1e-9) > std::floor(object * shape.texturedShare + 1e-9);
}

std::uint64_t SceneFileSize(const SceneShape& shape) {
    // The main header and the 10-byte version chunk, then the mesh data.
    return 6 + 10 + MdataLength(shape);
}

bool GenerateScene(const SceneShape& shape, const std::string& path, std::string& error) {
    // Vertex and face counts are stored in 16 bits, hence the limit of 65535.
    if (shape.objects < 0 || shape.vertices < 0 || shape.vertices > 65535 || shape.faces < 0 || shape.faces > 65535 ||
        shape.materials < 0) {
        error = "counts out of range";
        return false;
    }
    // Checked before the file is opened, so a refused scene leaves an existing file untouched.
    const std::uint64_t total = SceneFileSize(shape);
    if (total > 0xFFFFFFFFull) {
        error = "scene too large for 32-bit chunk lengths";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot create " + path;
        return false;
    }
    // Lives until the file is closed.
    std::vector<char> buffer(1 << 20);
    // Has to come before the first write to the stream.
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
    {
        Output out(file);
        out.Header(ID_M3DMAGIC, total);
        out.Header(ID_M3D_VERSION, 10);
        out.U32(3);
        out.Header(ID_MDATA, MdataLength(shape));
        out.Header(ID_MESH_VERSION, 10);
        out.U32(3);
        for (int m = 0; m < shape.materials; ++m) WriteMaterial(out, m);
        for (int o = 0; o < shape.objects; ++o) WriteObject(out, shape, o);
        // Pushes out the last buffered bytes so that the ferror check below covers them.
        std::fflush(file);
    }
    const bool ok = std::ferror(file) == 0;
    // fclose stands first in the condition so that the file is closed even when an earlier write
    // failed; ferror had to be read before it.
    if (std::fclose(file) != 0 || !ok) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace trivert::bench
