// config.ini as a Workshop item from another player brings it: whatever its
// bytes, loading gives values inside their fields' ranges (HP within 1 ..
// max HP, a weapon and an ability of the lists, one to five descriptions,
// every number within its field's range), and the file written from the
// loaded values loads as the same values again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/tables.h"
#include "config/ini_files.h"
#include "config/loader.h"
#include "temp_folder.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "config.ini: %s\n", what);
    std::abort();
}

void checkRanges(const rookvale::LoadedMod& loaded) {
    using rookvale::Numeric;
    const rookvale::ModSettings& s = loaded.settings;
    if (s.descriptionCount < 1 || s.descriptionCount > rookvale::kMaxDescriptions)
        fail("description count out of range");
    if (static_cast<std::size_t>(s.descriptionCount) != loaded.descriptionEntries.size())
        fail("description count and entries disagree");
    for (std::size_t i = 0; i < rookvale::kNumericCount; ++i) {
        const auto& field = rookvale::kNumericFields[i];
        if (s.numbers[i] < field.minimum || field.maximum < s.numbers[i]) fail("a number out of its field's range");
    }
    if (s.number(Numeric::Hp) < rookvale::Decimal::fromInt(1) || s.number(Numeric::MaxHp) < s.number(Numeric::Hp))
        fail("HP outside 1 .. max HP");
    if (s.weapon < 0 || s.weapon >= static_cast<int>(rookvale::kWeapons.size())) fail("weapon out of range");
    if (s.ability < 0 || s.ability >= static_cast<int>(rookvale::kAbilities.size())) fail("ability out of range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const rookvale::fuzz::TempFolder folder;
    const std::filesystem::path file = folder.root / std::string(rookvale::kConfigIniName);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const rookvale::LoadedMod loaded = rookvale::loadModSettings(folder.root);
    checkRanges(loaded);

    std::ofstream(file, std::ios::binary | std::ios::trunc) << rookvale::configIniBytes(loaded.settings);
    const rookvale::LoadedMod again = rookvale::loadModSettings(folder.root);
    if (!(again.settings == loaded.settings)) fail("the values written do not load as the same values");
    if (again.descriptionEntries != loaded.descriptionEntries) fail("the description list changed");
    return 0;
}
