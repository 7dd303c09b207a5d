// OBJ text line by line as the reader's own checks see it, beside tinyobjloader's parse of
// the same text: the format check and the statement count ahead of the parse read their
// lines here, so that what they find agrees with what the library reads. A line ends at
// '\n'; the blanks (space, tab, '\r') at its start are passed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace trivert {

inline bool IsObjBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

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

StatementCounts CountStatements(std::span<const std::uint8_t> bytes);

}  // namespace trivert
