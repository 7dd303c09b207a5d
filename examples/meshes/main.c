/* Prints what the meshes of Mars Global Surveyor hold: once from the C include file that the build
 * generated (compiled into this program), once from the binary chunk file written beside it,
 * and checks that the two agree. Usage: mesh_summary [FILE.zeb] */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "zeb_reader.h"

/* The include file defines its data and surveyor_CreateMeshesArray() itself, so exactly one
 * source file includes it. It uses TRUE and FALSE, and fills its material table without
 * inner braces, which is valid C that -Wall warns about. */
#define TRUE 1
#define FALSE 0
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-braces"
#endif
#include "surveyor.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#ifndef ZEB_FILE
#define ZEB_FILE "surveyor.zeb"
#endif

static void print_header_meshes(void) {
    int i;
    printf("surveyor.h: %d meshes, %d materials\n", SURVEYOR_NUM_MESHES, surveyor_NumMaterials);
    for (i = 0; i < SURVEYOR_NUM_MESHES; ++i) {
        if (surveyor_Mesh[i].Vertex == NULL) {
            printf("  mesh %d: not exported\n", i);
            continue;
        }
        printf("  mesh %d: %5d vertices %5d faces  texture coordinates %-3s  material %s\n", i,
               surveyor_Mesh[i].NumVertex, surveyor_Mesh[i].NumFaces, surveyor_Mesh[i].TexMap ? "yes" : "no",
               surveyor_MatInfo[surveyor_Mesh[i].Material].MatName);
    }
    printf("  the solar panel (MGSSOLARPA = %d) has its centre at %.3f %.3f %.3f\n", SURVEYOR_MGSSOLARPA,
           surveyor_Mesh[SURVEYOR_MGSSOLARPA].Center[0], surveyor_Mesh[SURVEYOR_MGSSOLARPA].Center[1],
           surveyor_Mesh[SURVEYOR_MGSSOLARPA].Center[2]);
}

/* Reads the whole file into memory that the caller frees. */
static unsigned char* load_file(const char* path, size_t* size) {
    FILE* f = fopen(path, "rb");
    unsigned char* bytes = NULL;
    long length;
    if (f == NULL) return NULL;
    if (fseek(f, 0, SEEK_END) == 0 && (length = ftell(f)) >= 0 && fseek(f, 0, SEEK_SET) == 0) {
        bytes = malloc(length > 0 ? (size_t)length : 1);
        if (bytes != NULL && fread(bytes, 1, (size_t)length, f) != (size_t)length) {
            free(bytes);
            bytes = NULL;
        }
        *size = (size_t)length;
    }
    fclose(f);
    return bytes;
}

/* The next exported mesh of the include file from index *next on, or -1. */
static int next_exported(int* next) {
    while (*next < SURVEYOR_NUM_MESHES && surveyor_Mesh[*next].Vertex == NULL) ++*next;
    return *next < SURVEYOR_NUM_MESHES ? (*next)++ : -1;
}

/* Counts, the first vertex and the last face of an object against its mesh in surveyor.h,
 * whose numbers carry six decimals. */
static int agrees(const zeb_object* o, int mesh) {
    const int nf = surveyor_Mesh[mesh].NumFaces;
    float v[3];
    int32_t face[3];
    int k;
    if (o->vertex_count != surveyor_Mesh[mesh].NumVertex || o->face_count != nf) return 0;
    if (zeb_vertex(o, 0, v)) {
        for (k = 0; k < 3; ++k) {
            if (fabs(v[k] - surveyor_Mesh[mesh].Vertex[k]) > 1e-6 + 1e-6 * fabs(v[k])) return 0;
        }
    }
    if (zeb_face(o, nf - 1, face)) {
        for (k = 0; k < 3; ++k) {
            if (face[k] != surveyor_Mesh[mesh].Faces[3 * (nf - 1) + k]) return 0;
        }
    }
    return 1;
}

static int check_zeb(const unsigned char* bytes, size_t size) {
    zeb_reader reader;
    zeb_item item;
    int materials = 0, objects = 0, next = 0, mismatches = 0;
    zeb_status s = zeb_open(&reader, bytes, size);
    while (s == ZEB_OK && (s = zeb_next(&reader, &item)) == ZEB_OK) {
        if (item.kind == ZEB_MATERIAL) {
            ++materials;
            continue;
        }
        {
            const zeb_object* o = &item.object;
            const int mesh = next_exported(&next);
            const int ok = mesh >= 0 && agrees(o, mesh);
            ++objects;
            mismatches += !ok;
            printf("  %-10.*s %5d vertices %5d faces %5d texture coordinates  material %d  %s\n", (int)o->name_length,
                   o->name, (int)o->vertex_count, (int)o->face_count, (int)o->uv_count, (int)o->material,
                   ok ? "matches surveyor.h" : "DIFFERS from surveyor.h");
        }
    }
    if (s != ZEB_END) {
        fprintf(stderr, "mesh_summary: %s at byte %lu\n", zeb_status_text(s), (unsigned long)reader.error_offset);
        return 0;
    }
    printf("surveyor.zeb: %d materials, %d objects, %lu bytes\n", materials, objects, (unsigned long)size);
    return mismatches == 0 && next_exported(&next) < 0;
}

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : ZEB_FILE;
    size_t size = 0;
    unsigned char* bytes;
    int ok;

    surveyor_CreateMeshesArray();
    print_header_meshes();

    bytes = load_file(path, &size);
    if (bytes == NULL) {
        fprintf(stderr, "mesh_summary: cannot read %s\n", path);
        return 1;
    }
    ok = check_zeb(bytes, size);
    free(bytes);
    printf("%s\n", ok ? "the include file and the chunk file agree" : "the include file and the chunk file DIFFER");
    return ok ? 0 : 1;
}
