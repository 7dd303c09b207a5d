#include "tests/support/ConvertAll.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "export/Sinks.h"
#include "import3ds/Load3ds.h"
#include "save/SaveInternal.h"
#include "scene/IoResult.h"

namespace trivert::fuzzing {

namespace {

// Counts and hashes what a writer produces and keeps only its first bytes: the largest
// legal scene (100 objects of 65535 vertices) writes about a gigabyte of text. The bytes
// are hashed in fixed blocks by the standard library, so the digest does not depend on
// how the writer cuts its output, and hashing costs little next to the writing.
class DigestSink : public ByteSink {
public:
    static constexpr std::size_t BLOCK = 64 * 1024;

    explicit DigestSink(std::size_t keep) : keep_(keep) {}

    bool Write(const char* data, std::size_t size) override {
        if (head.size() < keep_) head.append(data, std::min(size, keep_ - head.size()));
        bytes += size;
        while (size > 0) {
            const std::size_t take = std::min(size, BLOCK - pending_.size());
            pending_.append(data, take);
            data += take;
            size -= take;
            if (pending_.size() == BLOCK) Fold();
        }
        return true;
    }

    // The digest of everything written so far.
    std::uint64_t Digest() {
        Fold();
        return hash_ ^ bytes;
    }

    // Whether `head` holds everything written.
    bool Complete() const { return head.size() == bytes; }

    std::uint64_t bytes = 0;
    std::string head;

private:
    std::size_t keep_;
    void Fold() {
        if (pending_.empty()) return;
        hash_ = (hash_ ^ std::hash<std::string>{}(pending_)) * 0x100000001B3ull;
        pending_.clear();
    }

    std::uint64_t hash_ = 0xCBF29CE484222325ull;
    std::string pending_;
};

// Vertices and faces the loaded scene holds, over all objects.
long long SceneEntries(const SceneStore& store) {
    long long entries = 0;
    for (int i = 0; i < store.ObjectCount; ++i) entries += store.Objects[i].NumVertex + store.Objects[i].NumFaces;
    return entries;
}

// The error a load showed, as a list of none or one text.
std::vector<std::string> LoadErrors(const IoResult& result) {
    if (result.Ok()) return {};
    return {result.Message()};
}

template <std::size_t N>
bool Terminated(const char (&field)[N]) {
    for (char c : field) {
        if (c == '\0') return true;
    }
    return false;
}

}  // namespace

std::string CheckStore(const SceneStore& store) {
    if (store.ObjectCount < 0 || store.ObjectCount > MAX_OBJECTS) return "ObjectCount out of range";
    if (store.MaterialCount < 0 || store.MaterialCount > MAX_MATERIALS) return "MaterialCount out of range";
    for (int i = 0; i < store.ObjectCount; ++i) {
        const MeshObject& o = store.Objects[i];
        const std::string at = "object " + std::to_string(i) + ": ";
        if (!Terminated(o.Name) || !Terminated(o.MaterialName)) return at + "name not terminated";
        const bool arrays = o.Vertex && o.Normals && o.UV;
        if (!arrays && (o.Vertex || o.Normals || o.UV)) return at + "only some vertex arrays exist";
        if (arrays) {
            if (o.VertexCapacity < SPLIT_RESERVE || o.VertexCapacity > 65535 + SPLIT_RESERVE)
                return at + "vertex capacity out of range";
            if (o.NumVertex < 0 || o.NumVertex > o.VertexCapacity) return at + "NumVertex beyond the arrays";
            // Corner indices are 16-bit: no vertex number beyond 65535 is ever made.
            if (o.NumVertex > 65536) return at + "NumVertex beyond 16-bit corners";
        } else if (o.NumVertex != 0 || o.VertexCapacity != 0) {
            return at + "vertices counted without arrays";
        }
        if (o.Faces) {
            if (o.NumFaces != o.FaceCapacity || o.NumFaces < 0 || o.NumFaces > 65535)
                return at + "NumFaces does not match the face array";
        } else if (o.NumFaces != 0) {
            return at + "faces counted without an array";
        }
        if (o.SplitCount < 0 || o.SplitCount > SPLIT_RESERVE) return at + "SplitCount out of range";
        const ObjectRow& row = store.Rows[i];
        if (!Terminated(row.Name) || !Terminated(row.Material)) return at + "row text not terminated";
    }
    for (int m = 0; m < store.MaterialCount; ++m) {
        const MaterialRecord& r = store.Materials[m];
        if (!Terminated(r.MatName) || !Terminated(r.MatFile))
            return "material " + std::to_string(m) + ": text not terminated";
    }
    return {};
}

namespace {

// For each object, which faces have every corner inside the vertex list.
std::vector<std::vector<char>> UsableFaces(const SceneStore& store) {
    std::vector<std::vector<char>> usable(static_cast<std::size_t>(store.ObjectCount));
    for (int i = 0; i < store.ObjectCount; ++i) {
        const MeshObject& o = store.Objects[i];
        if (!o.Faces) continue;
        auto& flags = usable[static_cast<std::size_t>(i)];
        flags.resize(static_cast<std::size_t>(o.NumFaces));
        for (int f = 0; f < o.NumFaces; ++f) {
            const Face& face = o.Faces[f];
            flags[static_cast<std::size_t>(f)] = face.a < o.NumVertex && face.b < o.NumVertex && face.c < o.NumVertex;
        }
    }
    return usable;
}

std::int32_t LittleInt(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(k)]);
    return static_cast<std::int32_t>(v);
}

