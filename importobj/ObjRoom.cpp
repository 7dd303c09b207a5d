#include "importobj/ObjRoom.h"

#include <cstddef>

#include "importobj/ObjLineScanner.h"

namespace trivert {

namespace {

// A large text is sampled at this many places, this many bytes at each.
constexpr std::size_t SAMPLES = 32;
constexpr std::size_t SAMPLE_BYTES = 4096;
// Room for this much more than the samples tell, as the lines between them may differ.
constexpr double MARGIN = 1.2;

struct Tally {
    std::size_t positions = 0;
    std::size_t texcoords = 0;
    std::size_t faces = 0;
    std::size_t corners = 0;
};

// The words after a line's keyword.
std::size_t WordsAfterKeyword(std::string_view line) {
    std::size_t words = 0;
    for (std::size_t c = 1; c < line.size(); ++c) words += !IsObjBlank(line[c]) && IsObjBlank(line[c - 1]);
    return words;
}

// Counts the v, vt and f lines of the text, and the corners of the faces.
void Count(std::string_view text, Tally& tally) {
    ObjLineScanner scanner(text);
    std::string_view line;
    while (scanner.Next(line)) {
        if (line.size() < 2) continue;
        tally.positions += line[0] == 'v' && IsObjBlank(line[1]);
        tally.texcoords += line[0] == 'v' && line[1] == 't' && line.size() > 2 && IsObjBlank(line[2]);
        if (line[0] == 'f' && IsObjBlank(line[1])) {
            ++tally.faces;
            tally.corners += WordsAfterKeyword(line);
        }
    }
}

// The whole lines of the sample that starts at `start` (the first one too when the text
// starts there).
std::string_view WholeLines(std::string_view text, std::size_t start) {
    const std::string_view piece = text.substr(start, SAMPLE_BYTES);
    const std::size_t first = start == 0 ? 0 : piece.find('\n');
    const std::size_t last = piece.rfind('\n');
    if (first == std::string_view::npos || last == std::string_view::npos || last < first) return {};
    const std::size_t begin = start == 0 ? 0 : first + 1;
    return piece.substr(begin, last + 1 - begin);
}

}  // namespace

void ReserveObjText(std::string_view text, ObjText& out) {
    Tally tally;
    std::size_t sampled = text.size();
    if (text.size() <= SAMPLES * SAMPLE_BYTES) {
        Count(text, tally);
    } else {
        sampled = 0;
        for (std::size_t k = 0; k < SAMPLES; ++k) {
            const std::string_view lines = WholeLines(text, k * (text.size() / SAMPLES));
            Count(lines, tally);
            sampled += lines.size();
        }
    }
    if (sampled == 0) return;
    const double scale = sampled == text.size() ? 1.0 : MARGIN * static_cast<double>(text.size()) / sampled;
    const auto room = [scale](std::size_t count) { return static_cast<std::size_t>(count * scale); };
    out.positions.reserve(3 * room(tally.positions));
    out.texcoords.reserve(2 * room(tally.texcoords));
    out.polygons.reserve(room(tally.faces));
    out.corners.reserve(room(tally.corners));
}

}  // namespace trivert
