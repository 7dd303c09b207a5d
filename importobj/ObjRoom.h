// Room for what the parser reads, made before it reads: a list that grows as it goes copies
// itself, and touches twice the memory, each time it runs out.
#pragma once

#include <string_view>

#include "importobj/ObjText.h"

namespace trivert {

// Reserves room in the lists of `out` for the positions, texture coordinates, polygons and
// corners of the OBJ text: counted in a small text, estimated in a large one from lines
// sampled across it (with a margin: room reserved and not used costs no memory the program
// touches).
void ReserveObjText(std::string_view text, ObjText& out);

}  // namespace trivert
