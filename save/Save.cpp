#include "save/Save.h"

#include "export/Writers.h"
#include "export/WritersInternal.h"
#include "geometry/Geometry.h"
#include "save/SaveInternal.h"
#include "save/VertexCachePass.h"
#include "scene/StoreQueries.h"

namespace trivert {

void SplitObjectForSave(const ObjectRow& row, MeshObject& object) {
    if (row.UVMap != 0 && row.Wrap != 0) SplitObjectWrapSeams(object);
}

namespace {

// The two steps of every save: the seams split, then `write` from the store as it stands.
template <typename Write>
auto SplitThenWrite(SceneStore& store, Write&& write) {
    SplitWrapSeams(store);
    return write(static_cast<const SceneStore&>(store));
}

bool Stopped(const WorkProgress* progress) {
    return progress != nullptr && progress->Cancelled();
}

// The seams of step 1, without the vertex cache order.
void SplitSeams(SceneStore& store, const WorkProgress* progress) {
    const int objects = LiveObjectCount(store);
    for (int i = 0; i < objects && !Stopped(progress); ++i) {
        MeshObject& object = store.Objects[i];
        const int vertices = object.NumVertex;
        SplitObjectForSave(store.Rows[i], object);
        // A split moves corners only onto vertices it adds.
        if (object.NumVertex != vertices) object.CacheOrdered = 0;
    }
}

// Records the path and splits the seams: PathTooLong, Cancelled or Success.
IoResult RecordAndSplit(SceneStore& store, SaveFormat format, std::string_view path, const WorkProgress* progress) {
    if (!StorePath(format == SaveFormat::Include ? store.IncludeFileName : store.BinaryFileName, path)) {
        return IoResult::PathTooLong();
    }
    if (LiveObjectCount(store) == 0) return IoResult::Success();
    SplitSeams(store, progress);
    return Stopped(progress) ? IoResult::Cancelled() : IoResult::Success();
}

// A whole save. With the vertex cache order asked for, the objects are ordered while the
// file is written (the writer awaits each one), as nothing else reads the store meanwhile.
IoResult Save(SceneStore& store, SaveFormat format, std::string_view path, WorkProgress* progress) {
    IoResult prepared = RecordAndSplit(store, format, path, progress);
    if (!prepared.Ok() || LiveObjectCount(store) == 0) return prepared;
    if (store.OptimizeOrder == 0) return WritePreparedSave(store, format, progress);
    OrderBesideWriting order(store, progress);
    return format == SaveFormat::Include
               ? WriteIncludeFileAfter(store, TextView(store.IncludeFileName), order, progress)
               : WriteBinaryFileAfter(store, TextView(store.BinaryFileName), order, progress);
}

}  // namespace

void SplitWrapSeams(SceneStore& store, const WorkProgress* progress) {
    SplitSeams(store, progress);
    if (store.OptimizeOrder != 0 && !Stopped(progress)) OrderExportedObjects(store, progress);
}

IoResult PrepareSave(SceneStore& store, SaveFormat format, std::string_view path, const WorkProgress* progress) {
    IoResult prepared = RecordAndSplit(store, format, path, progress);
    if (!prepared.Ok() || LiveObjectCount(store) == 0 || store.OptimizeOrder == 0) return prepared;
    OrderExportedObjects(store, progress);
    return Stopped(progress) ? IoResult::Cancelled() : IoResult::Success();
}

IoResult WritePreparedSave(const SceneStore& store, SaveFormat format, WorkProgress* progress) {
    if (LiveObjectCount(store) == 0) return IoResult::Success();
    return format == SaveFormat::Include ? WriteIncludeFile(store, TextView(store.IncludeFileName), progress)
                                         : WriteBinaryFile(store, TextView(store.BinaryFileName), progress);
}

IoResult SaveIncludeFile(SceneStore& store, std::string_view path, WorkProgress* progress) {
    return Save(store, SaveFormat::Include, path, progress);
}

IoResult SaveBinaryFile(SceneStore& store, std::string_view path, WorkProgress* progress) {
    return Save(store, SaveFormat::Binary, path, progress);
}

bool SaveIncludeInto(SceneStore& store, ByteSink& sink) {
    if (LiveObjectCount(store) == 0) return true;
    return SplitThenWrite(store, [&](const SceneStore& s) { return RenderIncludeFile(s, sink); });
}

bool SaveBinaryInto(SceneStore& store, ByteSink& sink) {
    if (LiveObjectCount(store) == 0) return true;
    return SplitThenWrite(store, [&](const SceneStore& s) { return RenderBinaryFile(s, sink); });
}

}  // namespace trivert
