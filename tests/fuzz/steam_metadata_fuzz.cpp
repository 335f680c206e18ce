// steam_metadata.ini, written and read back: the Workshop item ID and the
// five texts (UTF-8) come back as they were written, whatever their bytes,
// as far as Windows-1252 holds them (a character it lacks, or a broken
// sequence, comes back as "?"). The input is the ID (its first eight bytes)
// and the texts, separated by NUL bytes (a text from the editor never holds
// one).
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "config/ini_files.h"
#include "platform/text.h"
#include "temp_folder.h"

namespace config = rookvale;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const rookvale::fuzz::TempFolder folder;
    std::uint64_t id = 0;
    const std::size_t idBytes = std::min<std::size_t>(size, sizeof(id));
    std::memcpy(&id, data, idBytes);
    std::array<std::string, 5> texts;
    std::size_t which = 0;
    for (std::size_t i = idBytes; i < size && which < texts.size(); ++i) {
        if (data[i] == 0)
            ++which;
        else
            texts[which] += static_cast<char>(data[i]);
    }
    const config::SteamMetadataTexts written{texts[0], texts[1], texts[2], texts[3], texts[4]};
    const std::filesystem::path file = folder.root / std::string(config::kSteamMetadataName);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << config::steamMetadataBytes(id, written);

    const auto back = [&](std::string_view section, std::string_view key) {
        return config::readSteamMetadataText(file, section, key);
    };
    if (config::readWorkshopId(folder.root).id != id) std::abort();
    const auto same = [&](std::string_view section, std::string_view key, const std::string& text) {
        const std::string read = back(section, key);
        // What the file can hold of the text.
        if (read == rookvale::platform::ansiToUtf8(rookvale::platform::utf8ToAnsi(text))) return;
        std::fprintf(stderr, "%s: wrote %zu bytes [%s], read %zu bytes [%s]\n", std::string(key).c_str(), text.size(),
                     text.c_str(), read.size(), read.c_str());
        std::abort();
    };
    same("steamData", "title", written.title);
    same("steamData", "description", written.description);
    same("steamData", "changeNotes", written.changeNotes);
    same("credits", "author", written.author);
    same("credits", "description_optional", written.descriptionOptional);
    return 0;
}
