// OBJ text line by line: as the format check sees it, and as statements out of a file as
// artists write it: UTF-16 turned to UTF-8, a byte-order mark passed over, LF, CRLF and CR
// line ends, a trailing '\' joining the next line (inside comments too), '#' starting a
// comment anywhere on a line, blanks around a line dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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

// The statements of the text counted: how much room the lists need, and the points and line
// segments, which the parser passes over.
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
    // A zero byte was met in the lines read so far.
    bool ZeroSeen() const { return zeroSeen_; }

private:
    // The next line as the file has it, up to its LF, CRLF or CR; `hash` is where its first
    // '#' is, or npos.
    std::string_view NextPhysical(std::size_t& hash);

    const char* next_;
    const char* stop_;
    std::size_t lineNumber_ = 0;
    bool zeroSeen_ = false;
    std::string joined_;
};

// The file's text as UTF-8 without a byte-order mark; `converted` holds it when it had to be
// converted from UTF-16 (`utf16` tells).
std::string_view DecodedObjText(std::span<const std::uint8_t> bytes, std::string& converted, bool& utf16);

// The keyword of a statement line: up to its first space or tab.
std::string_view LineKeyword(std::string_view line);

// Appends the statement line with one space between its keyword `word` and the rest, and a
// '\n': tinyobjloader takes a name (newmtl) as all that follows the keyword's first blank.
void AppendStatement(std::string_view word, std::string_view line, std::string& out);

// A .mtl file made ready for tinyobjloader the same way: every line that is not empty once
// its comment and the blanks around it are gone, joined as a trailing '\' asks.
std::string PrepareMtlText(std::span<const std::uint8_t> bytes);

// The names an mtllib line lists, split as tinyobjloader splits them: at spaces, a '\'
// taking the character after it as it is.
void SplitMtllibNames(std::string_view rest, std::vector<std::string>& names);

}  // namespace trivert
