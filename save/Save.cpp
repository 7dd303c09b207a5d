#include "save/Save.h"

#include "export/Writers.h"
#include "export/WritersInternal.h"
#include "geometry/Geometry.h"
#include "save/SaveInternal.h"
#include "scene/StoreQueries.h"

namespace trivert {

namespace {

// The two steps of every save: the seams split, then `write` from the store as it stands.
template <typename Write>
auto SplitThenWrite(SceneStore& store, Write&& write) {
    SplitWrapSeams(store);
    return write(static_cast<const SceneStore&>(store));
}

// A save to a file: the path recorded in `field` first, then the two steps.
template <typename Write>
IoResult SaveFile(SceneStore& store, char (&field)[PATH_SIZE], std::string_view path, Write&& write) {
    if (!StorePath(field, path)) return IoResult::PathTooLong();
    if (LiveObjectCount(store) == 0) return IoResult::Success();
    return SplitThenWrite(store, [&](const SceneStore& s) { return write(s, TextView(field)); });
}

}  // namespace

void SplitObjectForSave(const ObjectRow& row, MeshObject& object) {
    if (row.UVMap != 0 && row.Wrap != 0) SplitObjectWrapSeams(object);
}

void SplitWrapSeams(SceneStore& store) {
    const int objects = LiveObjectCount(store);
    for (int i = 0; i < objects; ++i) SplitObjectForSave(store.Rows[i], store.Objects[i]);
}

IoResult SaveIncludeFile(SceneStore& store, std::string_view path) {
    return SaveFile(store, store.IncludeFileName, path, WriteIncludeFile);
}

IoResult SaveBinaryFile(SceneStore& store, std::string_view path) {
    return SaveFile(store, store.BinaryFileName, path, WriteBinaryFile);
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
