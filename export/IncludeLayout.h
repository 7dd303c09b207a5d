// The layout of the C include file: the opening comment with the index constants and the
// group centre, the materials, each exported object's block of arrays, and the closing
// Mesh structure with CreateMeshesArray(). Pieces of it can be written on their own, so
// that several threads can format one file (ParallelInclude.cpp).
#pragma once

#include "export/IdentifierNames.h"
#include "export/ObjectGate.h"
#include "export/Sinks.h"
#include "export/TextWriter.h"
#include "scene/SceneStore.h"
#include "scene/WorkProgress.h"

namespace trivert {

// An object's arrays in the order of the file.
enum ObjectArray { VERTEX_ARRAY, NORMALS_ARRAY, UV_ARRAY, FACES_ARRAY, OBJECT_ARRAYS };

// Entries of one array of an object: its usable vertices or faces, no UV entries when the
// row's UVMap is off.
int ArrayEntryTotal(const MeshObject& o, const ObjectRow& row, int array);

// The opening comment, an index constant for each exported object, their number, the
// group centre and the materials.
void RenderIncludeOpening(TextWriter& w, const SceneStore& store, const IncludeNames& names);

// Entries [from, to) of one array of object `i`, with the text before the array when `from`
// is 0 (for the first array also the object's heading) and after it when `to` ends it.
// `from` is a multiple of four, so that the lines break where they do when the array is
// written whole. The identifiers carry the name picked for the object, the heading shows
// the stored one.
void RenderArrayPart(TextWriter& w, const SceneStore& store, const IncludeNames& names, int i, int array, int from,
                     int to);

// The Mesh table and CreateMeshesArray, which points it at the exported objects' arrays.
void RenderIncludeClosing(TextWriter& w, const SceneStore& store, const IncludeNames& names);

// The whole file, in order, on this thread; `progress`, when given, counts each object
// written; `gate`, when given, is awaited before each exported object is read.
void RenderInclude(const SceneStore& store, BufferedSink& out, WorkProgress* progress = nullptr,
                   ObjectGate* gate = nullptr);

}  // namespace trivert
