#include "importobj/ObjReader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "import/LeftOut.h"
#include "importobj/MtlReader.h"
#include "importobj/ObjMeshes.h"
#include "importobj/ObjParser.h"
#include "importobj/ObjRoom.h"
#include "importobj/ObjStatements.h"
#include "importobj/ObjText.h"

namespace trivert {

namespace {

// How much of the file's beginning is looked at for bytes no text holds.
constexpr std::size_t BINARY_CHECK_BYTES = 65536;
// Most bytes of a skipped line quoted in the note.
constexpr std::size_t QUOTED_BYTES = 40;

// What the store cannot hold, and missing material files.
void NoteLeftOut(const StatementCounts& counts, std::size_t badFaces, const SideMaterialReader& mtl,
                 ImportedScene& scene) {
    NoteDropped({counts.points, counts.segments, badFaces}, scene.leftOut);
    for (const std::string& name : mtl.missing)
        scene.leftOut.push_back("the materials of " + name + ", which was not found");
}

// The line as quoted in a note: control characters as '?'; a longer line cut at its last
// blank within QUOTED_BYTES (else after them, not inside a UTF-8 character), "..." for the rest.
std::string Quoted(std::string_view line) {
    std::size_t cut = line.size();
    if (cut > QUOTED_BYTES) {
        const std::size_t blank = line.find_last_of(" \t", QUOTED_BYTES);
        cut = blank != std::string_view::npos && blank >= QUOTED_BYTES / 2 ? blank : QUOTED_BYTES;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        while (cut > 0 && (line[cut - 1] == ' ' || line[cut - 1] == '\t')) --cut;
    }
    std::string quoted(line.substr(0, cut));
    for (char& c : quoted) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return "\"" + quoted + (cut < line.size() ? "...\"" : "\"");
}

// "skipped 1 line it could not read: line 13 "$ Contributed...""
std::string SkippedNote(const SkippedLines& skipped) {
    const std::string where = "line " + std::to_string(skipped.firstLine) + " " + Quoted(skipped.firstText);
    if (skipped.count == 1) return "skipped 1 line it could not read: " + where;
    return "skipped " + std::to_string(skipped.count) + " lines it could not read, the first: " + where;
}

// Binary data rather than text: a zero byte near the start (UTF-16 text was converted).
std::string BinaryReason(std::span<const std::uint8_t> bytes) {
    const std::size_t head = std::min(bytes.size(), BINARY_CHECK_BYTES);
    if (head == 0) return {};  // an empty span may have no data pointer at all
    const void* zero = std::memchr(bytes.data(), 0, head);
    if (zero == nullptr) return {};
    const auto at = static_cast<const std::uint8_t*>(zero) - bytes.data();
    return "not Wavefront OBJ text: a zero byte at byte " + std::to_string(at) +
           " (binary data, or UTF-16 text without a byte-order mark)";
}

// Parses the file into `text`. A file that writes materials itself is parsed again with those
// read first, as if a .mtl file were named on its first line: they are rare, and so the
// others are read in one pass.
ObjTextFacts Parse(std::span<const std::uint8_t> bytes, ObjStatements& statements, SideMaterialReader& mtl,
                   ObjText& text) {
    ReserveObjText(statements.Text(), text);
    ParseObjStatements(statements, mtl, text);
    if (statements.Facts().inlineMaterials.empty()) return statements.Facts();
    mtl.inlineMaterials = statements.Facts().inlineMaterials;
    mtl.missing.clear();
    text = ObjText();
    ObjStatements again(bytes);
    ParseObjStatements(again, mtl, text);
    return again.Facts();
}

}  // namespace

bool ReadObjScene(std::span<const std::uint8_t> bytes, const SideFileReader& sideFiles, std::string_view stem,
                  ImportedScene& scene, std::string& error) {
    try {
        ObjStatements statements(bytes);
        if (!statements.Utf16()) error = BinaryReason(bytes);
        if (!error.empty()) return false;
        ObjText text;
        SideMaterialReader mtl(sideFiles);
        const ObjTextFacts facts = Parse(bytes, statements, mtl, text);
        if (facts.statements == 0) {
            error = "not Wavefront OBJ text: none of its lines is an OBJ statement";
            return false;
        }
        for (const tinyobj::material_t& m : text.materials) scene.materials.push_back(ConvertMaterial(m));
        const std::size_t badFaces = BuildMeshes(text, stem, scene);
        NoteLeftOut(facts.counts, badFaces, mtl, scene);
        if (facts.skipped.count > 0) scene.notes.push_back(SkippedNote(facts.skipped));
    } catch (const std::bad_alloc&) {
        error = "not enough memory to read the file";
        return false;
    } catch (const std::exception& e) {
        error = std::string("tinyobjloader: ") + e.what();
        return false;
    }
    return true;
}

}  // namespace trivert
