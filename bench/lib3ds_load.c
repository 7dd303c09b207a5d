/* lib3ds 1.3's bare load of a .3ds file, as a whole process: the peer of a conversion.
 *
 *   lib3ds_load INPUT
 *
 * Exit status 0 when lib3ds loaded the file, 1 when it did not, 2 on a usage error. The
 * file is left to the process's end, as a program that goes on to use it would. */
#include <stdio.h>

#include <lib3ds/file.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s INPUT\n", argv[0]);
        return 2;
    }
    return lib3ds_file_load(argv[1]) != NULL ? 0 : 1;
}
