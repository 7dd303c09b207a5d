/*
 * Writes one waved sheet of triangles as OBJ, as binary glTF or as glTF text with its buffer in
 * base64. The OBJ writer computes points as it goes and sends them out a row at a time, while both
 * glTF writers first collect the mesh in arrays, take the JSON's counts and offsets from the array
 * sizes and then write JSON and data. Both ways number the points and split the cells alike, so
 * the formats hold the same mesh. The three writers report success by whether the error string is
 * still empty at the end, so it must be passed in empty.
 */
#include "bench/ModelFileGenerator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "os/Path.h"

namespace trivert::bench {

namespace {

struct GridPoint {
    float position[3];
    float normal[3];
    float uv[2];
};

// Grid point (i, j) of a sheet in glTF's axes (Y up), waved so that no two rows are alike.
GridPoint PointAt(int side, int i, int j) {
    // One grid step is 0.01 units, so side 250 spans 2.5 units in x and z. The texture coordinates
    // divide by side, which must therefore be at least 1.
    const double x = i * 0.01, z = j * 0.01;
    const double y = 0.05 * std::sin(i * 0.013) * std::cos(j * 0.017);
    // The slopes of y along x and z. One step of i turns the sine's angle by 0.013 but moves x by
    // 0.01, hence the factor 0.013 / 0.01. The normal is (-dx, 1, -dz) divided by its length.
    const double dx = 0.05 * 0.013 / 0.01 * std::cos(i * 0.013) * std::cos(j * 0.017);
    const double dz = -0.05 * 0.017 / 0.01 * std::sin(i * 0.013) * std::sin(j * 0.017);
    const double length = std::sqrt(dx * dx + 1.0 + dz * dz);
    return {{float(x), float(y), float(z)},
            {float(-dx / length), float(1.0 / length), float(-dz / length)},
            {float(double(i) / side), float(double(j) / side)}};
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Empties an existing file. On failure the result is null and error is set; on success error is
// left as it was. The returned pointer owns the stream and closes it when it goes out of scope.
File Open(const std::string& path, std::string& error) {
    File file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) error = "cannot write " + path;
    return file;
}

// Appends floats as "%.6g" would, without the locale.
void AppendFloats(std::string& line, const char* tag, const float* values, int count) {
    line += tag;
    // Six significant digits need at most 12 characters, as in -1.23457e-05, so to_chars does not
    // run out of room.
    char buffer[32];
    for (int k = 0; k < count; ++k) {
        line += ' ';
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, values[k], std::chars_format::general, 6).ptr;
        line.append(buffer, end);
    }
    line += '\n';
}

// OBJ counts from 1, so index 0 becomes " 1/1/1". One number serves position, texture coordinate
// and normal because all three lists are written in the same point order.
void AppendCorner(std::string& line, int index) {
    const std::string n = std::to_string(index + 1);
    line += ' ';
    line += n;
    line += '/';
    line += n;
    line += '/';
    line += n;
}

// The binary chunk of the glTF grid: the grid points' attributes and the triangles' corners.
struct GlbArrays {
    std::vector<float> positions, normals, uvs;
    std::vector<std::uint32_t> indices;
    std::uint64_t vertexCount = 0;
    // Floats and indices are both four bytes wide, so the element count times 4 is the size, and
    // it is a multiple of four without padding.
    std::uint64_t BinaryBytes() const { return (positions.size() + normals.size() + uvs.size() + indices.size()) * 4; }
};

// Points are numbered row by row, i * points + j. With side 2 there are 3 points to a row, so cell
// (1, 0) has a = 3 and b = 6 and gives the triangles 3 6 7 and 3 7 4.
GlbArrays GridArrays(int side) {
    const int points = side + 1;
    GlbArrays arrays;
    arrays.vertexCount = std::uint64_t(points) * points;
    arrays.positions.reserve(arrays.vertexCount * 3);
    arrays.normals.reserve(arrays.vertexCount * 3);
    arrays.uvs.reserve(arrays.vertexCount * 2);
    for (int i = 0; i < points; ++i)
        for (int j = 0; j < points; ++j) {
            const GridPoint p = PointAt(side, i, j);
            arrays.positions.insert(arrays.positions.end(), p.position, p.position + 3);
            arrays.normals.insert(arrays.normals.end(), p.normal, p.normal + 3);
            arrays.uvs.insert(arrays.uvs.end(), p.uv, p.uv + 2);
        }
    arrays.indices.reserve(std::uint64_t(side) * side * 6);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const std::uint32_t a = std::uint32_t(i * points + j), b = a + std::uint32_t(points);
            arrays.indices.insert(arrays.indices.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    return arrays;
}

// The JSON chunk, padded with spaces to a multiple of four bytes: one node, mesh and
// material, and the four arrays one after another in the binary chunk. `bufferUri`, when not
// empty, is written as the buffer's "uri" member, its text as given.
std::string GlbJson(int side, const GlbArrays& arrays, const char* bufferUri = "") {
    // Each view's offset is the sum of the sizes before it. For side 1 the four points take 48
    // bytes of positions, 48 of normals and 32 of texture coordinates, so the views start at 0,
    // 48, 96 and 128, and 24 bytes of indices bring the total to 152.
    const std::uint64_t pBytes = arrays.positions.size() * 4, nBytes = arrays.normals.size() * 4;
    const std::uint64_t tBytes = arrays.uvs.size() * 4, iBytes = arrays.indices.size() * 4;
    const std::uint64_t total = arrays.BinaryBytes();
    const std::uint64_t vertexCount = arrays.vertexCount, indexCount = arrays.indices.size();
    // snprintf cuts off whatever does not fit, so bufferUri has to be short; the embedded form
    // passes a placeholder here instead of its data.
    char json[2048];
    std::snprintf(
        json, sizeof json,
        "{\"asset\":{\"version\":\"2.0\",\"generator\":\"trivert bench\"},\"scene\":0,"
        "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"name\":\"sheet\",\"mesh\":0}],"
        "\"meshes\":[{\"name\":\"sheet\",\"primitives\":[{\"attributes\":{\"POSITION\":0,\"NORMAL\":1,"
        "\"TEXCOORD_0\":2},\"indices\":3,\"material\":0}]}],"
        "\"materials\":[{\"name\":\"sheet\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.7,0.6,0.5,1]}}],"
        "\"buffers\":[{\"byteLength\":%llu%s%s%s}],\"bufferViews\":["
        "{\"buffer\":0,\"byteOffset\":0,\"byteLength\":%llu},{\"buffer\":0,\"byteOffset\":%llu,\"byteLength\":%llu},"
        "{\"buffer\":0,\"byteOffset\":%llu,\"byteLength\":%llu},{\"buffer\":0,\"byteOffset\":%llu,\"byteLength\":%llu}]"
        ","
        "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":%llu,\"type\":\"VEC3\","
        "\"min\":[0,-0.05,0],\"max\":[%d,0.05,%d]},"
        "{\"bufferView\":1,\"componentType\":5126,\"count\":%llu,\"type\":\"VEC3\"},"
        "{\"bufferView\":2,\"componentType\":5126,\"count\":%llu,\"type\":\"VEC2\"},"
        "{\"bufferView\":3,\"componentType\":5125,\"count\":%llu,\"type\":\"SCALAR\"}]}",
        (unsigned long long)total, *bufferUri ? ",\"uri\":\"" : "", bufferUri, *bufferUri ? "\"" : "",
        (unsigned long long)pBytes, (unsigned long long)pBytes, (unsigned long long)nBytes,
        (unsigned long long)(pBytes + nBytes), (unsigned long long)tBytes,
        (unsigned long long)(pBytes + nBytes + tBytes), (unsigned long long)iBytes, (unsigned long long)vertexCount,
        side / 100 + 1, side / 100 + 1, (unsigned long long)vertexCount, (unsigned long long)vertexCount,
        (unsigned long long)indexCount);
    std::string text = json;
    while (text.size() % 4 != 0) text += ' ';
    return text;
}

// The GLB container: header, JSON chunk, binary chunk.
void WriteGlb(std::FILE* glb, const std::string& json, const GlbArrays& arrays) {
    // Stores the low 32 bits in the machine's own byte order, which is the order GLB asks for on a
    // little-endian host.
    const auto u32 = [glb](std::uint64_t v) {
        const std::uint32_t w = std::uint32_t(v);
        std::fwrite(&w, 4, 1, glb);
    };
    const std::uint64_t total = arrays.BinaryBytes();
    std::fwrite("glTF", 1, 4, glb);
    u32(2);
    // The length of the whole file: a 12-byte header, then two chunks, each with 8 bytes of length
    // and type before its data. The field has 32 bits, so the sum must stay below 4 GiB.
    u32(12 + 8 + json.size() + 8 + total);
    u32(json.size());
    std::fwrite("JSON", 1, 4, glb);
    std::fwrite(json.data(), 1, json.size(), glb);
    u32(total);
    std::fwrite("BIN\0", 1, 4, glb);
    // The order positions, normals, texture coordinates, indices is the one GlbJson's offsets
    // assume; BinaryBytes below keeps it too.
    std::fwrite(arrays.positions.data(), 4, arrays.positions.size(), glb);
    std::fwrite(arrays.normals.data(), 4, arrays.normals.size(), glb);
    std::fwrite(arrays.uvs.data(), 4, arrays.uvs.size(), glb);
    std::fwrite(arrays.indices.data(), 4, arrays.indices.size(), glb);
}

// The binary chunk's bytes in one array.
std::vector<std::uint8_t> BinaryBytes(const GlbArrays& arrays) {
    // A second copy of the mesh, needed because base64 groups of three bytes run across the
    // borders between elements and arrays.
    std::vector<std::uint8_t> bytes(arrays.BinaryBytes());
    std::uint8_t* at = bytes.data();
    for (const std::vector<float>* a : {&arrays.positions, &arrays.normals, &arrays.uvs}) {
        std::memcpy(at, a->data(), a->size() * 4);
        at += a->size() * 4;
    }
    std::memcpy(at, arrays.indices.data(), arrays.indices.size() * 4);
    return bytes;
}

// Writes `bytes` in base64 (RFC 4648, with padding), a block at a time.
void WriteBase64(std::FILE* file, const std::vector<std::uint8_t>& bytes) {
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = std::uint32_t(bytes[at]) << 16;
        if (n > 1) group |= std::uint32_t(bytes[at + 1]) << 8;
        if (n > 2) group |= bytes[at + 2];
        // n input bytes give n + 1 digits, and '=' fills the rest. A single last byte 0xFF makes
        // the group 0xFF0000, whose first two digits are 63 and 48, so the output is "/w==".
        for (std::size_t k = 0; k < 4; ++k) text += k <= n ? DIGITS[(group >> (18 - 6 * k)) & 63] : '=';
        // Sending out each full mebibyte keeps the text small however large the mesh is.
        if (text.size() >= (1 << 20)) {
            std::fwrite(text.data(), 1, text.size(), file);
            text.clear();
        }
    }
    std::fwrite(text.data(), 1, text.size(), file);
}

}  // namespace

