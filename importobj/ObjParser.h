// The parse of an OBJ file's statements into ObjText, in one pass over the text in memory.
#pragma once

#include "importobj/MtlReader.h"
#include "importobj/ObjStatements.h"
#include "importobj/ObjText.h"

namespace trivert {

// Reads the statements into `text`: v and vt (a missing coordinate is 0), f (corners v,
// v/vt, v//vn or v/vt/vn; a negative index counts back from the last one so far; 0 and
// indices out of range are -1), g (its names joined by one space), o (the whole rest of the
// line), usemtl (a material the .mtl files read so far define, else none) and mtllib (the
// whole rest of the line names one file, read once, through `mtl`). The materials written in
// the OBJ file itself (mtl.inlineMaterials) are read first.
void ParseObjStatements(ObjStatements& statements, SideMaterialReader& mtl, ObjText& text);

}  // namespace trivert
