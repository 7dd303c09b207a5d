#include "scene/SceneStore.h"

namespace trivert {

void MeshObject::Release() {
    *this = MeshObject();
}

void MaterialRecord::ClearContents() {
    const std::uint32_t offset = ChunkOffset;
    *this = MaterialRecord();
    ChunkOffset = offset;
}

void SceneStore::ReleaseObjects() {
    for (MeshObject& object : Objects) object.Release();
}

bool StorePath(char (&field)[PATH_SIZE], std::string_view path) {
    if (path.size() >= PATH_SIZE) return false;
    CopyText(field, path);
    return true;
}

}  // namespace trivert
