/* zeb_reader: see zeb_reader.h. */
#include "zeb_reader.h"

#include <string.h>

/* Assembles the value byte by byte, so neither the machine's byte order nor the alignment of `p`
   matters; bytes 05 01 00 00 give 261. The casts come before the shifts because a byte of 128 or
   more shifted by 24 as a plain int would overflow. The caller must already know that four bytes
   are there. */
static uint32_t get_u32(const unsigned char* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static int32_t get_i32(const unsigned char* p) {
    uint32_t u = get_u32(p);
    int32_t v;
    /* Copying the bits keeps negative numbers exact, such as FF FF FF FF for the end chunk's -1,
       without relying on how a compiler converts large unsigned values. */
    memcpy(&v, &u, sizeof v);
    return v;
}

/* Floats are IEEE 754 single precision in the file and on every machine this targets. */
static float get_f32(const unsigned char* p) {
    uint32_t u = get_u32(p);
    float f;
    memcpy(&f, &u, sizeof f);
    return f;
}

/* Records the error in the reader and hands it back, so callers can write `return fail(...)`. Once
   `failure` is set, zeb_next_chunk repeats it and reads nothing more. */
static zeb_status fail(zeb_reader* r, zeb_status s, size_t offset) {
    r->failure = s;
    r->error_offset = offset;
    return s;
}

zeb_status zeb_open(zeb_reader* r, const void* data, size_t size) {
    zeb_chunk c;
    zeb_status s;
    /* Zeroing also sets `failure` to ZEB_OK, which zeb_next_chunk needs before it will read
       anything. */
    memset(r, 0, sizeof *r);
    r->data = (const unsigned char*)data;
    r->size = size;
    if (data == NULL || size < 4 || memcmp(r->data, "ZEBB", 4) != 0) return fail(r, ZEB_BAD_MAGIC, 0);
    r->pos = 4;
    s = zeb_next_chunk(r, &c);
    /* An end chunk straight after the magic is a well-formed file to zeb_next_chunk, but the
       version is still missing, so it becomes an error here. */
    if (s == ZEB_END) return fail(r, ZEB_BAD_VERSION, 4);
    if (s != ZEB_OK) return s;
    /* The size is compared before memcmp, which would otherwise read beyond a shorter payload. */
    if (c.id != 1 || c.payload_size != 5 || memcmp(c.payload, "01000", 5) != 0) {
        return fail(r, ZEB_BAD_VERSION, c.offset);
    }
    return ZEB_OK;
}

zeb_status zeb_next_chunk(zeb_reader* r, zeb_chunk* chunk) {
    const size_t at = r->pos;
    int32_t length;
    if (r->failure != ZEB_OK) return r->failure;
    if (r->finished) return ZEB_END;
    /* `pos` never passes `size`, so this subtraction cannot wrap. Running out of data here is an
       error even on a chunk boundary, because only an end chunk finishes a file. */
    if (r->size - at < 8) return fail(r, ZEB_TRUNCATED, at);
    chunk->id = get_i32(r->data + at);
    length = get_i32(r->data + at + 4);
    chunk->offset = at;
    /* The length counts its own 8-byte header. Refusing anything smaller, negatives included,
       makes the cast below harmless and moves `pos` forward with every chunk accepted. */
    if (length < 8) return fail(r, ZEB_BAD_LENGTH, at);
    if ((uint32_t)length > r->size - at) return fail(r, ZEB_TRUNCATED, at);
    chunk->payload = r->data + at + 8;
    chunk->payload_size = (size_t)length - 8;
    /* The version chunk, for example, starts at 4 with length 13: its payload is 5 bytes and the
       next chunk starts at 17. */
    r->pos = at + (size_t)length;
    if (chunk->id != -1) return ZEB_OK;
    if (chunk->payload_size != 0) return fail(r, ZEB_BAD_LENGTH, at);
    if (r->pos != r->size) return fail(r, ZEB_TRAILING, r->pos);
    r->finished = 1;
    return ZEB_END;
}

/* The next chunk, which must have the given id and, unless `size` is negative, that
 * payload size. */
static zeb_status expect(zeb_reader* r, int32_t id, long size, zeb_chunk* c) {
    zeb_status s = zeb_next_chunk(r, c);
    /* An end chunk inside an object means the object is incomplete, so ZEB_END must not reach the
       caller as a normal finish. */
    if (s == ZEB_END) return fail(r, ZEB_UNEXPECTED, c->offset);
    if (s != ZEB_OK) return s;
    if (c->id != id) return fail(r, ZEB_UNEXPECTED, c->offset);
    if (size >= 0 && c->payload_size != (size_t)size) return fail(r, ZEB_BAD_LENGTH, c->offset);
    return ZEB_OK;
}

/* A length-prefixed string that fills the payload but for `rest` bytes after it. */
static int read_string(const zeb_chunk* c, size_t rest, const char** text, size_t* length) {
    uint32_t n;
    /* Checked first so that the subtraction below cannot wrap around. */
    if (c->payload_size < 4 + rest) return 0;
    n = get_u32(c->payload);
    if (n != c->payload_size - 4 - rest) return 0;
    *text = (const char*)c->payload + 4;
    *length = n;
    return 1;
}

/* The 12 bytes after the file name are three integers, of which only the first is kept. With a
   5-byte name the payload must be 21 bytes, and the alpha map is read at offset 9. */
static zeb_status read_material(zeb_reader* r, const zeb_chunk* c, zeb_material* m) {
    if (!read_string(c, 12, &m->file, &m->file_length)) return fail(r, ZEB_BAD_LENGTH, c->offset);
    m->alpha_map = get_i32(c->payload + 4 + m->file_length);
    return ZEB_OK;
}

static void read_floats(const unsigned char* p, float* out, int n) {
    int k;
    for (k = 0; k < n; ++k) out[k] = get_f32(p + 4 * k);
}

/* Chunks 16, 14, 18, 19, 17 and 8: the material index and its colours. */
static zeb_status read_material_chunks(zeb_reader* r, zeb_object* o) {
    static const int32_t colour_ids[3] = {14, 18, 19};
    float* colours[3];
    zeb_chunk c;
    zeb_status s;
    int k;
    colours[0] = o->diffuse;
    colours[1] = o->ambient;
    colours[2] = o->specular;
    if ((s = expect(r, 16, 12, &c)) != ZEB_OK) return s;
    o->material = get_i32(c.payload);
    for (k = 0; k < 3; ++k) {
        if ((s = expect(r, colour_ids[k], 12, &c)) != ZEB_OK) return s;
        read_floats(c.payload, colours[k], 3);
    }
    if ((s = expect(r, 17, 4, &c)) != ZEB_OK) return s;
    o->transparency = get_f32(c.payload);
    /* Only the presence and size of chunk 8 are checked; its value is not looked at. */
    return expect(r, 8, 4, &c);
}

/* Chunk 9: NV, the positions, NV, the normals, t and t texture coordinates. */
static zeb_status read_vertex_chunk(zeb_reader* r, zeb_object* o) {
    zeb_chunk c;
    zeb_status s;
    uint64_t block, fixed;
    int32_t nv, t;
    if ((s = expect(r, 9, -1, &c)) != ZEB_OK) return s;
    if (c.payload_size < 12) return fail(r, ZEB_BAD_LENGTH, c.offset);
    nv = get_i32(c.payload);
    if (nv < 0) return fail(r, ZEB_BAD_LENGTH, c.offset);
    /* Worked out in 64 bits, since 12 times a large count does not fit in 32. For nv = 2, block is
       24 and fixed is 60: the second count lies at 28, t at 56, and with t = 2 the payload must be
       76 bytes. */
    block = 12 * (uint64_t)nv;
    fixed = 12 + 2 * block;
    /* The size test must come first: it proves that the second count and t lie inside the payload
       before either is read. */
    if (fixed > c.payload_size || get_i32(c.payload + 4 + block) != nv) return fail(r, ZEB_BAD_LENGTH, c.offset);
    t = get_i32(c.payload + 8 + 2 * block);
    if ((t != 0 && t != nv) || fixed + 8 * (uint64_t)t != c.payload_size) return fail(r, ZEB_BAD_LENGTH, c.offset);
    o->vertex_count = nv;
    o->uv_count = t;
    o->vertices = c.payload + 4;
    o->normals = c.payload + 8 + block;
    o->uvs = c.payload + 12 + 2 * block;
    return ZEB_OK;
}

/* Chunk 15: 3, NF and NF faces of three indices. */
static zeb_status read_face_chunk(zeb_reader* r, zeb_object* o) {
    zeb_chunk c;
    zeb_status s;
    int32_t nf, i, k;
    if ((s = expect(r, 15, -1, &c)) != ZEB_OK) return s;
    if (c.payload_size < 8 || get_i32(c.payload) != 3) return fail(r, ZEB_BAD_LENGTH, c.offset);
    nf = get_i32(c.payload + 4);
    if (nf < 0 || 8 + 12 * (uint64_t)nf != c.payload_size) return fail(r, ZEB_BAD_LENGTH, c.offset);
    o->face_count = nf;
    o->faces = c.payload + 8;
    o->faces_out_of_range = 0;
    for (i = 0; i < nf; ++i) {
        for (k = 0; k < 3; ++k) {
            const int32_t index = get_i32(o->faces + 12 * (size_t)i + 4 * (size_t)k);
            /* A bad index does not reject the file; the face is counted once, however many of its
               corners are wrong, and callers must check indices before using them. `vertex_count`
               has to be set by now, so the vertex chunk is read first. */
            if (index < 0 || index >= o->vertex_count) {
                ++o->faces_out_of_range;
                break;
            }
        }
    }
    return ZEB_OK;
}

/* Takes the name chunk already read by zeb_next and consumes the rest of the object in its fixed
   order, up to the empty chunk 20. On failure `o` may be partly filled. Its pointers lead into the
   caller's buffer, which must outlive them. */
static zeb_status read_object(zeb_reader* r, const zeb_chunk* name, zeb_object* o) {
    zeb_chunk c;
    zeb_status s;
    memset(o, 0, sizeof *o);
    if (!read_string(name, 4, &o->name, &o->name_length)) return fail(r, ZEB_BAD_LENGTH, name->offset);
    if ((s = read_material_chunks(r, o)) != ZEB_OK) return s;
    if ((s = read_vertex_chunk(r, o)) != ZEB_OK) return s;
    if ((s = read_face_chunk(r, o)) != ZEB_OK) return s;
    return expect(r, 20, 0, &c);
}

zeb_status zeb_next(zeb_reader* r, zeb_item* item) {
    zeb_chunk c;
    zeb_status s = zeb_next_chunk(r, &c);
    if (s != ZEB_OK) return s;
    /* Once an object has been seen, a material chunk falls through to ZEB_UNEXPECTED. */
    if (c.id == ZEB_MATERIAL && !r->objects_started) {
        item->kind = ZEB_MATERIAL;
        return read_material(r, &c, &item->material);
    }
    if (c.id == ZEB_OBJECT) {
        r->objects_started = 1;
        item->kind = ZEB_OBJECT;
        return read_object(r, &c, &item->object);
    }
    return fail(r, ZEB_UNEXPECTED, c.offset);
}

int zeb_vertex(const zeb_object* o, int32_t i, float out[3]) {
    if (o == NULL || i < 0 || i >= o->vertex_count) return 0;
    read_floats(o->vertices + 12 * (size_t)i, out, 3);
    return 1;
}

int zeb_normal(const zeb_object* o, int32_t i, float out[3]) {
    if (o == NULL || i < 0 || i >= o->vertex_count) return 0;
    read_floats(o->normals + 12 * (size_t)i, out, 3);
    return 1;
}

/* Bounded by `uv_count`, not `vertex_count`: an object without texture coordinates has 0 there, so
   every index is refused. */
int zeb_uv(const zeb_object* o, int32_t i, float out[2]) {
    if (o == NULL || i < 0 || i >= o->uv_count) return 0;
    read_floats(o->uvs + 8 * (size_t)i, out, 2);
    return 1;
}

/* Returns the indices as stored, including those counted in `faces_out_of_range`. */
int zeb_face(const zeb_object* o, int32_t i, int32_t out[3]) {
    int k;
    if (o == NULL || i < 0 || i >= o->face_count) return 0;
    for (k = 0; k < 3; ++k) out[k] = get_i32(o->faces + 12 * (size_t)i + 4 * (size_t)k);
    return 1;
}

const char* zeb_status_text(zeb_status s) {
    switch (s) {
        case ZEB_OK: return "ok";
        case ZEB_END: return "end of file";
        case ZEB_BAD_MAGIC: return "not a ZEBB file";
        case ZEB_BAD_VERSION: return "missing or unknown version chunk";
        case ZEB_TRUNCATED: return "file ends inside a chunk";
        case ZEB_BAD_LENGTH: return "chunk length does not fit its contents";
        case ZEB_UNEXPECTED: return "chunk out of place";
        case ZEB_TRAILING: return "bytes after the end chunk";
    }
    return "unknown status";
}
