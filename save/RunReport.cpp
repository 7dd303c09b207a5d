/*
 * Turns a run record and the store it belongs to into one JSON text and writes that text to a
 * file. RenderRunReport opens the root object and hands a single rapidjson writer to the helpers,
 * which add to whatever object or array is open at that moment. The order of the calls is
 * therefore the order in the report, and each start needs its matching end. Most values come from
 * the store and the record, but the input's size and format are read from disk again while
 * rendering, and each object's texture is located anew.
 */
#include "save/RunReport.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <array>
#include <filesystem>
#include <system_error>

#include "export/IdentifierNames.h"
#include "load/LoadScene.h"
#include "os/FileReplacement.h"
#include "os/InputFile.h"
#include "os/Path.h"
#include "scene/StoreQueries.h"

namespace trivert {

namespace {

using Json = rapidjson::Writer<rapidjson::StringBuffer>;

// The length is passed explicitly, so `text` needs no terminating zero and can be a view into a
// larger buffer.
void Text(Json& json, std::string_view text) {
    json.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

void Field(Json& json, const char* key, std::string_view text) {
    json.Key(key);
    Text(json, text);
}

// Needed for string literals: without this overload a `const char*` would convert to bool in
// preference to string_view, and the report would say true instead of the text.
void Field(Json& json, const char* key, const char* text) {
    Field(json, key, std::string_view(text));
}

void Field(Json& json, const char* key, std::uint64_t number) {
    json.Key(key);
    json.Uint64(number);
}

void Field(Json& json, const char* key, int number) {
    json.Key(key);
    json.Int(number);
}

void Field(Json& json, const char* key, bool value) {
    json.Key(key);
    json.Bool(value);
}

void TextList(Json& json, const char* key, const std::vector<std::string>& texts) {
    json.Key(key);
    json.StartArray();
    for (const std::string& text : texts) Text(json, text);
    json.EndArray();
}

// A failed size query gives 0 through the error code instead of throwing, so 0 in the report
// stands for an empty file as well as for one whose size could not be read.
std::uint64_t FileSize(std::string_view path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(os::PathFromUtf8(path), error);
    return error ? 0 : static_cast<std::uint64_t>(size);
}

// Adds its keys to the object the caller has open, for the load as for each save. "failure" is
// present only when "ok" is false; the detail of a successful load is not written here but becomes
// a "load" entry in WriteLeftOut.
void WriteOutcome(Json& json, const RunOutcome& outcome) {
    Field(json, "ok", outcome.ok);
    if (!outcome.ok) {
        json.Key("failure");
        json.StartObject();
        Field(json, "message", outcome.error);
        Field(json, "detail", outcome.detail);
        Field(json, "systemError", outcome.systemError);
        json.EndObject();
    }
}

void WriteInput(Json& json, const SceneStore& store, const RunRecord& run) {
    json.Key("input");
    json.StartObject();
    Field(json, "path", run.input);
    Field(json, "format", SceneFileFormat(run.input));
    Field(json, "bytes", FileSize(run.input));
    WriteOutcome(json, run.load);
    json.EndObject();
    // "counts" is a sibling of "input", not part of it, so the input object has to be closed
    // first.
    json.Key("counts");
    json.StartObject();
    Field(json, "objects", LiveObjectCount(store));
    Field(json, "writtenObjects", ExportedObjectCount(store));
    Field(json, "materials", LiveMaterialCount(store));
    Field(json, "vertices", store.TotalVertices);
    Field(json, "faces", store.TotalFaces);
    json.EndObject();
}

// The names the include file gives object `i` (exported under `name`).
void WriteCNames(Json& json, int i, const std::string& name, const std::string& materialReference) {
    json.Key("c");
    json.StartObject();
    Field(json, "constant", UpperCase(name));
    Field(json, "meshIndex", i);
    Field(json, "material", materialReference);
    // The two arrays are paired by position, so an entry added, removed or moved in one needs the
    // same change in the other. For an object exported as "box", the first pair gives "numFaces":
    // "NumFaces_box".
    constexpr std::array<const char*, 9> NAMES = {"NumFaces", "NumVertex", "TexMap", "Material", "Center",
                                                  "Vertex",   "Normals",   "UV",     "Faces"};
    // The key for "Material" is "materialOf" because this object already has a "material" key,
    // holding the material reference.
    constexpr std::array<const char*, 9> KEYS = {"numFaces", "numVertex", "texMap", "materialOf", "center",
                                                 "vertex",   "normals",   "uv",     "faces"};
    for (std::size_t k = 0; k < NAMES.size(); ++k) Field(json, KEYS[k], std::string(NAMES[k]) + "_" + name);
    json.EndObject();
}

void WriteTexture(Json& json, const SceneStore& store, const std::string& name) {
    json.Key("texture");
    // An object without an image name gets an explicit null, so the "texture" key is present for
    // each object and a reader can tell "no image named" from "named but not found".
    if (name.empty()) {
        json.Null();
        return;
    }
    std::uint64_t bytes = 0;
    const TextureLocation location = LocateTexture(store, name, bytes);
    json.StartObject();
    Field(json, "name", name);
    Field(json, "found", TextureFindName(location.how));
    Field(json, "source", location.path.empty() ? std::string() : os::Utf8FromPath(location.path));
    json.EndObject();
}

// `i` indexes the store's objects and rows and the picked names alike. It is also written as
// "index", so entries can be matched to the store even where names repeat.
void WriteObject(Json& json, const SceneStore& store, const IncludeNames& names, int i) {
    const MeshObject& object = store.Objects[i];
    const ObjectRow& row = store.Rows[i];
    json.StartObject();
    Field(json, "index", i);
    Field(json, "name", TextView(object.Name));
    Field(json, "listName", TextView(row.Name));
    Field(json, "written", row.Add != 0);
    Field(json, "material", TextView(object.MaterialName));
    WriteTexture(json, store, ObjectTextureName(store, i));
    Field(json, "vertices", UsableVertexCount(object));
    Field(json, "faces", UsableFaceCount(object));
    Field(json, "wrap", row.Wrap != 0);
    Field(json, "uvmap", row.UVMap != 0);
    // The C names are given only for objects with Add set; an object left out of the export has
    // "written": false and no "c" key.
    if (row.Add != 0) WriteCNames(json, i, names.objectNames[i], names.materialReferences[i]);
    json.EndObject();
}

void WriteObjectsAndMaterials(Json& json, const SceneStore& store) {
    // The names are picked once for the whole store and shared by all entries, so the objects'
    // material references and the materials' constants below come from the same choice.
    const IncludeNames names = PickIncludeNames(store);
    json.Key("objects");
    json.StartArray();
    for (int i = 0; i < LiveObjectCount(store); ++i) WriteObject(json, store, names, i);
    json.EndArray();
    json.Key("materials");
    json.StartArray();
    for (int m = 0; m < LiveMaterialCount(store); ++m) {
        json.StartObject();
        Field(json, "index", m);
        Field(json, "name", TextView(store.Materials[m].MatName));
        Field(json, "constant", names.materialConstants[static_cast<std::size_t>(m)]);
        Field(json, "texture", TextView(store.Materials[m].MatFile));
        json.EndObject();
    }
    json.EndArray();
}

void WriteSaves(Json& json, const RunRecord& run) {
    json.Key("saves");
    json.StartArray();
    for (const ReportedSave& save : run.saves) {
        json.StartObject();
        Field(json, "kind", save.kind);
        Field(json, "path", save.path);
        WriteOutcome(json, save.outcome);
        Field(json, "bytes", save.bytes);
        json.Key("seconds");
        // Has to be finite: rapidjson's writer, with its default flags, refuses NaN and infinity
        // and would leave the key without a value.
        json.Double(save.seconds);
        json.EndObject();
    }
    json.EndArray();
}

const char* OutcomeName(TextureOutcome outcome) {
    switch (outcome) {
        case TextureOutcome::Written: return "written";
        case TextureOutcome::BadName: return "bad name";
        case TextureOutcome::Missing: return "missing";
        case TextureOutcome::CantWrite: return "cannot write";
        // Pending leaves the switch for the text below. With no default case, compilers can warn
        // when a new outcome is not handled here.
        case TextureOutcome::Pending: break;
    }
    return "not copied";
}

void WriteTextures(Json& json, const RunRecord& run) {
    json.Key("textures");
    json.StartObject();
    Field(json, "requested", run.texturesRequested);
    Field(json, "folder", run.texturesFolder);
    json.Key("pictures");
    json.StartArray();
    for (const TexturePicture& picture : run.textures) {
        json.StartObject();
        Field(json, "name", picture.name);
        TextList(json, "materials", picture.materials);
        Field(json, "found", TextureFindName(picture.location.how));
        // A location without a path gives an empty string, so the key keeps its type; "path" below
        // does the same for a picture that was not written.
        Field(json, "source", picture.location.path.empty() ? std::string() : os::Utf8FromPath(picture.location.path));
        Field(json, "outcome", OutcomeName(picture.outcome));
        Field(json, "path", picture.written.empty() ? std::string() : os::Utf8FromPath(picture.written));
        Field(json, "bytes", picture.bytes);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// What the run did not write: objects with Add cleared, what the load left out, pictures
// skipped.
void WriteLeftOut(Json& json, const SceneStore& store, const RunRecord& run) {
    json.Key("leftOut");
    json.StartArray();
    // Gives the three kinds of entry the same shape, so a reader can walk the list without looking
    // at "kind" first.
    const auto entry = [&](const char* kind, std::string_view name, std::string_view reason) {
        json.StartObject();
        Field(json, "kind", kind);
        Field(json, "name", name);
        Field(json, "reason", reason);
        json.EndObject();
    };
    for (int i = 0; i < LiveObjectCount(store); ++i) {
        if (store.Rows[i].Add == 0) entry("object", TextView(store.Objects[i].Name), "Add is cleared");
    }
    // Only a successful load counts here, since its detail tells what was skipped; a failed load's
    // detail is already under "failure" in "input".
    if (run.load.ok && !run.load.detail.empty()) entry("load", run.input, run.load.detail);
    for (const TexturePicture& picture : run.textures) {
        // An empty problem text means there is nothing to report for this picture.
        const std::string problem = TextureProblemText(picture);
        if (!problem.empty()) entry("texture", picture.name, problem);
    }
    json.EndArray();
}

}  // namespace

RunOutcome RunOutcome::Of(const IoResult& result) {
    // Aggregate initialisation: the values follow the declaration order of RunOutcome's fields, so
    // reordering those fields means reordering this list. The two strings sit side by side, and
    // the compiler would not notice them swapped.
    return {result.Ok(), result.Message(), result.Detail(), result.SystemError()};
}

std::string RenderRunReport(const SceneStore& store, const RunRecord& run) {
    // The writer keeps a reference to the buffer, so the buffer is declared first and outlives it.
    rapidjson::StringBuffer buffer;
    Json json(buffer);
    json.StartObject();
    Field(json, "version", RUN_REPORT_VERSION);
    Field(json, "tool", run.tool);
    Field(json, "exitStatus", run.exitStatus);
    WriteInput(json, store, run);
    WriteObjectsAndMaterials(json, store);
    WriteSaves(json, run);
    WriteTextures(json, run);
    TextList(json, "warnings", run.warnings);
    WriteLeftOut(json, store, run);
    json.EndObject();
    // The size is passed so that the copy does not depend on a terminator; the newline ends the
    // file's last line.
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

IoResult WriteRunReport(const SceneStore& store, const RunRecord& run, std::string_view path) {
    // The whole text is rendered in memory before the output is touched, so the write gets it in
    // one piece and the input's size and format are read before that.
    const std::string text = RenderRunReport(store, run);
    int error = 0;
    if (os::WriteWholeFile(std::string(path), text.data(), text.size(), os::Durability::Fast, &error)) {
        return IoResult::Success();
    }
    return IoResult::Failure(IoError::CantWrite, error);
}

std::string SceneFileFormat(std::string_view path) {
    std::array<std::uint8_t, 64> head{};
    os::InputFile file;
    std::size_t read = 0;
    if (file.Open(std::string(path).c_str())) read = file.ReadAt(head.data(), head.size(), 0);
    // Covers only the bytes actually read, so the zero fill of `head` is not taken for file
    // content. If the file cannot be opened the span is empty, and detection has just the path to
    // go by.
    const std::span<const std::uint8_t> bytes(head.data(), read);
    switch (DetectSceneFormat(bytes, path)) {
        case SceneFormat::Studio3ds: return "3ds";
        case SceneFormat::Obj: return "obj";
        case SceneFormat::Gltf:
            // Both glTF forms are detected as one format; the binary container is told apart by
            // its first four bytes, "glTF", while anything else, including a file shorter than
            // that, is reported as "gltf".
            return read >= 4 && std::string_view(reinterpret_cast<const char*>(head.data()), 4) == "glTF" ? "glb"
                                                                                                          : "gltf";
        case SceneFormat::Unknown: break;
    }
    return "unknown";
}

}  // namespace trivert
