// The notes a load makes of what it left out ("left out 12 line segments; 1 point"), which
// the readers and the store step write alike.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace trivert {

// "1 point", "3 points": a count for a note.
std::string Counted(std::size_t count, const char* one, const char* many);

// Geometry a reader met that the store cannot hold, counted over the whole file.
struct DroppedGeometry {
    std::size_t points = 0;
    std::size_t segments = 0;
    std::size_t badFaces = 0;  // faces with a corner that names no vertex
};

// Appends a note for each count that is not zero, in the order of the fields.
void NoteDropped(const DroppedGeometry& dropped, std::vector<std::string>& notes);

// What a file that yields no triangle held, from the reader's notes: its counts of dropped
// geometry ("120 points", "12 line segments"), then "no triangles"; the other notes are left
// aside. "no triangles" alone when there are no such counts.
std::string NoTrianglesText(const std::vector<std::string>& notes);

// The notes as one text, "left out " and the notes apart by "; "; empty for none.
std::string LeftOutText(const std::vector<std::string>& notes);

}  // namespace trivert
