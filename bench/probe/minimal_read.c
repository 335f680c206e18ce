/*
 * Sums file sizes by reading through one fixed stack buffer, opening each path relative to the
 * listed folder's descriptor.
 */
#include "minimal_read.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

size_t rookvale_minimal_read(const char* modsFolder) {
    DIR* dir = opendir(modsFolder);
    if (dir == NULL) return (size_t)-1;
    const int dirFd = dirfd(dir);
    size_t bytes = 0;
    const struct dirent* entry;
    while ((entry = readdir(dir)) != NULL) {
        if (entry->d_name[0] == '.') continue;
        char path[512];
        snprintf(path, sizeof path, "%s/steam_metadata.ini", entry->d_name);
        const int fd = openat(dirFd, path, O_RDONLY);
        /* A plain file such as mods.txt, or a folder without the ini, fails to open and adds
           nothing. */
        if (fd < 0) continue;
        char buffer[4096];
        ssize_t got;
        while ((got = read(fd, buffer, sizeof buffer)) > 0) bytes += (size_t)got;
        close(fd);
    }
    /* Also closes dirFd, which belongs to the stream. */
    closedir(dir);
    return bytes;
}
