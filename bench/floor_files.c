/*
 * Loads a file whole into memory, then finds the names of companion files in its bytes and loads
 * those too. ReadSideFiles picks a scanner by the path's extension, ignoring case; the scanners
 * walk the buffer with bounded searches, since it has no terminating NUL, and hand each name to
 * ReadNamed. That builds a path beside the model and goes back through ReadWhole, whose result it
 * ignores, so a missing companion doesn't stop the scan.
 */
#define _GNU_SOURCE /* memmem */
#include "floor_files.h"

#include <ctype.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

enum { PATH_BYTES = 4096 };

char* ReadWhole(const char* path, size_t* size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0) return NULL;
    if (fstat(fd, &info) != 0) {
        close(fd);
        return NULL;
    }
    *size = (size_t)info.st_size;
    /* An empty file still gets one byte, so NULL means failure and never an empty file. */
    char* bytes = malloc(*size > 0 ? *size : 1);
    size_t done = 0;
    while (bytes != NULL && done < *size) {
        /* A read may return fewer bytes than asked, so the loop resumes at done; 0 means the file
           ended before the size fstat gave, and the load fails. */
        const ssize_t n = pread(fd, bytes + done, *size - done, (off_t)done);
        if (n <= 0) break;
        done += (size_t)n;
    }
    close(fd);
    if (bytes != NULL && done == *size) return bytes;
    free(bytes);
    return NULL;
}

static int HasExtension(const char* path, const char* extension) {
    const size_t n = strlen(path), e = strlen(extension);
    return n >= e && strcasecmp(path + n - e, extension) == 0;
}

static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/* Reads the file `name` (length n, %XX escapes undone when `escaped`) in the folder of `model`. */
static void ReadNamed(const char* model, const char* name, size_t n, int escaped) {
    char path[PATH_BYTES];
    const char* slash = strrchr(model, '/');
    size_t at = slash != NULL ? (size_t)(slash - model) + 1 : 0;
    /* Undoing escapes only shortens the name, so checking the raw length is enough; >= keeps a
       byte for the NUL. */
    if (at + n >= sizeof path) return;
    memcpy(path, model, at);
    for (size_t k = 0; k < n; ++k) {
        /* Both digits must lie inside the name: in "a%20b" the % at k = 1 gives 2 and 0, so byte
           32, a space. A malformed escape is copied as it stands. */
        const int high = escaped && name[k] == '%' && k + 2 < n ? HexDigit(name[k + 1]) : -1;
        const int low = high >= 0 ? HexDigit(name[k + 2]) : -1;
        path[at++] = low >= 0 ? (char)(high * 16 + low) : name[k];
        if (low >= 0) k += 2;
    }
    path[at] = '\0';
    size_t size = 0;
    char* bytes = ReadWhole(path, &size);
    (void)bytes; /* kept to the end, as the input is */
}

/* Every "uri": "..." of the JSON text that is not a data: URI. */
static void ReadGltfUris(const char* path, const char* json, size_t size) {
    const char* end = json + size;
    for (const char* at = json; (at = memmem(at, (size_t)(end - at), "\"uri\"", 5)) != NULL;) {
        at += 5;
        while (at < end && (isspace((unsigned char)*at) || *at == ':')) ++at;
        /* Here "uri" was not a key with a string value; at is already past it, so the search moves
           on. */
        if (at >= end || *at != '"') continue;
        ++at;
        const char* close = memchr(at, '"', (size_t)(end - at));
        if (close == NULL) return;
        if ((size_t)(close - at) < 5 || memcmp(at, "data:", 5) != 0) ReadNamed(path, at, (size_t)(close - at), 1);
        at = close + 1;
    }
}

/* Every "mtllib NAME" statement at the start of a line, NAME up to the line's end. */
static void ReadObjMaterialFiles(const char* path, const char* text, size_t size) {
    const char* end = text + size;
    for (const char* at = text; (at = memmem(at, (size_t)(end - at), "mtllib", 6)) != NULL; at += 6) {
        /* The first test keeps at[-1] from reading before the buffer. */
        if (at != text && at[-1] != '\n' && at[-1] != '\r') continue;
        const char* name = at + 6;
        while (name < end && (*name == ' ' || *name == '\t')) ++name;
        const char* stop = name;
        while (stop < end && *stop != '\n' && *stop != '\r') ++stop;
        while (stop > name && isspace((unsigned char)stop[-1])) --stop;
        if (stop > name) ReadNamed(path, name, (size_t)(stop - name), 0);
    }
}

void ReadSideFiles(const char* path, const char* bytes, size_t size) {
    if (HasExtension(path, ".gltf")) {
        ReadGltfUris(path, bytes, size);
    } else if (HasExtension(path, ".glb") && size >= 20) {
        uint32_t json = 0;
        memcpy(&json, bytes + 12, 4);
        /* The JSON chunk's length is at byte 12 and its text at byte 20. A length beyond the file
           is cut: with size 100 and json 500, 80 bytes are searched. */
        ReadGltfUris(path, bytes + 20, json <= size - 20 ? json : size - 20);
    } else if (HasExtension(path, ".obj")) {
        ReadObjMaterialFiles(path, bytes, size);
    }
}
