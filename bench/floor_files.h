/* What the floor of a job reads: the input file whole, and the files a model file names. */
#pragma once

#include <stddef.h>

/* The whole file, read with pread into one allocation of *size bytes, or NULL when it cannot
 * be read. The caller keeps it to the end, as a converter keeps what it read. */
char* ReadWhole(const char* path, size_t* size);

/* Reads the files that the model file `path` (its bytes given) names, each whole, beside it:
 * for glTF (.gltf text, the JSON chunk of a .glb) every "uri" that is not a data: URI (the
 * buffers and images), for Wavefront OBJ (.obj) every mtllib file. The names are found by a
 * plain search for the key, %XX escapes undone; nothing else is decoded. A named file that
 * cannot be read is passed over. Other files name nothing. */
void ReadSideFiles(const char* path, const char* bytes, size_t size);
