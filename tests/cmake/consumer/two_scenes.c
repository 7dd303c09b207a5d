/* Two scenes in one program and in one C file: each include file's names carry the prefix
   its conversion gave, so neither clashes with the other. Prints each one's mesh count. */
#include <stdio.h>

#define TRUE 1
#define FALSE 0
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-braces"
#endif
#include "first.h"
#include "second.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

int main(void) {
    first_CreateMeshesArray();
    second_CreateMeshesArray();
    printf("%d and %d meshes\n", FIRST_NUM_MESHES, SECOND_NUM_MESHES);
    return first_Mesh != (void*)second_Mesh ? 0 : 1;
}
