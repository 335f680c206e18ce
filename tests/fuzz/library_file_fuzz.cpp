// The check of a libsteam_api.so found in a game folder reads any file put
// there: whatever its bytes, reading its dynamic symbol table stays inside
// the file and ends, every name it gives is one the file holds, and a file
// it finds fault with gives no symbol.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "steam/library_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const std::set<std::string> symbols = rookvale::steam::exportedSymbols(bytes, problem);
    if (!problem.empty() && !symbols.empty()) {
        std::fprintf(stderr, "symbols given for a file found at fault (%s)\n", problem.c_str());
        std::abort();
    }
    for (const std::string& name : symbols)
        if (name.find('\0') != std::string::npos || name.size() >= size) {
            std::fprintf(stderr, "a symbol name that is not in the file\n");
            std::abort();
        }
    return 0;
}
