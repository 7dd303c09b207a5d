#include "importobj/ObjStatements.h"

#include <algorithm>

namespace trivert {

namespace {

// The kinds of line an OBJ text tells apart.
enum class LineKind { Parsed, Other, Material, Junk };

// Statements the parser reads.
constexpr std::string_view PARSED[] = {"v", "vt", "vn", "f", "g", "o", "usemtl", "mtllib"};
// The other statements of an OBJ file: known, not read.
constexpr std::string_view OTHER[] = {
    "vp",   "fo",   "l",     "p",     "s",        "mg",       "maplib", "usemap", "cstype",     "deg",       "bmat",
    "step", "curv", "curv2", "surf",  "parm",     "trim",     "hole",   "scrv",   "sp",         "end",       "con",
    "call", "csh",  "lod",   "bevel", "c_interp", "d_interp", "ctech",  "stech",  "shadow_obj", "trace_obj", "t"};
// Statements of a material, as an OBJ file may hold them after a "newmtl" of its own.
constexpr std::string_view MATERIAL_KEYWORDS[] = {
    "Ka",   "Kd",   "Ks",    "Ke",   "Kt",   "Tf", "Ns", "Ni", "d",  "Tr",  "illum", "sharpness",
    "bump", "disp", "decal", "refl", "norm", "Pr", "Pm", "Ps", "Pc", "Pcr", "aniso", "anisor"};

template <std::size_t N>
bool Among(std::string_view word, const std::string_view (&words)[N]) {
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

LineKind KindOf(std::string_view word, bool inMaterial) {
    if (Among(word, PARSED)) return LineKind::Parsed;
    if (Among(word, OTHER)) return LineKind::Other;
    if (word == "newmtl") return LineKind::Material;
    if (inMaterial && (Among(word, MATERIAL_KEYWORDS) || word.starts_with("map_"))) return LineKind::Material;
    return LineKind::Junk;
}

// The keyword of a statement the parser reads, by its place in PARSED.
ObjKeyword KeywordOf(std::string_view word) {
    const auto at = std::find(std::begin(PARSED), std::end(PARSED), word) - std::begin(PARSED);
    return static_cast<ObjKeyword>(at);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The words after the keyword ("p 1 2 3" has three).
std::size_t WordsAfterKeyword(std::string_view line) {
    std::size_t words = 0;
    for (std::size_t c = 1; c < line.size(); ++c) words += !IsBlank(line[c]) && IsBlank(line[c - 1]);
    return words;
}

void Count(std::string_view word, std::string_view line, StatementCounts& counts) {
    counts.positions += word == "v";
    counts.texcoords += word == "vt";
    counts.faces += word == "f";
    if (word == "p") counts.points += WordsAfterKeyword(line);
    if (word == "l") {
        const std::size_t words = WordsAfterKeyword(line);
        counts.segments += words > 1 ? words - 1 : 0;
    }
}

// What follows the keyword `word` of the line and the blanks after it.
std::string_view RestAfter(std::string_view word, std::string_view line) {
    std::size_t start = word.size();
    while (start < line.size() && IsBlank(line[start])) ++start;
    return line.substr(start);
}

void NoteSkipped(std::string_view line, std::size_t number, SkippedLines& skipped) {
    if (skipped.count++ == 0) {
        skipped.firstLine = number;
        skipped.firstText.assign(line);
    }
}

// The v, vt, vn and f statements that make up nearly all of a large file, told apart at once.
bool TakeGeometry(std::string_view word, std::string_view line, ObjTextFacts& out, ObjStatement& statement) {
    const bool vertex =
        word[0] == 'v' && (word.size() == 1 || (word.size() == 2 && (word[1] == 't' || word[1] == 'n')));
    if (!(vertex || (word.size() == 1 && word[0] == 'f')) || line.size() == word.size()) return false;
    ++out.statements;
    const bool texcoord = word.size() == 2 && word[1] == 't';
    out.counts.positions += word.size() == 1 && word[0] == 'v';
    out.counts.texcoords += texcoord;
    out.counts.faces += word[0] == 'f';
    statement.keyword = word[0] == 'f'     ? ObjKeyword::F
                        : word.size() == 1 ? ObjKeyword::V
                                           : (texcoord ? ObjKeyword::Vt : ObjKeyword::Vn);
    statement.rest = RestAfter(word, line);
    return true;
}

// Sorts one line: counts it, keeps a material statement, notes one that is none; true when
// it is a statement the parser reads, then held by `statement`. A keyword alone is one only
// when a blank followed it ("g " starts a group of no name).
bool Take(std::string_view line, std::size_t number, bool spaced, ObjTextFacts& out, bool& inMaterial,
          ObjStatement& statement) {
    const std::string_view word = LineKeyword(line);
    if (TakeGeometry(word, line, out, statement)) return true;
    switch (KindOf(word, inMaterial)) {
        case LineKind::Parsed:
            ++out.statements;
            Count(word, line, out.counts);
            if (line.size() == word.size() && !spaced) return false;
            statement.keyword = KeywordOf(word);
            statement.rest = RestAfter(word, line);
            return true;
        case LineKind::Other:
            ++out.statements;
            Count(word, line, out.counts);
            return false;
        case LineKind::Material:
            inMaterial = true;
            AppendStatement(word, line, out.inlineMaterials);
            return false;
        case LineKind::Junk: NoteSkipped(line, number, out.skipped); return false;
    }
    return false;
}

}  // namespace

ObjStatements::ObjStatements(std::span<const std::uint8_t> bytes)
    : text_(DecodedObjText(bytes, converted_, utf16_)), lines_(text_) {}

bool ObjStatements::Next(ObjStatement& statement) {
    std::string_view line;
    std::size_t number = 0;
    bool spaced = false;
    while (lines_.Next(line, number, spaced)) {
        if (!Take(line, number, spaced, facts_, inMaterial_, statement)) continue;
        if (lines_.ZeroSeen()) statement.rest = statement.rest.substr(0, statement.rest.find('\0'));
        return true;
    }
    return false;
}

}  // namespace trivert
