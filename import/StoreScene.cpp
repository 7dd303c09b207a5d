/*
 * Moves an imported scene into the store: materials first, then meshes, then the derived geometry
 * and the closing message. A mesh too large for one object is first planned as runs of triangles
 * and then stored run by run, with its vertices numbered afresh in each; planning and storing must
 * walk the triangles alike. Meshes are emptied as they are stored, so the scene is used up. What
 * exceeds the tables is left out and named in the message, while running out of memory fails the
 * load and releases the objects.
 */
#include "import/StoreScene.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "import/LeftOut.h"
#include "import/LoadFinish.h"
#include "import/Names.h"
#include "import/VertexWeld.h"

namespace trivert {

namespace {

// Names listed in a note before the rest is only counted.
constexpr std::size_t NAMES_LISTED = 5;

void StoreMaterial(MaterialRecord& record, const ImportedMaterial& material) {
    record.ClearContents();
    // Goes through the same MaterialName as the objects' material names, so that the two still
    // match after cutting and replacing.
    CopyText(record.MatName, MaterialName(material.name));
    CopyText(record.MatFile, material.textureFile);
    record.MatAlphaMap = material.alphaMap;
    std::copy(std::begin(material.ambient), std::end(material.ambient), record.MatAmbient);
    std::copy(std::begin(material.diffuse), std::end(material.diffuse), record.MatDiffuse);
    std::copy(std::begin(material.specular), std::end(material.specular), record.MatSpecular);
    record.MatShininess = material.shininess;
    record.MatTransparency = material.transparency;
    record.MatShading = material.shading;
    record.ChunkOffset = 0;
}

// The faces of one object: a run of the mesh's triangles, and how many distinct vertices
// they use (-1: the whole mesh, its vertices as they are).
struct PartPlan {
    // The run is half open: faceEnd is the first face of the next run.
    std::size_t faceBegin;
    std::size_t faceEnd;
    int vertices;
};

// Cuts the mesh's triangles, in their order, into runs that fit an object.
std::vector<PartPlan> PlanParts(const ImportedMesh& mesh) {
    const std::size_t faces = mesh.triangles.size();
    // Both limits matter, since a mesh with few faces may still have too many positions. The -1
    // tells StorePart to copy without renumbering.
    if (mesh.positions.size() <= MAX_OBJECT_ENTRIES && faces <= MAX_OBJECT_ENTRIES) return {{0, faces, -1}};
    std::vector<PartPlan> parts;
    VertexWeld weld(mesh.positions.size());
    weld.NextMesh();
    PartPlan part{0, 0, 0};
    for (std::size_t f = 0; f < faces; ++f) {
        const auto& t = mesh.triangles[f];
        int fresh = 0;
        for (int k = 0; k < 3; ++k) {
            // A corner repeated within the triangle counts once: (7, 7, 9), with neither vertex in
            // the part yet, adds 2 and not 3.
            const bool repeat = (k > 0 && t[k] == t[0]) || (k > 1 && t[k] == t[1]);
            if (!repeat && !weld.Holds(t[k], VertexWeld::NO_TEXCOORD)) ++fresh;
        }
        // Decided before the triangle is added, so a part never passes either limit. The triangle
        // that does not fit opens the next part.
        if (part.vertices + fresh > MAX_OBJECT_ENTRIES || f - part.faceBegin >= MAX_OBJECT_ENTRIES) {
            part.faceEnd = f;
            parts.push_back(part);
            // The new part knows no vertices, so one shared with the part before is stored again
            // in both. The count in `fresh` is out of date from here; the loop below counts the
            // corners anew.
            weld.NextMesh();
            part = {f, f, 0};
        }
        for (std::uint32_t v : t) {
            bool isNew = false;
            // The number offered is the next free one in the part, and it is used up only when the
            // vertex is new.
            weld.Find(v, VertexWeld::NO_TEXCOORD, static_cast<std::uint32_t>(part.vertices), isNew);
            if (isNew) ++part.vertices;
        }
    }
    part.faceEnd = faces;
    parts.push_back(part);
    return parts;
}

// Creates the object's four arrays for `vertices` vertices and `faces` faces, with the
// seam-splitting reserve, as the 3D Studio mesh reader does.
bool CreateArrays(MeshObject& object, int vertices, int faces) {
    // The reserve counts towards VertexCapacity only; NumVertex stays at the vertices really
    // stored. Faces get no reserve.
    const std::size_t capacity = static_cast<std::size_t>(vertices) + SPLIT_RESERVE;
    object.Vertex = AllocateZeroed<Vec3>(capacity);
    object.Normals = AllocateZeroed<Vec3>(capacity);
    object.UV = AllocateZeroed<TexCoord>(capacity);
    object.Faces = AllocateZeroed<Face>(static_cast<std::size_t>(faces));
    if (!object.Vertex || !object.Normals || !object.UV || !object.Faces) return false;
    object.VertexCapacity = static_cast<int>(capacity);
    object.FaceCapacity = faces;
    object.NumVertex = vertices;
    object.NumFaces = faces;
    return true;
}

// The casts keep only the low 16 bits, so the corners must be numbers within one object, not
// indices into a large mesh.
Face MakeFace(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return Face{static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(c), 0};
}

// Fills object `object` with one part of the mesh. Returns false when its arrays cannot be had.
bool StorePart(MeshObject& object, const ImportedMesh& mesh, const PartPlan& plan, VertexWeld* weld) {
    const int faces = static_cast<int>(plan.faceEnd - plan.faceBegin);
    // A whole mesh keeps its numbering, including vertices no triangle uses, and `weld` may be
    // null for it.
    const bool whole = plan.vertices < 0;
    const int vertices = whole ? static_cast<int>(mesh.positions.size()) : plan.vertices;
    if (!CreateArrays(object, vertices, faces)) return false;
    const bool textured = !mesh.uvs.empty();
    object.HasTexVerts = textured ? 1 : 0;
    if (whole) {
        std::copy(mesh.positions.begin(), mesh.positions.end(), object.Vertex.get());
        if (textured) std::copy(mesh.uvs.begin(), mesh.uvs.end(), object.UV.get());
        for (int f = 0; f < faces; ++f) {
            const auto& t = mesh.triangles[plan.faceBegin + static_cast<std::size_t>(f)];
            object.Faces[f] = MakeFace(t[0], t[1], t[2]);
        }
        return true;
    }
    // Repeats the numbering of PlanParts over the same triangles in the same order, so `next` ends
    // at plan.vertices, the count the arrays were made for. If a run starts with (40, 7, 9), these
    // become 0, 1, 2, and a following (9, 7, 50) becomes 2, 1, 3.
    weld->NextMesh();
    std::uint32_t next = 0;
    for (int f = 0; f < faces; ++f) {
        const auto& t = mesh.triangles[plan.faceBegin + static_cast<std::size_t>(f)];
        std::uint32_t corner[3];
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t v = t[k];
            bool fresh = false;
            corner[k] = weld->Find(v, VertexWeld::NO_TEXCOORD, next, fresh);
            // A vertex already met has its position and texture coordinate in place.
            if (!fresh) continue;
            ++next;
            object.Vertex[corner[k]] = mesh.positions[v];
            if (textured) object.UV[corner[k]] = mesh.uvs[v];
        }
        object.Faces[f] = MakeFace(corner[0], corner[1], corner[2]);
    }
    return true;
}

// Drops the triangles with a corner that names no vertex; returns how many.
std::size_t DropBadTriangles(ImportedMesh& mesh) {
    const std::size_t n = mesh.positions.size();
    const auto bad = [n](const std::array<std::uint32_t, 3>& t) { return t[0] >= n || t[1] >= n || t[2] >= n; };
    // The remaining triangles keep their order.
    const auto end = std::remove_if(mesh.triangles.begin(), mesh.triangles.end(), bad);
    const auto dropped = static_cast<std::size_t>(mesh.triangles.end() - end);
    mesh.triangles.erase(end, mesh.triangles.end());
    // Storing reads one pair per position, so a short list is filled up with zeros and a long one
    // cut. An empty list stays empty, which marks the mesh as untextured.
    if (!mesh.uvs.empty() && mesh.uvs.size() != n) mesh.uvs.resize(n, TexCoord{0.0f, 0.0f});
    return dropped;
}

// "3 objects beyond the first 100 (a, b, c)"; `what` is the singular noun.
std::string NamesNote(const char* what, const std::vector<std::string>& names) {
    const std::size_t count = names.size();
    // The 100 is fixed text, not taken from MAX_OBJECTS or MAX_MATERIALS, so a change to either
    // limit needs a change here.
    std::string note = std::to_string(count) + " " + what + (count == 1 ? "" : "s") + " beyond the first 100 (";
    for (std::size_t k = 0; k < names.size() && k < NAMES_LISTED; ++k) note += (k ? ", " : "") + names[k];
    if (names.size() > NAMES_LISTED) note += ", ...";
    return note + ")";
}

// What did not fit the object table, and what could not be read, as notes.
struct ObjectTally {
    std::vector<std::string> leftOutNames;
    std::size_t badFaces = 0;
};

// Stores every mesh, part by part, while the object table has room.
bool StoreMeshes(SceneStore& store, std::vector<ImportedMesh>& meshes, ObjectTally& tally) {
    for (ImportedMesh& mesh : meshes) {
        tally.badFaces += DropBadTriangles(mesh);
        // Also covers a mesh whose triangles were all dropped just above; it makes no object and
        // uses no place in the table.
        if (mesh.triangles.empty()) continue;
        const std::string name = ObjectName(mesh.name);
        const std::string material = mesh.material.empty() ? std::string("NULL") : MaterialName(mesh.material);
        const std::vector<PartPlan> parts = PlanParts(mesh);
        std::unique_ptr<VertexWeld> weld;
        // Needed even for a single part when the mesh has too many positions but its triangles use
        // few enough of them: that part is still renumbered.
        if (parts.size() > 1 || parts[0].vertices >= 0) weld = std::make_unique<VertexWeld>(mesh.positions.size());
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const std::string partName = PartName(name, static_cast<int>(p + 1));
            if (store.ObjectCount >= MAX_OBJECTS) {
                // The loop goes on, so that every part without a place is named in the note.
                tally.leftOutNames.push_back(partName);
                continue;
            }
            MeshObject& object = store.Objects[store.ObjectCount];
            CopyText(object.Name, partName);
            CopyText(object.MaterialName, material);
            // Counted before its arrays exist; if they cannot be had, the caller releases all
            // objects and sets the count back to 0.
            ++store.ObjectCount;
            if (!StorePart(object, mesh, parts[p], weld.get())) return false;
        }
        mesh = ImportedMesh();  // its memory is not needed any more
    }
    return true;
}

}  // namespace

