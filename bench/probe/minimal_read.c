/* The least any list of the mods folder can do, as a program of its own in
 * plain C: list the folder given, then open, read and close each
 * steam_metadata.ini; prints the bytes read. The list benchmark runs it beside
 * `rookvale-mods list`, both as processes. */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    DIR* dir = opendir(argv[1]);
    if (dir == NULL) return 1;
    const int dirFd = dirfd(dir);
    size_t bytes = 0;
    const struct dirent* entry;
    while ((entry = readdir(dir)) != NULL) {
        if (entry->d_name[0] == '.') continue;
        char path[512];
        snprintf(path, sizeof path, "%s/steam_metadata.ini", entry->d_name);
        const int fd = openat(dirFd, path, O_RDONLY);
        if (fd < 0) continue;
        char buffer[4096];
        ssize_t got;
        while ((got = read(fd, buffer, sizeof buffer)) > 0) bytes += (size_t)got;
        close(fd);
    }
    closedir(dir);
    printf("%zu\n", bytes);
    return 0;
}
