/*
 * Loads a 3D Studio file in two passes over one cursor: the first records names and chunk offsets
 * in the store, the second seeks back to each offset and reads the contents. Both entry points set
 * the object count to zero and meet in LoadFromCursor, which checks the magic before LoadChunks
 * releases the old objects. Objects are passed to the finisher one by one as they are read, and
 * the materials follow after the last object.
 */
#include "import3ds/Load3ds.h"

#include <algorithm>
#include <string>

#include "import/LoadFinish.h"
#include "import3ds/ChunkReader.h"
#include "import3ds/Readers.h"
#include "os/InputFile.h"

namespace trivert {

namespace {

// Holds for each top-level scan separately, and chunks that are skipped count too.
constexpr int MAX_SCAN_HEADERS = 200;

// Finds the MDATA chunk among the top-level chunks; returns false when there is none.
bool FindMdata(ChunkCursor& cursor, std::uint64_t mainLength, std::uint64_t& mdata) {
    bool found = false;
    // Starts just past the 6-byte main header. In a truncated file the walk still ends, since a
    // header beyond the data reads as zeros and its length 0 is below 6.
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
    // Runs to the end of the main chunk, not of MDATA, so chunks that follow MDATA are scanned as
    // well.
    WalkChunks(cursor, mdata + 6, mainLength, MAX_SCAN_HEADERS, [&](std::uint64_t position, const ChunkHeader& header) {
        if (header.id == NAMED_OBJECT && objects < MAX_OBJECTS) {
            // The slot is filled before the object is accepted; if it is rejected, the count stays
            // and the next candidate overwrites it.
            MeshObject& candidate = store.Objects[objects];
            CopyText(candidate.MaterialName, "NULL");
            CopyText(candidate.Name, "");
            cursor.Seek(position + 6);
            const NameReadResult name = ReadChunkName(cursor, candidate.Name, NAME_SIZE, true);
            // Digits pass the name filter, so a leading one is replaced here: "2Box" becomes
            // "NBox".
            if (candidate.Name[0] >= '0' && candidate.Name[0] <= '9') candidate.Name[0] = 'N';
            // Only a terminated name followed directly by a triangle mesh is accepted.
            if (name.terminated && cursor.ReadU16() == N_TRI_OBJECT) {
                // Skips 6 header bytes, the name and its terminator. For "Box" at position 100
                // this gives 100 + 3 + 7 = 110, where the mesh chunk's header begins.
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

// Everything after the magic: objects, materials, derived geometry, rows and totals.
IoResult LoadChunks(SceneStore& store, ChunkCursor& cursor, std::uint64_t mainLength, WorkProgress* progress) {
    store.ReleaseObjects();

    std::uint64_t mdata = 0;
    if (!FindMdata(cursor, mainLength, mdata)) {
        return IoResult::Failure(IoError::NoMdata);
    }

    ScanChunks(cursor, store, mdata, mainLength);

    {
        LoadFinisher finisher(store, mainLength);
        for (int i = 0; i < store.ObjectCount; ++i) {
            const bool cancelled = progress != nullptr && progress->Cancelled();
            if (cancelled || !ReadMeshObject(cursor, store, i)) {
                // Leave nothing half-read behind: the store holds no objects, as after a
                // failed search for MDATA.
                finisher.Stop();
                // Comes after Stop, because the finisher has already been told of the objects read
                // so far.
                store.ReleaseObjects();
                store.ObjectCount = 0;
                return cancelled ? IoResult::Cancelled() : IoResult::Failure(IoError::NoMemory);
            }
            // Takes a count, not an index: 1 after object 0.
            finisher.Ready(i + 1);
            if (progress != nullptr) {
                // The position also advances over missing bytes, so it is capped at the size:
                // position 1200 in 1000 bytes reports 1000.
                progress->ReadUpTo(std::min(cursor.Position(), cursor.Size()));
                progress->ObjectRead();
            }
        }
        for (int m = 0; m < store.MaterialCount; ++m) ReadMaterialEntry(cursor, store, m);
        finisher.Finish();
    }
    if (progress != nullptr) progress->ReadUpTo(cursor.Size());
    return IoResult::Success();
}

IoResult LoadFromCursor(SceneStore& store, ChunkCursor& cursor, WorkProgress* progress) {
    cursor.Seek(0);
    const ChunkHeader magic = cursor.ReadHeader();
    if (magic.id != M3DMAGIC) {
        return IoResult::Failure(IoError::NotA3ds);
    }
    IoResult result = LoadChunks(store, cursor, magic.length, progress);
    // Set on failures from LoadChunks too. A main length of 5000 in a file of 4200 bytes gives
    // {4200, 5000}.
    if (magic.length > cursor.Size()) result.SetCutShort({cursor.Size(), magic.length});
    return result;
}

}  // namespace

IoResult Load3dsFromMemory(SceneStore& store, std::span<const std::uint8_t> bytes, WorkProgress* progress) {
    store.ObjectCount = 0;
    ChunkCursor cursor(bytes);
    if (progress != nullptr) progress->StartReading(cursor.Size());
    return LoadFromCursor(store, cursor, progress);
}

IoResult Load3dsFile(SceneStore& store, std::string_view path, WorkProgress* progress) {
    if (!StorePath(store.LoadedFileName, path)) return IoResult::PathTooLong();
    store.FileLoaded = 1;
    store.ObjectCount = 0;
    // Declared before the cursor, which keeps a pointer to it.
    os::InputFile file;
    if (!file.Open(store.LoadedFileName)) return IoResult::Failure(IoError::CantOpen, file.Error());
    ChunkCursor cursor(file);
    if (progress != nullptr) progress->StartReading(cursor.Size());
    return LoadFromCursor(store, cursor, progress);
}

}  // namespace trivert
