#include "import/LeftOut.h"

namespace trivert {

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void NoteDropped(const DroppedGeometry& dropped, std::vector<std::string>& notes) {
    if (dropped.points > 0) notes.push_back(Counted(dropped.points, "point", "points"));
    if (dropped.segments > 0) notes.push_back(Counted(dropped.segments, "line segment", "line segments"));
    if (dropped.badFaces > 0)
        notes.push_back(
            Counted(dropped.badFaces, "face whose corners name no vertex", "faces whose corners name no vertex"));
}

std::string LeftOutText(const std::vector<std::string>& notes) {
    if (notes.empty()) return {};
    std::string text = "left out ";
    for (std::size_t k = 0; k < notes.size(); ++k) text += (k ? "; " : "") + notes[k];
    return text;
}

}  // namespace trivert