// A grid has 2 * side * side triangles, and the root is rounded down: 1000000 gives side 707,
// which makes 999698. Fewer than 2 triangles give side 0.
int GridSideFor(std::uint64_t triangles) {
    return int(std::sqrt(double(triangles) / 2.0));
}

bool GenerateObjGrid(int side, const std::string& path, std::string& error) {
    // "grid.obj" gives "grid.mtl"; a path with no dot at all just gets ".mtl" added, since substr
    // then takes the whole string.
    const std::string mtlPath = path.substr(0, path.rfind('.')) + ".mtl";
    // The OBJ names the material file without its directory, so the pair can be moved together.
    const std::string mtlName(os::LastPathComponent(mtlPath));
    File mtl = Open(mtlPath, error);
    if (!mtl) return false;
    std::fputs("newmtl sheet\nKa 0.2 0.2 0.2\nKd 0.7 0.6 0.5\nKs 0.9 0.9 0.9\nNs 200\nd 1\nillum 2\nmap_Kd sheet.png\n",
               mtl.get());
    File obj = Open(path, error);
    if (!obj) return false;
    // These header lines stay in the buffer and go out with the first row of positions.
    std::string text = "# generated grid\nmtllib " + mtlName + "\no sheet\n";
    const int points = side + 1;
    // Three passes over the grid, recomputing each point, keep only one row of text in memory. The
    // second character of the tag selects the attribute: the end of the string for "v", then 't'
    // or 'n'.
    for (const char* tag : {"v", "vt", "vn"}) {
        for (int i = 0; i < points; ++i) {
            for (int j = 0; j < points; ++j) {
                const GridPoint p = PointAt(side, i, j);
                if (tag[1] == '\0') AppendFloats(text, tag, p.position, 3);
                else if (tag[1] == 't') AppendFloats(text, tag, p.uv, 2);
                else AppendFloats(text, tag, p.normal, 3);
            }
            std::fwrite(text.data(), 1, text.size(), obj.get());
            text.clear();
        }
    }
    // Must come before the faces, since usemtl applies to the faces that follow it.
    text = "usemtl sheet\n";
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const int a = i * points + j, b = a + points;
            // The same split as in GridArrays; change both together or the formats no longer hold
            // the same triangles.
            const int triangles[2][3] = {{a, b, b + 1}, {a, b + 1, a + 1}};
            for (const auto& t : triangles) {
                text += 'f';
                for (int corner : t) AppendCorner(text, corner);
                text += '\n';
            }
        }
        std::fwrite(text.data(), 1, text.size(), obj.get());
        text.clear();
    }
    // Flushed here because the File pointer drops the result of fclose, so a failure at closing
    // could not be reported.
    if (std::fflush(obj.get()) != 0) error = "cannot write " + path;
    return error.empty();
}

