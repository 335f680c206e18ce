#pragma once
// A fresh temporary folder for one fuzz input, removed with what it holds.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace rookvale::fuzz {

struct TempFolder {
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rookvale_fuzz_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path root;
};

}  // namespace rookvale::fuzz
