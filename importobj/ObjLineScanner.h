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
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace trivert {

inline bool IsObjBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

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

// Lines of text as statements: a trailing '\' joins the next line, '#' starts a comment,
// the blanks around a line are dropped, and empty lines are passed over.
class StatementLines {
public:
    explicit StatementLines(std::string_view text) : next_(text.data()), stop_(text.data() + text.size()) {}

    // The next statement; `number` is the file's line where it starts (1-based). `spaced`
    // tells that a blank followed its last word in the file (before any comment).
    bool Next(std::string_view& line, std::size_t& number, bool& spaced);

private:
    // The next line as the file has it, up to its LF, CRLF or CR; `hash` is where its first
    // '#' is, or npos.
    std::string_view NextPhysical(std::size_t& hash);

    const char* next_;
    const char* stop_;
    std::size_t lineNumber_ = 0;
    std::string joined_;
};

// What the pass over an OBJ file found.
struct ObjTextFacts {
    StatementCounts counts;
    SkippedLines skipped;
    std::size_t statements = 0;  // the OBJ statements met, whether tinyobjloader reads them or not
    // The material statements (newmtl, Kd, map_Kd, ...) written in the OBJ file itself, as
    // a .mtl file would hold them.
    std::string inlineMaterials;
};

// The text tinyobjloader reads, made from the file's bytes a block at a time while it reads
// (the file is not copied whole): one statement a line, each ended by '\n', only the
// statements tinyobjloader reads (v, vt, vn, f, g, o, usemtl, mtllib), one space between
// keyword and rest. An mtllib line names one file, the whole rest of the line, its spaces
// and backslashes escaped ("mtllib a\ b.mtl") so that tinyobjloader hands it on as one name.
class PreparedObjText : public std::streambuf {
public:
    explicit PreparedObjText(std::span<const std::uint8_t> bytes);

    bool Utf16() const { return utf16_; }
    // A quick look over the file's lines ahead of the parse: the statements tinyobjloader
    // reads, counted for the lists' room (lines ended by CR alone are not told apart here),
    // and the materials written in the file itself (by a pass of their own, only when a line
    // starts with "newmtl").
    StatementCounts LookAhead(std::string& inlineMaterials) const;
    // Text read before the file's own.
    void Prepend(std::string text) { block_ = std::move(text); }
    // What the pass found; whole once the text has been read to its end.
    const ObjTextFacts& Facts() const { return facts_; }

protected:
    int_type underflow() override;

private:
    std::string converted_;  // the file's text when it was UTF-16
    bool utf16_ = false;
    std::string_view text_;
    StatementLines lines_;
    ObjTextFacts facts_;
    bool inMaterial_ = false;
    bool started_ = false;
    std::string block_;
};

// A .mtl file made ready for tinyobjloader the same way: every line that is not empty once
// its comment and the blanks around it are gone, joined as a trailing '\' asks.
std::string PrepareMtlText(std::span<const std::uint8_t> bytes);

// The names an mtllib line lists, split as tinyobjloader splits them: at spaces, a '\'
// taking the character after it as it is.
void SplitMtllibNames(std::string_view rest, std::vector<std::string>& names);

}  // namespace trivert