bool GenerateGlbGrid(int side, const std::string& path, std::string& error) {
    const GlbArrays arrays = GridArrays(side);
    const std::string json = GlbJson(side, arrays);
    File glb = Open(path, error);
    if (!glb) return false;
    WriteGlb(glb.get(), json, arrays);
    if (std::fflush(glb.get()) != 0) error = "cannot write " + path;
    return error.empty();
}

bool GenerateEmbeddedGltfGrid(int side, const std::string& path, std::string& error) {
    const GlbArrays arrays = GridArrays(side);
    // The JSON text up to the buffer's data and after it; '@' stands for the data.
    const std::string json = GlbJson(side, arrays, "data:application/octet-stream;base64,@");
    // The first '@' must be the placeholder, so no other text in GlbJson before it may contain
    // one. The buffer's byteLength still counts the raw bytes, not the longer base64 text.
    const std::size_t data = json.find('@');
    File gltf = Open(path, error);
    if (!gltf) return false;
    std::fwrite(json.data(), 1, data, gltf.get());
    WriteBase64(gltf.get(), BinaryBytes(arrays));
    // Skips the placeholder itself and writes the rest of the JSON, from the closing quote on.
    std::fwrite(json.data() + data + 1, 1, json.size() - data - 1, gltf.get());
    if (std::fflush(gltf.get()) != 0) error = "cannot write " + path;
    return error.empty();
}

bool GenerateGridOnce(GridFile kind, int side, const std::string& path, std::string& error) {
    // For "grid.obj" and side 707 the stamp is "grid.obj.707". Deleting either the grid or the
    // stamp makes the next call write the grid again.
    const std::string stamp = path + "." + std::to_string(side);
    if (std::filesystem::exists(path) && std::filesystem::exists(stamp)) return true;
    std::printf("generating %s ...\n", path.c_str());
    // Shows the message before the long work starts, even when stdout is buffered.
    std::fflush(stdout);
    bool ok = false;
    switch (kind) {
        case GridFile::Obj: ok = GenerateObjGrid(side, path, error); break;
        case GridFile::Glb: ok = GenerateGlbGrid(side, path, error); break;
        case GridFile::EmbeddedGltf: ok = GenerateEmbeddedGltfGrid(side, path, error); break;
    }
    // Made last and only after success, so a run that fails or is stopped half way leaves no new
    // stamp.
    if (ok) std::fclose(std::fopen(stamp.c_str(), "w"));
    return ok;
}

}  // namespace trivert::bench
