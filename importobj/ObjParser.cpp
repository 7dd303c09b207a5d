#include "importobj/ObjParser.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "importobj/ObjNumbers.h"

namespace trivert {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && IsBlank(*p)) ++p;
    return p;
}

// Up to the next '/' or blank.
const char* SkipIndex(const char* p, const char* end) {
    while (p < end && *p != '/' && !IsBlank(*p)) ++p;
    return p;
}

// An OBJ index (1-based, negative counting back from the last one, 0 for none) as a 0-based
// one, -1 for none.
int ZeroBased(int index, std::size_t count) {
    if (index > 0) return index - 1;
    if (index < 0 && static_cast<std::size_t>(-static_cast<long long>(index)) <= count)
        return static_cast<int>(count) + index;
    return -1;
}

// The first `n` numbers of the statement, each 0 when missing.
template <std::size_t N>
void ParseReals(std::string_view rest, PageVector<float>& out) {
    const char* p = rest.data();
    const char* end = p + rest.size();
    for (std::size_t k = 0; k < N; ++k) {
        p = SkipBlanks(p, end);
        out.push_back(ParseObjReal(p, end, 0.0f));
    }
}

// One corner ("v", "v/vt", "v//vn", "v/vt/vn"): its position and texture coordinate indices
// as the file writes them (0 for none); the normal is passed over.
ObjText::Corner RawCorner(const char*& p, const char* end) {
    ObjText::Corner corner{ParseObjIndex(p, end), 0};
    p = SkipIndex(p, end);
    if (p == end || *p != '/') return corner;
    ++p;
    if (p < end && *p == '/') {
        p = SkipIndex(p + 1, end);
        return corner;
    }
    corner.vt = ParseObjIndex(p, end);
    p = SkipIndex(p, end);
    if (p < end && *p == '/') p = SkipIndex(p + 1, end);
    return corner;
}

void ParseFace(std::string_view rest, ObjText& text) {
    const char* p = rest.data();
    const char* end = p + rest.size();
    const std::size_t first = text.corners.size();
    const std::size_t positions = text.positions.size() / 3;
    const std::size_t texcoords = text.texcoords.size() / 2;
    while (p < end) {
        const ObjText::Corner corner = RawCorner(p, end);
        text.corners.push_back({ZeroBased(corner.v, positions), ZeroBased(corner.vt, texcoords)});
        p = SkipBlanks(p, end);
    }
    const int count = static_cast<int>(text.corners.size() - first);
    if (count > 0) text.polygons.push_back({first, count, static_cast<int>(text.groups.size()) - 1, text.material});
}

// The names of a g statement, one space between them.
std::string GroupName(std::string_view rest) {
    std::string name;
    const char* p = rest.data();
    const char* end = p + rest.size();
    while ((p = SkipBlanks(p, end)) < end) {
        const char* word = p;
        while (p < end && !IsBlank(*p)) ++p;
        name.append(name.empty() ? "" : " ").append(word, p);
    }
    return name;
}

// The materials read so far, by name, and the material files read.
class Materials {
public:
    Materials(SideMaterialReader& reader, ObjText& text) : reader_(reader), text_(text) {}

    // Reads the file unless it was read before.
    void Read(const std::string& name) {
        if (read_.count(name) > 0) return;
        std::string warnings;
        std::string errors;
        if (reader_(name, &text_.materials, &ids_, &warnings, &errors)) read_.insert(name);
    }
    int Find(const std::string& name) const {
        const auto it = ids_.find(name);
        return it == ids_.end() ? -1 : it->second;
    }

private:
    SideMaterialReader& reader_;
    ObjText& text_;
    std::map<std::string, int> ids_;
    std::set<std::string> read_;
};

void ParseStatement(const ObjStatement& statement, Materials& materials, ObjText& text) {
    switch (statement.keyword) {
        case ObjKeyword::V: ParseReals<3>(statement.rest, text.positions); return;
        case ObjKeyword::Vt: ParseReals<2>(statement.rest, text.texcoords); return;
        case ObjKeyword::Vn: return;
        case ObjKeyword::F: ParseFace(statement.rest, text); return;
        case ObjKeyword::G: text.groups.push_back(GroupName(statement.rest)); return;
        case ObjKeyword::O: text.groups.emplace_back(statement.rest); return;
        case ObjKeyword::Usemtl: text.material = materials.Find(std::string(statement.rest)); return;
        case ObjKeyword::Mtllib: materials.Read(std::string(statement.rest)); return;
    }
}

}  // namespace

void ParseObjStatements(ObjStatements& statements, SideMaterialReader& mtl, ObjText& text) {
    Materials materials(mtl, text);
    if (!mtl.inlineMaterials.empty()) materials.Read(INLINE_MATERIALS);
    ObjStatement statement;
    while (statements.Next(statement)) ParseStatement(statement, materials, text);
}

}  // namespace trivert
