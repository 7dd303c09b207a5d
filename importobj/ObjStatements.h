// The statements of an OBJ file one at a time, as the parser reads them, out of a file as
// artists write it (the line handling is StatementLines'): the statements that carry no
// geometry the store holds counted, the material statements written in the OBJ file itself
// set apart, and lines that are no statement at all skipped and counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "importobj/ObjLineScanner.h"

namespace trivert {

// What the pass over an OBJ file found.
struct ObjTextFacts {
    StatementCounts counts;
    SkippedLines skipped;
    std::size_t statements = 0;  // the OBJ statements met, whether the parser reads them or not
    // The material statements (newmtl, Kd, map_Kd, ...) written in the OBJ file itself, as
    // a .mtl file would hold them.
    std::string inlineMaterials;
};

// The statements the parser reads.
enum class ObjKeyword : std::uint8_t { V, Vt, Vn, F, G, O, Usemtl, Mtllib };

struct ObjStatement {
    ObjKeyword keyword = ObjKeyword::V;
    // What follows the keyword and the blanks after it, up to a zero byte if the line holds
    // one: the line ends there for the parser.
    std::string_view rest;
};

class ObjStatements {
public:
    explicit ObjStatements(std::span<const std::uint8_t> bytes);

    bool Utf16() const { return utf16_; }
    // The text as UTF-8.
    std::string_view Text() const { return text_; }
    // The next statement the parser reads; false after the last one. A keyword alone on its
    // line is one (with nothing after it) only when a blank followed it in the file.
    bool Next(ObjStatement& statement);
    // What the pass found; whole once Next has returned false.
    const ObjTextFacts& Facts() const { return facts_; }

private:
    std::string converted_;  // the file's text when it was UTF-16
    bool utf16_ = false;
    std::string_view text_;
    StatementLines lines_;
    ObjTextFacts facts_;
    bool inMaterial_ = false;
};

}  // namespace trivert
