/*
 * Turns byte strings, JSON fields and a stream of bytes into checked values for a line-based JSON
 * exchange over a socket, and finds and prepares the place for that socket. Text goes out through
 * toWire and comes back through fromWire, so bytes that are not valid UTF-8 survive inside JSON.
 * The field readers keep an absent field apart from a malformed one, which throws BadField.
 * LineReader collects received data through append and gives it out by line through next; when
 * next gives nothing, overlong tells a line past the limit from one still arriving, and
 * skipOverlong drops it.
 */
#include "steam/wire.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace rookvale::steam::wire {

// Treats each byte as the code point of the same value, so any input can be encoded and at most
// doubles in size. Byte 0xE9 becomes 0xC3 0xA9: its top two bits go into the first byte, its low
// six into the second.
std::string toWire(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// The exact inverse of toWire: 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9. Only the lead bytes 0xC2
// and 0xC3 reach 0x80 to 0xFF, so a code point above 0xFF, a stray continuation byte or a cut pair
// fails the whole text. Empty input succeeds with an empty string.
std::optional<std::string> fromWire(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += utf8[i];
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            out += static_cast<char>(((b & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Nothing means the key is absent; a null, a number or undecodable text under the key throws
// instead.
std::optional<std::string> optionalText(const nlohmann::json& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    auto bytes = it->is_string() ? fromWire(it->get_ref<const std::string&>()) : std::nullopt;
    if (!bytes) throw BadField("\"" + std::string(key) + "\" is not narrow text");
    return bytes;
}

std::string text(const nlohmann::json& object, std::string_view key) {
    if (auto bytes = optionalText(object, key)) return std::move(*bytes);
    throw BadField("\"" + std::string(key) + "\" is missing");
}

// One bad element rejects the whole list. An empty array gives an empty list, which callers can
// tell from an absent key.
std::optional<std::vector<std::string>> optionalTexts(const nlohmann::json& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (!it->is_array()) throw BadField("\"" + std::string(key) + "\" is not a list");
    std::vector<std::string> texts;
    for (const auto& element : *it) {
        auto bytes = element.is_string() ? fromWire(element.get_ref<const std::string&>()) : std::nullopt;
        if (!bytes) throw BadField("\"" + std::string(key) + "\" holds what is not narrow text");
        texts.push_back(std::move(*bytes));
    }
    return texts;
}

bool flag(const nlohmann::json& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end()) return false;
    if (!it->is_boolean()) throw BadField("\"" + std::string(key) + "\" is not true or false");
    return it->get<bool>();
}

nlohmann::json itemToJson(const Item& item) {
    nlohmann::json object = {{"id", item.id},
                             {"owner", item.owner},
                             {"app", item.app},
                             {"creator", item.creator},
                             {"title", toWire(item.title)},
                             {"description", toWire(item.description)},
                             {"visibility", item.visibility},
                             {"tags", toWire(item.tags)},
                             {"content_bytes", item.contentBytes},
                             {"preview_bytes", item.previewBytes},
                             {"created", item.created},
                             {"updated", item.updated}};
    // Left out when unset, so that itemFromJson restores it as unset and not as an empty string.
    if (item.metadata) object["metadata"] = toWire(*item.metadata);
    return object;
}

// Missing text fields become empty, but a field of the wrong type still throws.
Item itemFromJson(const nlohmann::json& object) {
    if (!object.is_object()) throw BadField("an item is not a JSON object");
    Item item;
    item.id = number<PublishedFileId_t>(object, "id", 0);
    item.owner = number<AccountID_t>(object, "owner", 0);
    item.app = number<AppId_t>(object, "app", 0);
    item.creator = number<AppId_t>(object, "creator", 0);
    item.title = optionalText(object, "title").value_or("");
    item.description = optionalText(object, "description").value_or("");
    item.visibility = number<int>(object, "visibility", k_ERemoteStoragePublishedFileVisibilityPrivate);
    item.tags = optionalText(object, "tags").value_or("");
    item.contentBytes = number<std::uint64_t>(object, "content_bytes", 0);
    item.previewBytes = number<std::uint64_t>(object, "preview_bytes", 0);
    item.created = number<std::uint32_t>(object, "created", 0);
    item.updated = number<std::uint32_t>(object, "updated", 0);
    item.metadata = optionalText(object, "metadata");
    return item;
}

// Only computes the path and creates nothing. The user id in the fallback keeps users who share a
// temporary folder apart.
std::string defaultSocketPath() {
    const char* runtime = ::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/rookvale-workshop.sock";
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    return (temp / ("rookvale-workshop-" + std::to_string(::getuid())) / "rookvale-workshop.sock").string();
}

// Creates only the last folder of the path, so its parent must exist. A folder already there is
// accepted, but has to pass the same checks as a new one.
bool preparePrivateFolder(const std::string& folder, std::string& why) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR check below.
    if (::lstat(folder.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = "not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        why = "belongs to another user";
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        why = "open to other users";
        return false;
    }
    return true;
}

void LineReader::append(const char* data, std::size_t size) {
    // The rest of a dropped line is thrown away up to and including its newline; only what follows
    // reaches the buffer.
    if (skipping_) {
        const auto* end = static_cast<const char*>(std::memchr(data, '\n', size));
        if (!end) return;
        skipping_ = false;
        size -= static_cast<std::size_t>(end + 1 - data);
        data = end + 1;
    }
    buffer_.append(data, size);
}

std::optional<std::string> LineReader::next() {
    const std::size_t end = buffer_.find('\n', scanned_);
    if (end == std::string::npos) {
        // The next search starts here, so a long line arriving in small pieces is not scanned
        // again from its beginning.
        scanned_ = buffer_.size();
        return std::nullopt;
    }
    // The line stays in the buffer and scanned_ is not moved past its newline, so overlong can
    // still find it.
    if (end > limit_) return std::nullopt;  // overlong: for skipOverlong
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    if (buffer_.empty()) std::string().swap(buffer_);  // the room of a long line goes back
    scanned_ = 0;
    return line;
}

// Also true before the newline has come, which lets a caller stop the buffer from growing. A line
// of exactly limit_ bytes, newline not counted, is still accepted.
bool LineReader::overlong() const {
    const std::size_t end = buffer_.find('\n', scanned_);
    return (end == std::string::npos ? buffer_.size() : end) > limit_;
}

// Returns at most the first 256 bytes of the dropped line. Call it only when overlong is true,
// since it would drop a line of permitted length just the same.
std::string LineReader::skipOverlong() {
    constexpr std::size_t kHead = 256;
    std::string head = buffer_.substr(0, kHead);
    const std::size_t end = buffer_.find('\n');
    if (end == std::string::npos) {
        buffer_.clear();
        // The end of the line has not arrived yet, so append must discard the remainder; otherwise
        // its tail would be read as a line of its own.
        skipping_ = true;
    } else {
        buffer_.erase(0, end + 1);
    }
    // The buffer now starts at other data, and an old offset could jump over a newline in it.
    scanned_ = 0;
    return head;
}

}  // namespace rookvale::steam::wire