// The binary file is the magic and a flat run of chunks whose lengths (header included)
// lead exactly to the end chunk -1, which ends the file.
std::string CheckBinaryLayout(const std::string& file) {
    if (file.compare(0, 4, "ZEBB") != 0) return "no magic";
    std::size_t at = 4;
    while (at + 8 <= file.size()) {
        const std::int32_t id = LittleInt(file, at);
        const std::int32_t length = LittleInt(file, at + 4);
        if (length < 8 || static_cast<std::size_t>(length) > file.size() - at)
            return "chunk " + std::to_string(id) + " at " + std::to_string(at) + " has the length " +
                   std::to_string(length);
        at += static_cast<std::size_t>(length);
        if (id == -1) return at == file.size() ? std::string() : "bytes after the end chunk";
    }
    return "no end chunk";
}

// Runs one save (seam splitting, then the file's bytes) into a digest.
std::string Save(SceneStore& store, bool include, ConversionResult& result) {
    const auto before = UsableFaces(store);
    DigestSink sink(include ? 4096 : 8u << 20);
    const bool ok = include ? SaveIncludeInto(store, sink) : SaveBinaryInto(store, sink);
    if (!ok) return include ? "include writer failed on a memory sink" : "binary writer failed on a memory sink";
    // Only seam splitting changes the store during a save.
    if (std::string p = CheckStore(store); !p.empty()) return "after saving: " + p;
    // Splitting only re-points corners at vertices it has just made, so a face that could
    // be used before still can.
    const auto after = UsableFaces(store);
    for (std::size_t i = 0; i < before.size(); ++i) {
        for (std::size_t f = 0; f < before[i].size(); ++f) {
            if (before[i][f] && !after[i][f])
                return "seam splitting left face " + std::to_string(f) + " of object " + std::to_string(i) +
                       " outside its vertex list";
        }
    }
    if (store.ObjectCount <= 0) {
        // Without objects a save writes nothing at all.
        if (sink.bytes != 0)
            return include ? "include save without objects wrote bytes" : "binary save without objects wrote bytes";
    } else if (!include && sink.Complete()) {
        if (std::string p = CheckBinaryLayout(sink.head); !p.empty()) return "binary file: " + p;
    }
    result.digests.push_back(sink.Digest());
    result.sizes.push_back(sink.bytes);
    return {};
}

}  // namespace

std::string SaveRounds(SceneStore& store, ConversionResult& result) {
    for (int round = 0; round < 2; ++round) {
        if (std::string p = Save(store, true, result); !p.empty()) return p;
        if (std::string p = Save(store, false, result); !p.empty()) return p;
    }
    for (int i = 0; i < store.ObjectCount; ++i) result.savedVertices.push_back(store.Objects[i].NumVertex);
    return {};
}

namespace {

// Saves both files twice in a row with Add, UVMap and Wrap set on every object, the way a
// user who ticks every box and saves repeatedly would.
std::string SaveTwice(SceneStore& store, ConversionResult& result) {
    // The writers do nothing without objects.
    if (store.ObjectCount == 0) return {};
    for (int i = 0; i < store.ObjectCount; ++i) {
        store.Rows[i].Add = 1;
        store.Rows[i].UVMap = 1;
        store.Rows[i].Wrap = 1;
    }
    return SaveRounds(store, result);
}

}  // namespace

ConversionResult Convert(std::span<const std::uint8_t> bytes, const std::string& path, const WorkBudget& budget,
                         SceneStore* first, SceneStore* second) {
    ConversionResult result;

    result.errors = LoadErrors(Load3dsFromMemory(*first, bytes));
    result.objectCount = first->ObjectCount;
    result.materialCount = first->MaterialCount;
    result.totalVertices = first->TotalVertices;
    result.totalFaces = first->TotalFaces;
    if (std::string p = CheckStore(*first); !p.empty()) {
        result.problem = "after loading: " + p;
        return result;
    }
    if (SceneEntries(*first) > budget.maxEntries) {
        result.overBudget = true;
        return result;
    }

    if (!path.empty() && path.size() < PATH_SIZE) {
        if (LoadErrors(Load3dsFile(*second, path)) != result.errors) {
            result.problem = "reading from a file showed other errors than reading from memory";
            return result;
        }
        if (std::string p = CompareStores(*first, *second); !p.empty()) {
            result.problem = "reading from a file and from memory loaded different scenes: " + p;
            return result;
        }
    } else {
        (void)Load3dsFromMemory(*second, bytes);
    }

    if (std::string p = SaveTwice(*second, result); !p.empty()) {
        result.problem = p;
        return result;
    }

    const IoResult reload = Load3dsFromMemory(*second, bytes);
    if (std::string p = CheckStore(*second); !p.empty()) {
        result.problem = "after reloading: " + p;
        return result;
    }
    // A load that fails keeps some of the previous state by design; only complete loads
    // must replace everything.
    if (reload.Ok()) {
        if (std::string p = CompareStores(*first, *second); !p.empty())
            result.problem = "loading over a saved scene gave another scene than a fresh load: " + p;
    }
    return result;
}

