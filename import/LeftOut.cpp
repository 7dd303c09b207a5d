/*
 * Writes the notes on left-out geometry and later picks them out again by their wording.
 * NoteDropped turns counts into text with the noun table, and IsGeometryCount matches text against
 * the same table, so NoTrianglesText can find those counts among a reader's other notes.
 * LeftOutText joins all notes without looking at their kind.
 */
#include "import/LeftOut.h"

#include <cctype>
#include <iterator>
#include <string_view>

namespace trivert {

namespace {

// The nouns of the dropped geometry's counts, one and many, in the order of DroppedGeometry.
struct Nouns {
    const char* one;
    const char* many;
};
// Entry k belongs to entry k of `counts` in NoteDropped, so both must change together.
constexpr Nouns GEOMETRY_NOUNS[] = {
    {"point", "points"},
    {"line segment", "line segments"},
    {"face whose corners name no vertex", "faces whose corners name no vertex"},
};

// Whether `note` is a count NoteDropped made: digits, a space, one of its nouns.
bool IsGeometryCount(std::string_view note) {
    std::size_t digits = 0;
    while (digits < note.size() && std::isdigit(static_cast<unsigned char>(note[digits])) != 0) ++digits;
    // Turns away notes with no leading digits, with digits alone, or with something other than a
    // space after them.
    if (digits == 0 || digits >= note.size() || note[digits] != ' ') return false;
    // For "12 line segments" two digits are counted and the noun is "line segments". A note such
    // as "3 objects beyond ..." also gets here, but its noun is not in the table.
    const std::string_view noun = note.substr(digits + 1);
    for (const Nouns& known : GEOMETRY_NOUNS) {
        if (noun == known.one || noun == known.many) return true;
    }
    return false;
}

}  // namespace

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void NoteDropped(const DroppedGeometry& dropped, std::vector<std::string>& notes) {
    const std::size_t counts[] = {dropped.points, dropped.segments, dropped.badFaces};
    for (std::size_t k = 0; k < std::size(counts); ++k) {
        if (counts[k] > 0) notes.push_back(Counted(counts[k], GEOMETRY_NOUNS[k].one, GEOMETRY_NOUNS[k].many));
    }
}

std::string NoTrianglesText(const std::vector<std::string>& notes) {
    std::string text;
    for (const std::string& note : notes) {
        // Each count brings its own trailing comma, as the closing words always follow: "120
        // points, no triangles".
        if (IsGeometryCount(note)) text += note + ", ";
    }
    return text + "no triangles";
}

std::string LeftOutText(const std::vector<std::string>& notes) {
    if (notes.empty()) return {};
    std::string text = "left out ";
    for (std::size_t k = 0; k < notes.size(); ++k) text += (k ? "; " : "") + notes[k];
    return text;
}

}  // namespace trivert
