#include "save/Save.h"

#include "export/Writers.h"
#include "export/WritersInternal.h"
#include "geometry/Geometry.h"
#include "save/SaveInternal.h"
#include "save/VertexCachePass.h"
#include "scene/StoreQueries.h"

namespace trivert {

namespace {

// The two steps of every save: the seams split, then `write` from the store as it stands.
template <typename Write>
auto SplitThenWrite(SceneStore& store, Write&& write) {
    SplitWrapSeams(store);
    return write(static_cast<const SceneStore&>(store));
}

}  // namespace

void SplitObjectForSave(const ObjectRow& row, MeshObject& object) {
    if (row.UVMap != 0 && row.Wrap != 0) SplitObjectWrapSeams(object);
}

void SplitWrapSeams(SceneStore& store, const WorkProgress* progress) {
    const int objects = LiveObjectCount(store);
    for (int i = 0; i < objects && (progress == nullptr || !progress->Cancelled()); ++i) {
        MeshObject& object = store.Objects[i];
        const int vertices = object.NumVertex;
        SplitObjectForSave(store.Rows[i], object);
        // A split moves corners only onto vertices it adds.
        if (object.NumVertex != vertices) object.CacheOrdered = 0;
    }
    if (store.OptimizeOrder != 0 && (progress == nullptr || !progress->Cancelled())) {
        OrderExportedObjects(store, progress);
    }
}

IoResult PrepareSave(SceneStore& store, SaveFormat format, std::string_view path, const WorkProgress* progress) {
    if (!StorePath(format == SaveFormat::Include ? store.IncludeFileName : store.BinaryFileName, path)) {
        return IoResult::PathTooLong();
    }
    if (LiveObjectCount(store) == 0) return IoResult::Success();
    SplitWrapSeams(store, progress);
    return progress != nullptr && progress->Cancelled() ? IoResult::Cancelled() : IoResult::Success();
}

IoResult WritePreparedSave(const SceneStore& store, SaveFormat format, WorkProgress* progress) {
    if (LiveObjectCount(store) == 0) return IoResult::Success();
    return format == SaveFormat::Include ? WriteIncludeFile(store, TextView(store.IncludeFileName), progress)
                                         : WriteBinaryFile(store, TextView(store.BinaryFileName), progress);
}

IoResult SaveIncludeFile(SceneStore& store, std::string_view path, WorkProgress* progress) {
    IoResult prepared = PrepareSave(store, SaveFormat::Include, path, progress);
    return prepared.Ok() ? WritePreparedSave(store, SaveFormat::Include, progress) : prepared;
}

IoResult SaveBinaryFile(SceneStore& store, std::string_view path, WorkProgress* progress) {
    IoResult prepared = PrepareSave(store, SaveFormat::Binary, path, progress);
    return prepared.Ok() ? WritePreparedSave(store, SaveFormat::Binary, progress) : prepared;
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