ConversionResult Convert(std::span<const std::uint8_t> bytes, const std::string& path, const WorkBudget& budget) {
    auto first = std::make_unique<SceneStore>();
    auto second = std::make_unique<SceneStore>();
    return Convert(bytes, path, budget, first.get(), second.get());
}

// Field-by-field comparison of two loaded scenes (floats by their bits); empty when equal.
std::string CompareStores(const SceneStore& x, const SceneStore& y) {
    if (x.ObjectCount != y.ObjectCount || x.MaterialCount != y.MaterialCount) return "different counts";
    if (x.TotalVertices != y.TotalVertices || x.TotalFaces != y.TotalFaces) return "different totals";
    if (std::memcmp(&x.GroupCenter, &y.GroupCenter, sizeof(Vec3)) != 0) return "different group centre";
    for (int i = 0; i < x.ObjectCount; ++i) {
        const MeshObject& a = x.Objects[i];
        const MeshObject& b = y.Objects[i];
        const std::string at = "object " + std::to_string(i) + ": ";
        if (std::memcmp(a.Name, b.Name, NAME_SIZE) != 0 || std::memcmp(a.MaterialName, b.MaterialName, NAME_SIZE) != 0)
            return at + "different names";
        if (a.NumVertex != b.NumVertex || a.NumFaces != b.NumFaces || a.VertexCapacity != b.VertexCapacity ||
            a.FaceCapacity != b.FaceCapacity || a.HasTexVerts != b.HasTexVerts || a.ChunkOffset != b.ChunkOffset)
            return at + "different counts";
        if (std::memcmp(&a.Center, &b.Center, sizeof(Vec3)) != 0) return at + "different centre";
        const auto n = static_cast<std::size_t>(a.NumVertex);
        if (n > 0 && (std::memcmp(a.Vertex.get(), b.Vertex.get(), n * sizeof(Vec3)) != 0 ||
                      std::memcmp(a.Normals.get(), b.Normals.get(), n * sizeof(Vec3)) != 0 ||
                      std::memcmp(a.UV.get(), b.UV.get(), n * sizeof(TexCoord)) != 0))
            return at + "different vertices";
        const auto f = static_cast<std::size_t>(a.NumFaces);
        if (f > 0 && std::memcmp(a.Faces.get(), b.Faces.get(), f * sizeof(Face)) != 0) return at + "different faces";
        const ObjectRow& r = x.Rows[i];
        const ObjectRow& q = y.Rows[i];
        if (std::memcmp(r.Name, q.Name, NAME_SIZE) != 0 || std::memcmp(r.Material, q.Material, NAME_SIZE) != 0 ||
            r.Vertices != q.Vertices || r.Faces != q.Faces || r.UVMap != q.UVMap || r.Wrap != q.Wrap || r.Add != q.Add)
            return at + "different rows";
    }
    for (int m = 0; m < x.MaterialCount; ++m) {
        const MaterialRecord& a = x.Materials[m];
        const MaterialRecord& b = y.Materials[m];
        if (std::memcmp(a.MatName, b.MatName, MAT_TEXT_SIZE) != 0 ||
            std::memcmp(a.MatFile, b.MatFile, MAT_TEXT_SIZE) != 0 || a.MatAlphaMap != b.MatAlphaMap ||
            std::memcmp(a.MatAmbient, b.MatAmbient, sizeof a.MatAmbient) != 0 ||
            std::memcmp(a.MatDiffuse, b.MatDiffuse, sizeof a.MatDiffuse) != 0 ||
            std::memcmp(a.MatSpecular, b.MatSpecular, sizeof a.MatSpecular) != 0 ||
            std::memcmp(&a.MatShininess, &b.MatShininess, sizeof(float)) != 0 ||
            std::memcmp(&a.MatTransparency, &b.MatTransparency, sizeof(float)) != 0 || a.MatShading != b.MatShading ||
            a.ChunkOffset != b.ChunkOffset)
            return "material " + std::to_string(m) + ": different records";
    }
    return {};
}

}  // namespace trivert::fuzzing
