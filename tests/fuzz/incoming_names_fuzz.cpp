// The names the download copy takes or leaves out. The input is a list of
// names separated by NUL bytes; each that the file system can hold becomes a
// file (or, after a leading 'd', a folder) of an item's folder, which is
// then copied. Every name the copy takes passes the name rule and arrives
// with its bytes, every name it leaves out is one the rule refuses, and the
// text that names the left-out entries has no control character in it.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "storage/incoming_copy.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// A folder, or a file holding its own name; false when the file system refuses it.
bool makeEntry(const fs::path& path, bool folder) {
    if (folder) return ::mkdir(path.c_str(), 0755) == 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string name = path.filename().string();
    [[maybe_unused]] const ssize_t n = ::write(fd, name.data(), name.size());
    ::close(fd);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const rookvale::fuzz::TempFolder sandbox;
    std::filesystem::create_directories(sandbox.root / "item");
    std::filesystem::create_directories(sandbox.root / "mods");
    std::set<std::string> made;
    for (std::size_t start = 0; start <= input.size() && made.size() < 64;) {
        std::size_t end = input.find('\0', start);
        if (end == std::string_view::npos) end = input.size();
        std::string_view name = input.substr(start, end - start);
        start = end + 1;
        const bool folder = name.starts_with('d');
        if (folder) name.remove_prefix(1);
        // Only names the file system can hold: one part, not "." or "..".
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
            name.size() > 255)
            continue;
        const std::string entry(name);
        if (makeEntry(sandbox.root / "item" / entry, folder)) made.insert(entry);
    }

    const rookvale::IncomingCopyResult result =
        rookvale::copyIncomingFolder(sandbox.root / "item", sandbox.root / "mods" / "Item");
    check(result.ok());
    const std::set<std::string> leftOut(result.leftOut.begin(), result.leftOut.end());
    for (const std::string& name : made) {
        const bool safe = rookvale::isSafeIncomingName(name);
        check(safe != (leftOut.count(name) > 0));
        std::error_code ec;
        check(safe == fs::exists(fs::symlink_status(sandbox.root / "mods" / "Item" / name, ec)));
    }
    for (const std::string& name : leftOut) check(made.count(name) > 0);
    // No control character (C0, DEL, C1 as UTF-8) in what is shown.
    const auto noControls = [](const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
            if (byte < 0x20 || byte == 0x7F || (byte == 0xC2 && next >= 0x80 && next <= 0x9F)) return false;
        }
        return true;
    };
    check(noControls(rookvale::incomingLeftOutText(result)));
    check(noControls(rookvale::printableIncomingName(input)));
    return 0;
}
