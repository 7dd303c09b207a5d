/*
 * Reads the vertices, faces and texture coordinates of one mesh from the offset that the scan
 * stored. Each list starts with a 16-bit count, which sizes the array before the block is read
 * straight into it. Chunks are taken in file order, so texture coordinates need an earlier
 * POINT_ARRAY. A failed allocation is the one cause of a false result, and the caller then
 * releases the objects.
 */
#include <algorithm>

#include "import3ds/Readers.h"

namespace trivert {

namespace {

// Creates Vertex, Normals and UV for a POINT_ARRAY of n vertices, with the seam-splitting
// reserve. A second POINT_ARRAY in one object replaces the arrays of the first.
bool CreateVertexArrays(MeshObject& object, int n) {
    object.Vertex.reset();
    object.Normals.reset();
    object.UV.reset();
    // Stays 0 until all three arrays exist, so the capacity never promises room that a failed
    // allocation did not give.
    object.VertexCapacity = 0;
    const std::size_t capacity = static_cast<std::size_t>(n) + SPLIT_RESERVE;
    object.Vertex = AllocateZeroed<Vec3>(capacity);
    object.Normals = AllocateZeroed<Vec3>(capacity);
    object.UV = AllocateZeroed<TexCoord>(capacity);
    if (!object.Vertex || !object.Normals || !object.UV) return false;
    object.VertexCapacity = static_cast<int>(capacity);
    return true;
}

}  // namespace

bool ReadMeshObject(ChunkCursor& cursor, SceneStore& store, int index) {
    MeshObject& object = store.Objects[index];
    cursor.Seek(object.ChunkOffset);
    const ChunkHeader triObject = cursor.ReadHeader();
    const std::uint64_t end = static_cast<std::uint64_t>(object.ChunkOffset) + triObject.length;
    object.HasTexVerts = 0;

    bool ok = true;
    WalkChunks(cursor, static_cast<std::uint64_t>(object.ChunkOffset) + 6, end, 0,
               [&](std::uint64_t position, const ChunkHeader& header) {
        cursor.Seek(position + 6);
        switch (header.id) {
            case POINT_ARRAY: {
                const int n = cursor.ReadU16();
                object.NumVertex = n;
                if (!CreateVertexArrays(object, n)) {
                    // Returning false only stops the walk; ok carries the failure out to the
                    // caller.
                    ok = false;
                    return false;
                }
                // Fills the first n entries; the reserve behind them stays zero, as do vertices
                // missing from a truncated file.
                cursor.ReadBlock(object.Vertex.get(), static_cast<std::size_t>(n) * sizeof(Vec3));
                break;
            }
            case FACE_ARRAY: {
                const int f = cursor.ReadU16();
                object.NumFaces = f;
                object.Faces.reset();
                object.FaceCapacity = 0;
                object.Faces = AllocateZeroed<Face>(static_cast<std::size_t>(f));
                if (!object.Faces) {
                    ok = false;
                    return false;
                }
                object.FaceCapacity = f;
                // Leaves the cursor just past the face list even when bytes are missing, which is
                // where the sub-chunk header read next must begin.
                cursor.ReadBlock(object.Faces.get(), static_cast<std::size_t>(f) * sizeof(Face));
                // Only the first sub-chunk after the face list is looked at.
                const ChunkHeader first = cursor.ReadHeader();
                // Without a material group here, MaterialName keeps the "NULL" that ScanChunks
                // gave it.
                if (first.id == MSH_MAT_GROUP) ReadChunkName(cursor, object.MaterialName, 16, true);
                break;
            }
            case TEX_VERTS: {
                // Texture coordinates before any POINT_ARRAY have no array to go into.
                if (!object.UV) break;
                object.HasTexVerts = 1;
                // Capped so that the read below cannot run past the UV array, which has room for
                // VertexCapacity entries.
                const int t = std::min<int>(cursor.ReadU16(), object.VertexCapacity);
                // The texture count replaces the vertex count: 8 positions followed by 6
                // coordinates leave NumVertex at 6.
                object.NumVertex = t;
                cursor.ReadBlock(object.UV.get(), static_cast<std::size_t>(t) * sizeof(TexCoord));
                break;
            }
            default: break;
        }
        return true;
    });
    return ok;
}

}  // namespace trivert
