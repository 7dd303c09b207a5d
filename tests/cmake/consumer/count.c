/* Prints how many of the scene's meshes the generated include file exports. */
#include <stdio.h>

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
    CreateMeshesArray();
    for (i = 0; i < NUM_MESHES; ++i) exported += Mesh[i].Vertex != NULL;
    printf("%d of %d meshes exported\n", exported, NUM_MESHES);
    return 0;
}
