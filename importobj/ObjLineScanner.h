// OBJ text line by line as the reader's own checks see it, and the one pass that makes the
// text tinyobjloader parses out of a file as artists write it: UTF-16 turned to UTF-8, a
// byte-order mark passed over, LF, CRLF and CR line ends, a trailing '\' joining the next
// line (inside comments too), '#' starting a comment anywhere on a line, blanks around a
// line dropped, material statements written in the OBJ file itself set apart, and lines
// that are no statement at all skipped and counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trivert {

inline bool IsObjBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Lines as they stand in the file: a line ends at '\n'; the blanks (space, tab, '\r') at its
// start are passed over. The format check by content reads its lines here.
class ObjLineScanner {
public:
    explicit ObjLineScanner(std::string_view text) : rest_(text) {}
    explicit ObjLineScanner(std::span<const std::uint8_t> bytes)
        : rest_(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {}

    // The next line without its leading blanks and its '\n' (it may be empty, and it keeps
    // the blanks at its end); false after the last one.
    bool Next(std::string_view& line) {
        if (rest_.empty()) return false;
        const std::size_t end = rest_.find('\n');
        line = rest_.substr(0, end);
        rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
        std::size_t start = 0;
        while (start < line.size() && IsObjBlank(line[start])) ++start;
        line.remove_prefix(start);
        return true;
    }

private:
    std::string_view rest_;
};

// The first word of a line as the scanner gives it: up to its first blank.
inline std::string_view FirstWord(std::string_view line) {
    const std::size_t end = line.find_first_of(" \t\r");
    return line.substr(0, end);
}

// The statements of the text counted ahead of the parse: how much room the lists need, and
// the points and line segments, which the parser passes over.
struct StatementCounts {
    std::size_t positions = 0;
    std::size_t texcoords = 0;
    std::size_t faces = 0;
    std::size_t points = 0;
    std::size_t segments = 0;
};

// Lines that are no OBJ or material statement: how many, and the first one.
struct SkippedLines {
    std::size_t count = 0;
    std::size_t firstLine = 0;  // 1-based, where it starts in the file
    std::string firstText;      // as the file has it, without its comment
};

// An OBJ file made ready for tinyobjloader.
struct PreparedObj {
    // One statement a line, each ended by '\n', only the statements tinyobjloader reads (v,
    // vt, vn, f, g, o, usemtl, mtllib), without comments or the blanks around them. An
    // mtllib line names one file, the whole rest of the line, its spaces and backslashes
    // escaped ("mtllib a\ b.mtl") so that tinyobjloader hands it on as one name.
    std::string text;
    // The material statements (newmtl, Kd, map_Kd, ...) written in the OBJ file itself, as
    // a .mtl file would hold them.
    std::string inlineMaterials;
    StatementCounts counts;
    SkippedLines skipped;
    std::size_t statements = 0;  // the OBJ statements met, whether tinyobjloader reads them or not
    bool utf16 = false;          // the file was UTF-16 text (with its byte-order mark)
};

// Makes the text tinyobjloader reads out of the file's bytes, in one pass.
PreparedObj PrepareObjText(std::span<const std::uint8_t> bytes);

// A .mtl file made ready for tinyobjloader the same way: every line that is not empty once
// its comment and the blanks around it are gone, joined as a trailing '\' asks.
std::string PrepareMtlText(std::span<const std::uint8_t> bytes);

// The names an mtllib line lists, split as tinyobjloader splits them: at spaces, a '\'
// taking the character after it as it is.
void SplitMtllibNames(std::string_view rest, std::vector<std::string>& names);

}  // namespace trivert
