/* zeb_reader: reads a binary chunk file (.zeb, magic "ZEBB") written by TRIVERT.
 *
 * Portable C99. The caller loads the file into a buffer of its own; the reader checks every
 * length against that buffer, allocates nothing and hands out pointers into it. Numbers in
 * the file are little-endian whatever the machine is; the accessors below decode them.
 *
 *   zeb_reader r;
 *   zeb_item item;
 *   zeb_status s = zeb_open(&r, bytes, size);
 *   while (s == ZEB_OK && (s = zeb_next(&r, &item)) == ZEB_OK) { ... }
 *   if (s != ZEB_END) fprintf(stderr, "%s at byte %lu\n", zeb_status_text(s), (unsigned long)r.error_offset);
 */
#ifndef ZEB_READER_H
#define ZEB_READER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    ZEB_OK = 0,      /* an item was read */
    ZEB_END,         /* the end chunk was read and nothing follows it */
    ZEB_BAD_MAGIC,   /* the data does not begin with "ZEBB" */
    ZEB_BAD_VERSION, /* the version chunk is missing or is not "01000" */
    ZEB_TRUNCATED,   /* the data ends inside a chunk, or before the end chunk */
    ZEB_BAD_LENGTH,  /* a chunk's length disagrees with the counts it carries */
    ZEB_UNEXPECTED,  /* a chunk stands where another one must */
    ZEB_TRAILING     /* bytes follow the end chunk */
} zeb_status;

typedef struct {
    const unsigned char* data;
    size_t size;
    size_t pos;          /* offset of the next chunk */
    int objects_started; /* materials come before all objects */
    zeb_status failure;  /* ZEB_OK, or the error that stopped the reader: it sticks */
    int finished;
    size_t error_offset; /* offset of the chunk that caused the error */
} zeb_reader;

typedef struct {
    int32_t id;
    const unsigned char* payload; /* inside the caller's buffer */
    size_t payload_size;          /* the chunk's length less its 8-byte header */
    size_t offset;                /* of the chunk header */
} zeb_chunk;

typedef enum { ZEB_MATERIAL = 11, ZEB_OBJECT = 3 } zeb_kind;

typedef struct {
    const char* file; /* the texture map file name, not terminated */
    size_t file_length;
    int32_t alpha_map;
} zeb_material;

typedef struct {
    const char* name; /* not terminated */
    size_t name_length;
    int32_t material; /* index of the material; the material count when none matched */
    float diffuse[3], ambient[3], specular[3], transparency;
    int32_t vertex_count; /* vertices and normals */
    int32_t uv_count;     /* vertex_count when the scene supplied texture coordinates, else 0 */
    int32_t face_count;
    int32_t faces_out_of_range;                            /* faces with an index at or beyond vertex_count */
    const unsigned char *vertices, *normals, *uvs, *faces; /* raw, read with the accessors */
} zeb_object;

typedef struct {
    zeb_kind kind;
    zeb_material material; /* kind ZEB_MATERIAL */
    zeb_object object;     /* kind ZEB_OBJECT */
} zeb_item;

/* Checks the magic and the version chunk. */
zeb_status zeb_open(zeb_reader* r, const void* data, size_t size);

/* The next chunk as it stands, its framing checked; ZEB_END after the end chunk. */
zeb_status zeb_next_chunk(zeb_reader* r, zeb_chunk* chunk);

/* The next material or object, every chunk's size checked against its counts. */
zeb_status zeb_next(zeb_reader* r, zeb_item* item);

/* Element i of an object's arrays, as the file stores it: positions and normals x, z, y;
 * texture coordinates u, v; faces c, b, a. Return 0 (and leave `out` alone) when i is out
 * of range. */
int zeb_vertex(const zeb_object* o, int32_t i, float out[3]);
int zeb_normal(const zeb_object* o, int32_t i, float out[3]);
int zeb_uv(const zeb_object* o, int32_t i, float out[2]);
int zeb_face(const zeb_object* o, int32_t i, int32_t out[3]);

const char* zeb_status_text(zeb_status s);

#ifdef __cplusplus
}
#endif

#endif /* ZEB_READER_H */
