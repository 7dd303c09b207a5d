#include "import3ds/Load3ds.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "geometry/Geometry.h"
#include "import3ds/ChunkReader.h"
#include "import3ds/Readers.h"
#include "os/InputFile.h"

namespace trivert {

namespace {

constexpr int MAX_SCAN_HEADERS = 200;

// Finds the MDATA chunk among the top-level chunks; returns false when there is none.
bool FindMdata(ChunkCursor& cursor, std::uint64_t mainLength, std::uint64_t& mdata) {
    bool found = false;
    WalkChunks(cursor, 6, mainLength, MAX_SCAN_HEADERS, [&](std::uint64_t position, const ChunkHeader& header) {
        if (header.id != MDATA) return true;
        mdata = position;
        found = true;
        return false;
    });
    return found;
}

// Scans for triangle-mesh objects and material entries, filling names and chunk offsets.
void ScanChunks(ChunkCursor& cursor, SceneStore& store, std::uint64_t mdata, std::uint64_t mainLength) {
    int objects = 0;
    int materials = 0;
    WalkChunks(cursor, mdata + 6, mainLength, MAX_SCAN_HEADERS, [&](std::uint64_t position, const ChunkHeader& header) {
        if (header.id == NAMED_OBJECT && objects < MAX_OBJECTS) {
            MeshObject& candidate = store.Objects[objects];
            CopyText(candidate.MaterialName, "NULL");
            CopyText(candidate.Name, "");
            cursor.Seek(position + 6);
            const NameReadResult name = ReadChunkName(cursor, candidate.Name, NAME_SIZE, true);
            if (candidate.Name[0] >= '0' && candidate.Name[0] <= '9') candidate.Name[0] = 'N';
            // Only a terminated name followed directly by a triangle mesh is accepted.
            if (name.terminated && cursor.ReadU16() == N_TRI_OBJECT) {
                candidate.ChunkOffset = static_cast<std::uint32_t>(position + name.length + 7);
                ++objects;
            }
        } else if (header.id == MAT_ENTRY && materials < MAX_MATERIALS) {
            store.Materials[materials].ChunkOffset = static_cast<std::uint32_t>(position);
            ++materials;
        }
        return true;
    });
    store.MaterialCount = materials;
    store.ObjectCount = objects;
}

// Derived geometry of one object: normals, then centre, then planar texture coordinates.
void DeriveObject(MeshObject& object, NormalScratch& scratch) {
    ComputeObjectNormals(object, scratch);
    ComputeObjectCenter(object);
    GenerateObjectPlanarUVs(object);
}

// Objects are independent of each other: each thread claims the next object, reads it
// through a cursor of its own (its memory obtained and filled on that thread) and derives
// its geometry. Each object's work touches only its own slot, so the results do not depend
// on who does what.
class ObjectCrew {
public:
    ObjectCrew(SceneStore& store, const ChunkCursor& cursor) : store_(store), count_(store.ObjectCount) {
        const unsigned cores = std::thread::hardware_concurrency();
        const int helpers = std::min<int>(count_ - 1, std::min(3, static_cast<int>(cores) - 1));
        for (int h = 0; h < helpers; ++h) {
            try {
                helpers_.emplace_back([this, own = cursor]() mutable { Work(own); });
            } catch (const std::exception&) {
                break;  // no thread (or no room for one) to be had: fewer hands, same results
            }
        }
    }
    ~ObjectCrew() { Join(); }

    ObjectCrew(const ObjectCrew&) = delete;
    ObjectCrew& operator=(const ObjectCrew&) = delete;

    // Works along with the helpers until every object is done, or until one could not be
    // read; then waits for the helpers. False when an object could not be read.
    bool Run(ChunkCursor& cursor) {
        Work(cursor);
        Join();
        return !failed_.load();
    }

private:
    void Work(ChunkCursor& cursor) {
        NormalScratch scratch;
        // After a failure the others stop once their current object is done.
        while (!failed_.load(std::memory_order_relaxed)) {
            const int i = next_.fetch_add(1, std::memory_order_relaxed);
            if (i >= count_) return;
            if (!ReadMeshObject(cursor, store_, i)) {
                failed_.store(true);
                return;
            }
            DeriveObject(store_.Objects[i], scratch);
        }
    }

    void Join() {
        for (std::thread& helper : helpers_) {
            if (helper.joinable()) helper.join();
        }
    }

    SceneStore& store_;
    const int count_;
    std::vector<std::thread> helpers_;
    std::atomic<int> next_{0};
    std::atomic<bool> failed_{false};
};

// Reads every accepted object and derives its geometry; false when an object's arrays
// could not be created.
bool ReadObjects(SceneStore& store, ChunkCursor& cursor) {
    ObjectCrew crew(store, cursor);
    return crew.Run(cursor);
}

IoResult LoadFromCursor(SceneStore& store, ChunkCursor& cursor) {
    cursor.Seek(0);
    const ChunkHeader magic = cursor.ReadHeader();
    if (magic.id != M3DMAGIC) {
        return IoResult::Failure("This is not a 3DStudio File");
    }
    const std::uint64_t mainLength = magic.length;

    store.ReleaseObjects();

    std::uint64_t mdata = 0;
    if (!FindMdata(cursor, mainLength, mdata)) {
        return IoResult::Failure("3DS MDATA not found");
    }

    ScanChunks(cursor, store, mdata, mainLength);

    if (!ReadObjects(store, cursor)) {
        // Leave nothing half-read behind: the store holds no objects, as after a failed
        // search for MDATA.
        store.ReleaseObjects();
        store.ObjectCount = 0;
        return IoResult::Failure("No Memory");
    }
    for (int m = 0; m < store.MaterialCount; ++m) ReadMaterialEntry(cursor, store, m);
    ComputeGroupCenter(store);

    store.TotalVertices = 0;
    store.TotalFaces = 0;
    for (int i = 0; i < store.ObjectCount; ++i) {
        const MeshObject& object = store.Objects[i];
        ObjectRow& row = store.Rows[i];
        std::copy(std::begin(object.Name), std::end(object.Name), row.Name);
        std::copy(std::begin(object.MaterialName), std::end(object.MaterialName), row.Material);
        row.Vertices = object.NumVertex;
        row.Faces = object.NumFaces;
        row.UVMap = object.HasTexVerts;
        row.Wrap = 0;
        row.Add = 1;
        store.TotalVertices += object.NumVertex;
        store.TotalFaces += object.NumFaces;
    }
    return IoResult::Success();
}

}  // namespace

IoResult Load3dsFromMemory(SceneStore& store, std::span<const std::uint8_t> bytes) {
    store.ObjectCount = 0;
    ChunkCursor cursor(bytes);
    return LoadFromCursor(store, cursor);
}

IoResult Load3dsFile(SceneStore& store, std::string_view path) {
    if (!StorePath(store.LoadedFileName, path)) return IoResult::PathTooLong();
    store.FileLoaded = 1;
    store.ObjectCount = 0;
    os::InputFile file;
    if (!file.Open(store.LoadedFileName)) return IoResult::Failure("Can't open this File");
    ChunkCursor cursor(file);
    return LoadFromCursor(store, cursor);
}

}  // namespace trivert
