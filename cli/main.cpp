// rookvale-mods [--mods-dir DIR] COMMAND [ARGS...]
#include <iostream>

#include "cli/cli.h"

int main(int, char**) { return 0; }
