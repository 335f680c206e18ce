/* The least any list of the mods folder can do, in plain C: list the folder,
 * then open, read and close each steam_metadata.ini. The list and start-up
 * benchmarks measure the editor against it. */
#pragma once
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The bytes read from the steam_metadata.ini files of the folders in
 * `modsFolder`; (size_t)-1 when the folder cannot be listed. */
size_t rookvale_minimal_read(const char* modsFolder);

#ifdef __cplusplus
}
#endif
