/* The floor of a conversion: what no converter of a file can avoid on this machine.
 *
 *   job_floor INPUT [TARGET SIZE ...]
 *
 * Starts, reads the whole of INPUT into memory with pread, and the files a model file names
 * (floor_files.h: a glTF file's external buffers and images, an OBJ file's material files),
 * then writes each TARGET with exactly SIZE bytes from one 1 MiB buffer, as a converter
 * replaces its outputs: a new file beside the target, written, closed and renamed over it.
 * The buffer's bytes are filled before they are written (as far as the largest output
 * reaches), as a converter has to produce them. Without targets it is the floor of opening
 * the file. Exit status 0 on success, 1 when a step failed, 2 on a usage error. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "floor_files.h"

enum { BUFFER_BYTES = 1 << 20 };

static int WriteReplacing(const char* target, size_t size, const char* buffer) {
    char temporary[4096];
    if (snprintf(temporary, sizeof temporary, "%s.floor-%ld.tmp", target, (long)getpid()) >= (int)sizeof temporary)
        return 0;
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    while (size > 0) {
        const ssize_t n = write(fd, buffer, size < BUFFER_BYTES ? size : BUFFER_BYTES);
        if (n <= 0) {
            close(fd);
            unlink(temporary);
            return 0;
        }
        size -= (size_t)n;
    }
    if (close(fd) != 0 || rename(temporary, target) != 0) {
        unlink(temporary);
        return 0;
    }
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) {
        fprintf(stderr, "usage: %s INPUT [TARGET SIZE ...]\n", argv[0]);
        return 2;
    }
    size_t size = 0;
    const char* input = ReadWhole(argv[1], &size);
    if (input == NULL) return 1;
    ReadSideFiles(argv[1], input, size);
    size_t largest = 0;
    for (int k = 2; k < argc; k += 2) {
        const size_t size = strtoull(argv[k + 1], NULL, 10);
        if (size > largest) largest = size;
    }
    char* buffer = malloc(BUFFER_BYTES);
    if (buffer == NULL) return 1;
    memset(buffer, ' ', largest < BUFFER_BYTES ? largest : BUFFER_BYTES);
    for (int k = 2; k < argc; k += 2) {
        if (!WriteReplacing(argv[k], strtoull(argv[k + 1], NULL, 10), buffer)) return 1;
    }
    return 0;
}
