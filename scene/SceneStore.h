// The scene store: everything the tool knows about the one loaded .3ds file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/Memory.h"

namespace trivert {

inline constexpr int MAX_OBJECTS = 100;
inline constexpr int MAX_MATERIALS = 100;
inline constexpr int SPLIT_RESERVE = 500;

// Text fields are fixed-size, zero-terminated byte arrays; the size includes the terminator.
inline constexpr std::size_t NAME_SIZE = 20;
inline constexpr std::size_t MAT_TEXT_SIZE = 200;
inline constexpr std::size_t PATH_SIZE = 200;

struct Vec3 {
    float x, y, z;
};

struct TexCoord {
    float u, v;
};

struct Face {
    std::uint16_t a, b, c, flags;
};

static_assert(sizeof(Vec3) == 12 && sizeof(TexCoord) == 8 && sizeof(Face) == 8);

// The store's arrays: zero-filled memory from os::AllocateZeroedBytes, with 16 zero bytes
// after the last entry.
template <typename T>
struct ZeroedDeleter {
    void operator()(T* p) const noexcept { os::ReleaseZeroedBytes(p); }
};
template <typename T>
using StoreArray = std::unique_ptr<T[], ZeroedDeleter<T>>;

template <typename T>
StoreArray<T> AllocateZeroed(std::size_t count) {
    // Always at least one entry, so that an existing array is never null.
    return StoreArray<T>(static_cast<T*>(os::AllocateZeroedBytes(count == 0 ? 1 : count, sizeof(T))));
}

struct MeshObject {
    char Name[NAME_SIZE] = {};
    char MaterialName[NAME_SIZE] = {};
    int NumVertex = 0;
    int NumFaces = 0;
    StoreArray<Vec3> Vertex;
    StoreArray<Vec3> Normals;
    StoreArray<TexCoord> UV;
    StoreArray<Face> Faces;
    Vec3 Center = {0.0f, 0.0f, 0.0f};
    int HasTexVerts = 0;
    std::uint32_t ChunkOffset = 0;
    // SPLIT_RESERVE entries, taken at the object's first seam split (null until then): the
    // store's object records stay small, so a program that starts does not clear 200 KB of
    // lists most scenes never use.
    StoreArray<int> SplitList;
    int SplitCount = 0;
    // Set once a save has put the faces and vertices in vertex cache order; a later save
    // reorders only what changed since (a seam split), so that every file written from the
    // same store lists them alike.
    int CacheOrdered = 0;

    // Entries that Vertex, Normals and UV can hold (POINT_ARRAY count + SPLIT_RESERVE),
    // 0 while they do not exist; FaceCapacity is the entry count of Faces.
    int VertexCapacity = 0;
    int FaceCapacity = 0;

    // Releases the four arrays and returns every field to its initial state.
    void Release();
};

struct ObjectRow {
    char Name[NAME_SIZE] = {};
    char Material[NAME_SIZE] = {};
    int Vertices = 0;
    int Faces = 0;
    int UVMap = 0;
    int Wrap = 0;
    int Add = 0;
};

struct MaterialRecord {
    char MatName[MAT_TEXT_SIZE] = {};
    char MatFile[MAT_TEXT_SIZE] = {};
    int MatAlphaMap = 0;
    float MatAmbient[3] = {};
    float MatDiffuse[3] = {};
    float MatSpecular[3] = {};
    float MatShininess = 0.0f;
    float MatTransparency = 0.0f;
    std::int16_t MatShading = 0;
    std::uint32_t ChunkOffset = 0;

    // Every field but ChunkOffset back to zero / empty.
    void ClearContents();
};

// An image that the loaded file carries inside itself (a glTF texture stored in the file),
// under the name that the MatFile of its materials gives.
struct EmbeddedImage {
    std::string Name;
    std::span<const std::uint8_t> Bytes;  // the image file's bytes (PNG, JPEG, ...), undecoded
    std::shared_ptr<const void> Owner;    // what keeps Bytes: the loaded file's contents, or a copy
};

// An embedded image whose bytes are copied into a block of its own.
EmbeddedImage CopiedImage(std::string name, std::span<const std::uint8_t> bytes);

struct SceneStore {
    char LoadedFileName[PATH_SIZE] = "No Loaded File";
    int FileLoaded = 0;
    int ObjectCount = 0;
    int MaterialCount = 0;
    int TotalVertices = 0;
    int TotalFaces = 0;
    Vec3 GroupCenter = {0.0f, 0.0f, 0.0f};

    MeshObject Objects[MAX_OBJECTS];
    ObjectRow Rows[MAX_OBJECTS];
    MaterialRecord Materials[MAX_MATERIALS];

    // Images the loaded file holds inside itself; none for a .3ds file.
    std::vector<EmbeddedImage> EmbeddedImages;

    // Output paths confirmed by the last save of each kind.
    char IncludeFileName[PATH_SIZE] = {};
    char BinaryFileName[PATH_SIZE] = {};

    // Settings of every save, kept with the scene in its switches file: whether faces and
    // vertices are put in vertex cache order, and the text in front of every name the
    // include file defines (empty: the names as they are).
    int OptimizeOrder = 0;
    std::string IncludePrefix;

    // Releases every object slot (arrays freed, records back to their initial state).
    void ReleaseObjects();

    // The store is large (fixed tables, about 64 KB): it is mapped on its own, its pages
    // made present in one call rather than faulted in one by one as its constructor clears
    // them (and apart from the arrays, which come and go with scenes).
    static void* operator new(std::size_t bytes);
    static void operator delete(void* p, std::size_t bytes) noexcept;
};

// Rows 0 .. ObjectCount - 1 as a load leaves them (the object's name, material and counts,
// Wrap 0, Add 1, UVMap from HasTexVerts), and TotalVertices and TotalFaces summed over them.
void FillRowsAndTotals(SceneStore& store);

// Copies a path into one of the store's 200-byte path fields. Paths of 200 bytes or more
// do not fit with their terminator: the field is left unchanged and false is returned.
bool StorePath(char (&field)[PATH_SIZE], std::string_view path);

// Copies text into a fixed field, cut to fit, always terminated.
template <std::size_t N>
void CopyText(char (&field)[N], std::string_view text) {
    std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    for (std::size_t i = 0; i < n; ++i) field[i] = text[i];
    for (std::size_t i = n; i < N; ++i) field[i] = '\0';
}

// Length of a fixed text field up to its terminator (or the field size when unterminated).
template <std::size_t N>
std::size_t TextLength(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return n;
}

template <std::size_t N>
std::string_view TextView(const char (&field)[N]) {
    return std::string_view(field, TextLength(field));
}

}  // namespace trivert
