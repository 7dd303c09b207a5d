// The binary chunk file written from the scene store: the magic, the version, one chunk per
// material, the chunks of each exported object, the end chunk (BinaryChunks.h).
#include <algorithm>
#include <string_view>

#include "export/BinaryChunks.h"
#include "export/BlockPipeline.h"
#include "export/WritersInternal.h"
#include "scene/StoreQueries.h"

namespace trivert {

namespace {

bool PutInt(ByteSink& out, std::int32_t value) {
    char bytes[4];
    zeb::PutInt(bytes, value);
    return out.Write(bytes, 4);
}

void PutFloat(BufferedSink& out, float value) {
    out.Commit(zeb::PutFloat(out.Reserve(4), value));
}

void PutString(BufferedSink& out, std::string_view text) {
    PutInt(out, static_cast<std::int32_t>(text.size()));
    out.Write(text.data(), text.size());
}

// `count` entries of `entryBytes` bytes each, entry j written by put(p, j), which returns
// its end: as many entries to one reservation as the buffer has room for, since an array of
// a large scene holds millions of them.
template <typename Put>
void PutEntries(BufferedSink& out, int count, std::size_t entryBytes, Put put) {
    for (int j = 0; j < count && out.Ok();) {
        char* p = out.Reserve(entryBytes);
        const int end = j + static_cast<int>(std::min<std::size_t>(out.Room() / entryBytes, count - j));
        for (; j < end; ++j) p = put(p, j);
        out.Commit(p);
    }
}

// Vectors as x, z, y.
void PutVectors(BufferedSink& out, const Vec3* values, int count) {
    PutEntries(out, count, 12, [values](char* p, int j) {
        p = zeb::PutFloat(p, values[j].x);
        p = zeb::PutFloat(p, values[j].z);
        return zeb::PutFloat(p, values[j].y);
    });
}

// Smallest material index whose name equals the object's material name, else MaterialCount.
int MaterialIndex(const SceneStore& store, const MeshObject& o) {
    const int m = FindMaterial(store, TextView(o.MaterialName));
    return m >= 0 ? m : LiveMaterialCount(store);
}

// The object's material and the colours it lends: only a material of this file lends its
// colours; an unmatched one gives zeros.
void RenderObjectMaterial(const SceneStore& store, const MeshObject& o, BufferedSink& out) {
    const int material = MaterialIndex(store, o);
    WriteChunkHeader(zeb::OBJECT_MATERIAL, 12, out);
    PutInt(out, material);
    PutInt(out, 0);
    PutInt(out, 0);

    static const MaterialRecord NO_MATERIAL{};
    const MaterialRecord& r = material < LiveMaterialCount(store) ? store.Materials[material] : NO_MATERIAL;
    const float* colours[3] = {r.MatDiffuse, r.MatAmbient, r.MatSpecular};
    const std::int32_t colourIds[3] = {zeb::DIFFUSE, zeb::AMBIENT, zeb::SPECULAR};
    for (int k = 0; k < 3; ++k) {
        WriteChunkHeader(colourIds[k], 12, out);
        for (int c = 0; c < 3; ++c) PutFloat(out, colours[k][c]);
    }
    WriteChunkHeader(zeb::TRANSPARENCY, 4, out);
    PutFloat(out, r.MatTransparency);
}

// Vertices, normals and (when the file had them) texture coordinates.
void RenderVertexData(const MeshObject& o, BufferedSink& out) {
    const int nv = UsableVertexCount(o);
    const int t = o.HasTexVerts != 0 ? nv : 0;
    WriteChunkHeader(zeb::VERTEX_DATA, 24 * nv + 12 + 8 * t, out);
    PutInt(out, nv);
    PutVectors(out, o.Vertex.get(), nv);
    PutInt(out, nv);
    PutVectors(out, o.Normals.get(), nv);
    PutInt(out, t);
    const TexCoord* uv = o.UV.get();
    PutEntries(out, t, 8, [uv](char* p, int j) { return zeb::PutFloat(zeb::PutFloat(p, uv[j].u), uv[j].v); });
}

// The faces, corners as c, b, a.
void RenderFaces(const MeshObject& o, BufferedSink& out) {
    const int nf = UsableFaceCount(o);
    WriteChunkHeader(zeb::FACES, 12 * nf + 8, out);
    PutInt(out, 3);
    PutInt(out, nf);
    const Face* faces = o.Faces.get();
    PutEntries(out, nf, 12, [faces](char* p, int j) {
        return zeb::PutInt(zeb::PutInt(zeb::PutInt(p, faces[j].c), faces[j].b), faces[j].a);
    });
}

void RenderObjectChunks(const SceneStore& store, const MeshObject& o, BufferedSink& out) {
    const std::string_view name = TextView(o.Name);
    WriteChunkHeader(zeb::OBJECT_NAME, static_cast<std::int32_t>(name.size()) + 8, out);
    PutString(out, name);
    PutInt(out, 0);
    RenderObjectMaterial(store, o, out);
    WriteChunkHeader(zeb::CONSTANT, 4, out);
    PutInt(out, 0);
    RenderVertexData(o, out);
    RenderFaces(o, out);
    WriteChunkHeader(zeb::OBJECT_END, 0, out);
}

}  // namespace

void RenderBinary(const SceneStore& store, BufferedSink& out, WorkProgress* progress, ObjectGate* gate) {
    out.Write(zeb::MAGIC, 4);
    WriteChunkHeader(zeb::VERSION, 5, out);
    out.Write(zeb::VERSION_TEXT, 5);

    const int materials = LiveMaterialCount(store);
    for (int m = 0; m < materials; ++m) {
        const MaterialRecord& r = store.Materials[m];
        const std::string_view file = TextView(r.MatFile);
        WriteChunkHeader(zeb::MATERIAL, static_cast<std::int32_t>(file.size()) + 16, out);
        PutString(out, file);
        PutInt(out, r.MatAlphaMap);
        PutInt(out, 1);
        PutInt(out, 1);
    }

    const int objects = LiveObjectCount(store);
    for (int i = 0; i < objects && out.Ok(); ++i) {
        if (store.Rows[i].Add == 0) continue;
        if (gate != nullptr) gate->Await(i);
        RenderObjectChunks(store, store.Objects[i], out);
        if (progress != nullptr) progress->ObjectWritten();
    }
    WriteChunkHeader(zeb::FILE_END, 0, out);
}

bool WriteChunkHeader(std::int32_t id, std::int32_t payloadLength, ByteSink& out) {
    const bool idWritten = PutInt(out, id);
    return PutInt(out, payloadLength + zeb::HEADER_BYTES) && idWritten;
}

bool RenderBinaryFile(const SceneStore& store, ByteSink& sink) {
    BufferedSink out(sink);
    RenderBinary(store, out);
    return out.Flush();
}

bool RenderBinaryFileOverlapped(const SceneStore& store, ByteSink& sink, std::size_t blockBytes,
                                std::size_t* handedOver, WorkProgress* progress) {
    return RenderBesideWriting(sink, blockBytes, PIPELINE_BLOCKS, handedOver,
                               [&](BufferedSink& out) { RenderBinary(store, out, progress); });
}

}  // namespace trivert
