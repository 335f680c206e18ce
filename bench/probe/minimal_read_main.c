/* The minimal read as a program of its own, run as a process beside
 * `rookvale-mods list`: reads the mods folder given, prints the bytes read. */
#include <stdio.h>

#include "minimal_read.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const size_t bytes = rookvale_minimal_read(argv[1]);
    if (bytes == (size_t)-1) return 1;
    printf("%zu\n", bytes);
    return 0;
}