IoResult StoreImportedScene(SceneStore& store, ImportedScene& scene) {
    store.ReleaseObjects();
    store.ObjectCount = 0;
    std::vector<std::string> notes = scene.leftOut;

    const std::size_t materials = std::min<std::size_t>(scene.materials.size(), MAX_MATERIALS);
    for (std::size_t m = 0; m < materials; ++m) StoreMaterial(store.Materials[m], scene.materials[m]);
    store.MaterialCount = static_cast<int>(materials);
    if (scene.materials.size() > materials) {
        std::vector<std::string> names;
        for (std::size_t m = materials; m < scene.materials.size(); ++m)
            names.push_back(MaterialName(scene.materials[m].name));
        notes.push_back(NamesNote("material", names));
    }

    ObjectTally tally;
    if (!StoreMeshes(store, scene.meshes, tally)) {
        store.ReleaseObjects();
        store.ObjectCount = 0;
        return IoResult::Failure(IoError::NoMemory);
    }
    // Only the faces dropped here are counted; the readers' own notes came in with scene.leftOut.
    NoteDropped({.badFaces = tally.badFaces}, notes);
    if (!tally.leftOutNames.empty()) {
        notes.push_back(NamesNote("object", tally.leftOutNames));
    }

    // Runs once every object is in place. It passes a scene size of 0, so all geometry is derived
    // on this thread.
    FinishLoad(store);
    store.EmbeddedImages = std::move(scene.images);
    // "left out " heads only the first group of notes; the scene's other notes follow after "; ",
    // or stand alone when nothing was left out.
    std::string detail = LeftOutText(notes);
    for (const std::string& note : scene.notes) detail += (detail.empty() ? "" : "; ") + note;
    return IoResult::Success(std::move(detail));
}

}  // namespace trivert
