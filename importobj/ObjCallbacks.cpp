/*
 * Supplies the callbacks through which tinyobjloader hands over an OBJ file's contents as it
 * parses. They store into the one ObjText behind the user pointer. Order matters: a face resolves
 * its negative indices against the positions and texcoords read up to then, and takes the group
 * and material current at that moment.
 */
#include "importobj/ObjCallbacks.h"

namespace trivert {

namespace {

// An OBJ index (1-based, negative counting back from the last one, 0 for none) as a 0-based
// one, -1 for none.
int ZeroBased(int index, std::size_t count) {
    if (index > 0) return index - 1;
    // With 8 positions read, -1 gives 7 and -8 gives 0, while -9 reaches before the first and
    // gives -1. Widening to long long keeps the negation of the smallest int from overflowing.
    if (index < 0 && static_cast<std::size_t>(-static_cast<long long>(index)) <= count)
        return static_cast<int>(count) + index;
    return -1;
}

ObjText& TextOf(void* user) {
    return *static_cast<ObjText*>(user);
}

}  // namespace

tinyobj::callback_t ObjTextCallbacks() {
    tinyobj::callback_t cb;
    cb.vertex_cb = [](void* user, float x, float y, float z, float) {
        TextOf(user).positions.insert(TextOf(user).positions.end(), {x, y, z});
    };
    cb.texcoord_cb = [](void* user, float u, float v, float) {
        TextOf(user).texcoords.insert(TextOf(user).texcoords.end(), {u, v});
    };
    cb.index_cb = [](void* user, tinyobj::index_t* corners, int count) {
        ObjText& text = TextOf(user);
        text.polygons.push_back({text.corners.size(), count, static_cast<int>(text.groups.size()) - 1, text.material});
        for (int k = 0; k < count; ++k) {
            text.corners.push_back({ZeroBased(corners[k].vertex_index, text.positions.size() / 3),
                                    ZeroBased(corners[k].texcoord_index, text.texcoords.size() / 2)});
        }
    };
    cb.usemtl_cb = [](void* user, const char*, int material) { TextOf(user).material = material; };
    // Assigned, not appended: tinyobjloader passes its whole list so far, which the usemtl numbers
    // index.
    cb.mtllib_cb = [](void* user, const tinyobj::material_t* materials, int count) {
        TextOf(user).materials.assign(materials, materials + count);
    };
    cb.group_cb = [](void* user, const char** names, int count) {
        std::string name;
        for (int k = 0; k < count; ++k) name.append(k ? " " : "").append(names[k]);
        TextOf(user).groups.push_back(name);
    };
    cb.object_cb = [](void* user, const char* name) { TextOf(user).groups.push_back(name); };
    return cb;
}

}  // namespace trivert
