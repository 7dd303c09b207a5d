#include "importobj/ObjLineScanner.h"

namespace trivert {

namespace {

// The words after a statement's keyword of one letter ("p 1 2 3" has three).
std::size_t WordsAfterKeyword(std::string_view line) {
    std::size_t words = 0;
    for (std::size_t c = 2; c < line.size(); ++c) words += !IsObjBlank(line[c]) && IsObjBlank(line[c - 1]);
    return words;
}

}  // namespace

StatementCounts CountStatements(std::span<const std::uint8_t> bytes) {
    StatementCounts counts;
    ObjLineScanner scanner(bytes);
    std::string_view line;
    while (scanner.Next(line)) {
        if (line.size() <= 2) continue;
        counts.positions += line[0] == 'v' && IsObjBlank(line[1]);
        counts.texcoords += line[0] == 'v' && line[1] == 't' && IsObjBlank(line[2]);
        counts.faces += line[0] == 'f' && IsObjBlank(line[1]);
        if ((line[0] == 'p' || line[0] == 'l') && IsObjBlank(line[1])) {
            const std::size_t words = WordsAfterKeyword(line);
            if (line[0] == 'p') counts.points += words;
            else counts.segments += words > 1 ? words - 1 : 0;
        }
    }
    return counts;
}

}  // namespace trivert
