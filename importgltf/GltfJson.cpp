/*
 * Turns the parsed JSON tree into the document's arrays, one small reader for each kind of object.
 * EachObject walks a top-level array and hands each element with its position to a reader, which
 * reads members through JsonFields and appends its result, so that an object's place in the file
 * is its place in the vector. References between objects are kept as plain indexes and not
 * followed here, so the arrays may be read in any order. A reader that returns false ends the
 * whole read, with what was stored before it left in the document. Materials are the lenient
 * exception: bad factors and texture references fall back to defaults.
 */
#include "importgltf/GltfJson.h"

#include <string_view>

namespace trivert::gltf {

namespace {

// Names an object for error messages: kind "buffer" and index 3 give "buffer 3". Readers append
// the inner part, as in "mesh 2, primitive 0".
std::string Where(const char* kind, std::size_t index) {
    return std::string(kind) + " " + std::to_string(index);
}

// Gives 0 for the matrix types and equally for a string it does not know, so a type is not refused
// here; whoever uses the accessor has to handle 0.
int TypeComponents(std::string_view type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    return 0;
}

// Calls `read(object, index)` for each element of the array `name` of `root`; a member that
// is not an array of objects is refused.
template <typename Read>
bool EachObject(const JsonValue& root, const char* name, std::string& error, Read read) {
    const JsonValue* array = Member(root, name);
    // An absent array counts as an empty one: the document's vector stays empty and the read goes
    // on.
    if (array == nullptr) return true;
    if (!array->IsArray()) {
        error = std::string("\"") + name + "\" is not a list";
        return false;
    }
    std::size_t index = 0;
    for (const JsonValue& item : array->GetArray()) {
        if (!item.IsObject()) {
            error = std::string("\"") + name + "\" holds something that is not an object";
            return false;
        }
        // Elements are numbered from 0 in file order. A reader that returned true without
        // appending its object would shift all later ones, and the indexes that refer to them
        // would then point at the wrong objects.
        if (!read(item, index++)) return false;
    }
    return true;
}

// Appends to `sources` and leaves doc.buffers alone: sources[i] describes buffer i, and the caller
// has to keep that pairing when it loads the bytes.
bool ReadBuffer(const JsonValue& v, std::size_t index, std::vector<BufferSource>& sources, std::string& error) {
    JsonFields f(v, Where("buffer", index), error);
    BufferSource source;
    if (!f.Size("byteLength", source.byteLength, true)) return false;
    // A uri that is not a string is treated as absent. The view is not a copy, so the JSON text
    // must outlive `sources`.
    if (const JsonValue* uri = Member(v, "uri"); uri && uri->IsString()) source.uri = Text(*uri);
    if (const JsonValue* meshopt = ExtensionObject(v, "EXT_meshopt_compression")) {
        const JsonValue* fallback = Member(*meshopt, "fallback");
        source.fallback = fallback && fallback->IsBool() && fallback->GetBool();
    }
    sources.push_back(source);
    return true;
}

// Fills only the meshopt fields of a view whose ordinary members are already read. The view then
// describes two ranges: the compressed bytes in meshoptBuffer, and its own buffer, offset and
// length for the decoded data.
bool ReadMeshoptPart(const JsonValue& ext, std::size_t index, BufferView& view, std::string& error) {
    JsonFields f(ext, Where("buffer view", index) + ", EXT_meshopt_compression", error);
    view.meshopt = true;
    // Set before the members are read, so that an extension without "filter" keeps "NONE".
    view.meshoptView.mode = "ATTRIBUTES";
    view.meshoptView.filter = "NONE";
    return f.Index("buffer", view.meshoptBuffer, true) && f.Size("byteOffset", view.meshoptOffset) &&
           f.Size("byteLength", view.meshoptLength, true) && f.Size("byteStride", view.meshoptView.byteStride, true) &&
           f.Size("count", view.meshoptView.count, true) && f.String("mode", view.meshoptView.mode, true) &&
           f.String("filter", view.meshoptView.filter);
}

bool ReadBufferView(const JsonValue& v, std::size_t index, Document& doc, std::string& error) {
    BufferView view;
    JsonFields f(v, Where("buffer view", index), error);
    if (!f.Index("buffer", view.buffer, true) || !f.Size("byteOffset", view.byteOffset) ||
        !f.Size("byteLength", view.byteLength, true) || !f.Size("byteStride", view.byteStride))
        return false;
    if (const JsonValue* ext = ExtensionObject(v, "EXT_meshopt_compression"))
        if (!ReadMeshoptPart(*ext, index, view, error)) return false;
    // Stored only once both the view and its extension have been read, so a failure leaves no
    // half-filled view behind.
    doc.bufferViews.push_back(std::move(view));
    return true;
}

// Fills the sparse part of an accessor that the caller has not stored yet; on failure the caller
// drops the whole accessor, so partly set fields do no harm.
bool ReadSparse(const JsonValue& sparse, const std::string& where, Accessor& a, std::string& error) {
    JsonFields f(sparse, where + ", sparse", error);
    const JsonValue* indices = Member(sparse, "indices");
    const JsonValue* values = Member(sparse, "values");
    if (!f.Size("count", a.sparseCount, true)) return false;
    // Must come before the two JsonFields below, which dereference these pointers.
    if (indices == nullptr || values == nullptr || !indices->IsObject() || !values->IsObject()) {
        error = where + ": a sparse accessor needs \"indices\" and \"values\"";
        return false;
    }
    JsonFields fi(*indices, where + ", sparse indices", error);
    JsonFields fv(*values, where + ", sparse values", error);
    a.sparse = true;
    return fi.Index("bufferView", a.sparseIndices.bufferView, true) &&
           fi.Size("byteOffset", a.sparseIndices.byteOffset) &&
           fi.Index("componentType", a.sparseIndices.componentType, true) &&
           fv.Index("bufferView", a.sparseValues.bufferView, true) && fv.Size("byteOffset", a.sparseValues.byteOffset);
}

// The buffer view may be absent, and bufferView then stays -1; code that reads the accessor must
// check for that before it uses the index. Component type and count are stored as read, without a
// check that they fit the view.
bool ReadAccessor(const JsonValue& v, std::size_t index, Document& doc, std::string& error) {
    Accessor a;
    const std::string where = Where("accessor", index);
    JsonFields f(v, where, error);
    std::string type;
    if (!f.Index("bufferView", a.bufferView) || !f.Size("byteOffset", a.byteOffset) ||
        !f.Index("componentType", a.componentType, true) || !f.Bool("normalized", a.normalized) ||
        !f.Size("count", a.count, true) || !f.String("type", type, true))
        return false;
    a.components = TypeComponents(type);
    if (const JsonValue* sparse = Member(v, "sparse"); sparse && !ReadSparse(*sparse, where, a, error)) return false;
    doc.accessors.push_back(a);
    return true;
}

// POSITION and TEXCOORD_n of a primitive's attributes (or of its Draco extension's).
bool ReadAttributes(const JsonValue& attributes, const std::string& where, Primitive& p, std::string& error) {
    JsonFields f(attributes, where, error);
    if (!f.Index("POSITION", p.position)) return false;
    // Sets are taken in sequence up to the first gap, so that a set's number is its position in
    // texcoords. With TEXCOORD_0 and TEXCOORD_2 only set 0 is kept, and Primitive::TexCoord(2)
    // gives -1.
    for (int set = 0;; ++set) {
        const std::string name = "TEXCOORD_" + std::to_string(set);
        int accessor = -1;
        // The only way out of the loop without an error, so presence has to be tested apart from
        // reading the value.
        if (Member(attributes, name.c_str()) == nullptr) break;
        if (!f.Index(name.c_str(), accessor)) return false;
        p.texcoords.push_back(accessor);
    }
    return true;
}

// The numbers under this extension's "attributes" are Draco attribute ids, not accessor indexes,
// which is why they go into dracoPart and never into Primitive::position or texcoords. Only the
// first texture coordinate set is looked up.
bool ReadDraco(const JsonValue& ext, const std::string& where, Primitive& p, std::string& error) {
    JsonFields f(ext, where + ", KHR_draco_mesh_compression", error);
    const JsonValue* attributes = Member(ext, "attributes");
    // JsonFields needs an object to refer to, so without "attributes" the extension itself stands
    // in.
    JsonFields fa(attributes ? *attributes : ext, where + ", KHR_draco_mesh_compression attributes", error);
    p.draco = true;
    return f.Index("bufferView", p.dracoPart.bufferView, true) && fa.Index("POSITION", p.dracoPart.position) &&
           fa.Index("TEXCOORD_0", p.dracoPart.texcoord);
}

// Reads the ordinary accessors first and the Draco part in addition to them: a compressed
// primitive carries both, and `draco` tells the user of the primitive which it has.
bool ReadPrimitive(const JsonValue& v, const std::string& where, Primitive& p, std::string& error) {
    JsonFields f(v, where, error);
    const JsonValue* attributes = Member(v, "attributes");
    if (attributes == nullptr || !attributes->IsObject()) {
        error = where + ": \"attributes\" is missing";
        return false;
    }
    if (!ReadAttributes(*attributes, where, p, error) || !f.Index("indices", p.indices) ||
        !f.Index("material", p.material) || !f.Index("mode", p.mode))
        return false;
    const JsonValue* draco = ExtensionObject(v, "KHR_draco_mesh_compression");
    return draco == nullptr || ReadDraco(*draco, where, p, error);
}

bool ReadMesh(const JsonValue& v, std::size_t index, Document& doc, std::string& error) {
    Mesh mesh;
    const std::string where = Where("mesh", index);
    if (!JsonFields(v, where, error).String("name", mesh.name)) return false;
    const bool ok = EachObject(v, "primitives", error, [&](const JsonValue& p, std::size_t k) {
        // The primitive is appended first and filled in place through back(), so its position is
        // k.
        mesh.primitives.emplace_back();
        return ReadPrimitive(p, where + ", primitive " + std::to_string(k), mesh.primitives.back(), error);
    });
    // Unlike most readers here, this one stores the mesh even when a primitive failed; `ok`
    // carries the failure to the caller, which must go by it and not by the mesh being present.
    doc.meshes.push_back(std::move(mesh));
    return ok;
}

// A texture reference: its index, set and KHR_texture_transform. Materials are read leniently:
// what is not of its type keeps the default.
void ReadTextureRef(const JsonValue* v, TextureRef& ref) {
    if (v == nullptr || !v->IsObject()) return;
    // Takes the messages of failed reads, so that they do not reach the caller's error text.
    std::string ignored;
    JsonFields f(*v, "", ignored);
    // An index that cannot be read becomes -1, the same as no texture at all.
    if (!f.Index("index", ref.index)) ref.index = -1;
    f.Index("texCoord", ref.texCoord);
    if (const JsonValue* t = ExtensionObject(*v, "KHR_texture_transform")) {
        JsonFields ft(*t, "", ignored);
        // Set by the extension's presence alone; an empty one leaves offset 0, 0, rotation 0 and
        // scale 1, 1, which changes nothing.
        ref.transformed = true;
        ft.Numbers("offset", ref.offset);
        ft.Number("rotation", ref.rotation);
        ft.Numbers("scale", ref.scale);
        // Read last because the transform's set overrides the reference's own: texCoord 0 outside
        // and 1 in the extension end as 1.
        ft.Index("texCoord", ref.texCoord);
    }
}

// Adds these values beside the metallic-roughness ones without replacing them. The flag is what
// makes Material::ColourTexture, and the conversion of the material, choose this set.
void ReadSpecularGlossiness(const JsonValue& sg, Material& m) {
    std::string ignored;
    JsonFields f(sg, "", ignored);
    m.specularGlossiness = true;
    f.Numbers("diffuseFactor", m.diffuse);
    f.Numbers("specularFactor", m.specular);
    f.Number("glossinessFactor", m.glossiness);
    ReadTextureRef(Member(sg, "diffuseTexture"), m.diffuseTexture);
}

bool ReadMaterial(const JsonValue& v, std::size_t index, Document& doc, std::string& error) {
    Material m;
    JsonFields f(v, Where("material", index), error);
    // Name and alpha mode are the strict part of a material: a failure here refuses the file.
    if (!f.String("name", m.name) || !f.String("alphaMode", m.alphaMode)) return false;
    if (const JsonValue* pbr = Member(v, "pbrMetallicRoughness"); pbr && pbr->IsObject()) {
        JsonFields fp(*pbr, Where("material", index), error);
        // The results are dropped on purpose of leniency: a bad factor does not stop the read.
        // Text in `error` therefore means something only when a reader returns false.
        fp.Numbers("baseColorFactor", m.baseColor);
        fp.Number("roughnessFactor", m.roughness);
        ReadTextureRef(Member(*pbr, "baseColorTexture"), m.baseColorTexture);
    }
    if (const JsonValue* sg = ExtensionObject(v, "KHR_materials_pbrSpecularGlossiness")) ReadSpecularGlossiness(*sg, m);
    m.unlit = ExtensionObject(v, "KHR_materials_unlit") != nullptr;
    doc.materials.push_back(std::move(m));
    return true;
}

bool ReadImage(const JsonValue& v, std::size_t index, Document& doc, std::string& error) {
    Image image;
    JsonFields f(v, Where("image", index), error);
    if (!f.String("name", image.name) || !f.String("mimeType", image.mimeType) ||
        !f.Index("bufferView", image.bufferView))
        return false;
    // A data: URI stays where it is (it may be megabytes long); a file's name is copied.
    if (const JsonValue* uri = Member(v, "uri"); uri && uri->IsString()) {
        // At most one of dataUri and uri is set, and users tell the two cases apart by which is
        // empty. The decoded bytes, dataUriBytes, are not filled here.
        if (Text(*uri).starts_with("data:")) image.dataUri = Text(*uri);
        else image.uri = Text(*uri);
    }
    doc.images.push_back(std::move(image));
    return true;
}

bool ReadNode(const JsonValue& v, std::size_t index, Document& doc, std::string& error) {
    Node node;
    JsonFields f(v, Where("node", index), error);
    if (!f.String("name", node.name) || !f.Index("mesh", node.mesh) || !f.Indices("children", node.children))
        return false;
    // Matrix and separate translation, rotation and scale are all stored; hasMatrix tells the user
    // of the node which form the file gave. Results are ignored, so a bad transform does not
    // refuse the file.
    f.Numbers("matrix", node.matrix, &node.hasMatrix);
    f.Numbers("translation", node.translation);
    f.Numbers("rotation", node.rotation);
    f.Numbers("scale", node.scale);
    doc.nodes.push_back(std::move(node));
    return true;
}

// Copies the strings, so the lists do not depend on the JSON text. An absent list is fine and
// leaves `out` as it was.
bool ReadStrings(const JsonValue& root, const char* name, std::vector<std::string>& out, std::string& error) {
    const JsonValue* list = Member(root, name);
    if (list == nullptr) return true;
    if (!list->IsArray()) {
        error = std::string("\"") + name + "\" is not a list of names";
        return false;
    }
    for (const JsonValue& item : list->GetArray()) out.emplace_back(Text(item));
    return true;
}

}  // namespace

bool ReadJsonObjects(const JsonValue& root, Document& doc, std::vector<BufferSource>& sources, std::string& error) {
    using V = const JsonValue&;
    using I = std::size_t;
    // The && chain stops at the first failure, so `error` describes that one and later arrays are
    // not read.
    return ReadStrings(root, "extensionsUsed", doc.extensionsUsed, error) &&
           ReadStrings(root, "extensionsRequired", doc.extensionsRequired, error) &&
           JsonFields(root, "the file", error).Index("scene", doc.scene) &&
           EachObject(root, "buffers", error, [&](V v, I i) { return ReadBuffer(v, i, sources, error); }) &&
           EachObject(root, "bufferViews", error, [&](V v, I i) { return ReadBufferView(v, i, doc, error); }) &&
           EachObject(root, "accessors", error, [&](V v, I i) { return ReadAccessor(v, i, doc, error); }) &&
           EachObject(root, "meshes", error, [&](V v, I i) { return ReadMesh(v, i, doc, error); }) &&
           EachObject(root, "materials", error, [&](V v, I i) { return ReadMaterial(v, i, doc, error); }) &&
           EachObject(
               root, "textures", error,
               [&](V v, I i) {
        // Appended before it is read, so a texture without "source" still takes its place, with
        // source -1, and later textures keep their indexes.
        doc.textures.emplace_back();
        return JsonFields(v, Where("texture", i), error).Index("source", doc.textures.back().source);
               }) &&
        EachObject(root, "images", error, [&](V v, I i) { return ReadImage(v, i, doc, error); }) &&
        EachObject(root, "nodes", error, [&](V v, I i) { return ReadNode(v, i, doc, error); }) &&
        EachObject(root, "scenes", error, [&](V v, I i) {
            doc.scenes.emplace_back();
            return JsonFields(v, Where("scene", i), error).Indices("nodes", doc.scenes.back().nodes);
        });
}

}  // namespace trivert::gltf
