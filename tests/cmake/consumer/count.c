/* Prints how many of the scene's meshes the generated include file exports. MESH_PREFIX and
   MESH_CONSTANT_PREFIX are the prefix of the header's names and of its constants. */
#include <stdio.h>

#define PASTE2(a, b) a##b
#define PASTE(a, b) PASTE2(a, b)
#define NAME(name) PASTE(MESH_PREFIX, name)
#define CONSTANT(name) PASTE(MESH_CONSTANT_PREFIX, name)

#define TRUE 1
#define FALSE 0
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-braces"
#endif
#include "scene.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

int main(void) {
    int i, exported = 0;
    NAME(CreateMeshesArray)();
    for (i = 0; i < CONSTANT(NUM_MESHES); ++i) exported += NAME(Mesh)[i].Vertex != NULL;
    printf("%d of %d meshes exported\n", exported, CONSTANT(NUM_MESHES));
    return 0;
}
