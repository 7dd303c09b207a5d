/* The floor of a conversion: what no converter of a file can avoid on this machine.
 *
 *   job_floor INPUT TARGET SIZE [TARGET SIZE ...]
 *
 * Starts, reads the whole of INPUT into memory with pread, then writes each TARGET with
 * exactly SIZE bytes from one 1 MiB buffer, as a converter replaces its outputs: a new file
 * beside the target, written, closed and renamed over it. The buffer's bytes are filled
 * before they are written (as far as the largest output reaches), as a converter has to
 * produce them. Exit status 0 on success, 1 when a step failed, 2 on a usage error. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { BUFFER_BYTES = 1 << 20 };

static int ReadWhole(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) return 0;
    const size_t size = (size_t)info.st_size;
    char* bytes = malloc(size > 0 ? size : 1);
    size_t done = 0;
    while (bytes != NULL && done < size) {
        const ssize_t n = pread(fd, bytes + done, size - done, (off_t)done);
        if (n <= 0) break;
        done += (size_t)n;
    }
    close(fd);
    /* The bytes are kept to the end, as a converter keeps what it read. */
    return bytes != NULL && done == size;
}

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
    if (argc < 4 || argc % 2 != 0) {
        fprintf(stderr, "usage: %s INPUT TARGET SIZE [TARGET SIZE ...]\n", argv[0]);
        return 2;
    }
    if (!ReadWhole(argv[1])) return 1;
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
