#pragma once
// The conversation between the Steam stand-in and rookvale-workshop: one
// JSON object per line over a Unix stream socket, found the same way by both.
//
// Client to service: {"op": ..., "req": N, ...}; the service answers each
// request with {"re": "<op>", "req": N, ...}. A call is answered with its
// handle ({"re":"call","req":N,"call":H}, H 0 when refused) and later
// reported on with events {"ev":"alive"|"progress"|"done","call":H,...}.
// Texts (as Windows-1252) and paths travel as strings whose code points
// 0-255 are the bytes (see toWire), so every byte arrives unchanged.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "steam/steam_api.h"

namespace rookvale::steam::wire {

inline constexpr int kVersion = 1;
// Items in one page of a query's answer.
inline constexpr std::uint32_t kItemsPerPage = 50;

// Longest request the service reads; a longer one ends the connection. The
// largest request (an update with every text at its limit and two paths)
// is a small part of it.
inline constexpr std::size_t kMaxRequestLine = 1024 * 1024;
// Longest answer the client reads: a full page of items whose texts are all
// at Steam's limits, each byte written out at its longest in JSON ("\u0001").
inline constexpr std::size_t kMaxTextBytesPerItem =
    k_cchPublishedDocumentTitleMax + k_cchPublishedDocumentDescriptionMax + k_cchDeveloperMetadataMax + k_cchTagListMax;
inline constexpr std::size_t kLongestEscapedByte = 6;
inline constexpr std::size_t kFieldsPerItem = 1024;  // names, numbers and quotes around the texts
inline constexpr std::size_t kMaxAnswerLine =
    kItemsPerPage * (kMaxTextBytesPerItem * kLongestEscapedByte + kFieldsPerItem) + 1024;

// Operations a fault switch can name, and the calls behind them.
inline constexpr std::string_view kOpInit = "init";
inline constexpr std::string_view kOpQuery = "query";
inline constexpr std::string_view kOpCreate = "create";
inline constexpr std::string_view kOpSubmit = "submit";
inline constexpr std::string_view kOpDelete = "delete";
inline constexpr std::string_view kOpDownload = "download";
inline constexpr std::string_view kOpInstallInfo = "install_info";
inline constexpr std::string_view kOpHello = "hello";
inline constexpr std::string_view kOpOverlay = "overlay";

// The fields of a submit request (an item update), as client and service
// name them.
inline constexpr char kFieldTitle[] = "title";
inline constexpr char kFieldDescription[] = "description";
inline constexpr char kFieldMetadata[] = "metadata";
inline constexpr char kFieldContent[] = "content";
inline constexpr char kFieldPreview[] = "preview";
inline constexpr char kFieldVisibility[] = "visibility";
inline constexpr char kFieldTags[] = "tags";
inline constexpr char kFieldNote[] = "note";

// The events the service sends about a call: the field that names them and
// their names.
inline constexpr char kEvent[] = "ev";
inline constexpr char kEventProgress[] = "progress";  // a submission's stage and bytes
inline constexpr char kEventAlive[] = "alive";        // still working on it
inline constexpr char kEventDone[] = "done";          // completed, with its result

// Narrow bytes as a JSON string (each byte one code point) and back;
// nothing when a code point is over 255.
std::string toWire(std::string_view bytes);
std::optional<std::string> fromWire(std::string_view utf8);

// $XDG_RUNTIME_DIR/rookvale-workshop.sock, else
// <temp>/rookvale-workshop-UID/rookvale-workshop.sock.
std::string defaultSocketPath();
// Makes sure the folder of the fallback path exists as this user's own
// private (0700) folder, creating it; false (with errno-like `why`) when it
// exists but belongs to someone else, is a symbolic link or is open to others.
bool preparePrivateFolder(const std::string& folder, std::string& why);

// A whole number from the wire as T: nothing when `value` is not an
// integer (a fraction, 1e40, a text, ...) or T cannot hold it.
template <class T>
std::optional<T> integer(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (std::in_range<T>(n)) return static_cast<T>(n);
    } else if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        if (std::in_range<T>(n)) return static_cast<T>(n);
    }
    return std::nullopt;
}

// A field of a line that is there but of the wrong kind (a text with a code
// point over 255, a number out of its type's range, ...), or missing where it
// must be: the whole line is refused.
struct BadField : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// The typed readers of a line's fields, the same on both sides of the wire.
// A missing field gives nothing (or the fallback); one of the wrong kind
// throws BadField.
template <class T>
std::optional<T> optionalNumber(const nlohmann::json& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (auto value = integer<T>(*it)) return value;
    throw BadField("\"" + std::string(key) + "\" is not a number in range");
}

template <class T>
T number(const nlohmann::json& object, std::string_view key, T fallback) {
    return optionalNumber<T>(object, key).value_or(fallback);
}

// A number that must be there.
template <class T>
T number(const nlohmann::json& object, std::string_view key) {
    if (auto value = optionalNumber<T>(object, key)) return *value;
    throw BadField("\"" + std::string(key) + "\" is missing");
}

// A text as its Windows-1252 bytes (every byte, NUL included, as it was sent).
std::optional<std::string> optionalText(const nlohmann::json& object, std::string_view key);
// A text that must be there.
std::string text(const nlohmann::json& object, std::string_view key);
// A list of texts.
std::optional<std::vector<std::string>> optionalTexts(const nlohmann::json& object, std::string_view key);
// True or false; false when missing.
bool flag(const nlohmann::json& object, std::string_view key);

// A Workshop item as a query's answer carries it: Steam's details of the
// item, its texts as Windows-1252 bytes (the client gives them to the
// editor as UTF-8).
struct Item {
    PublishedFileId_t id = 0;
    AccountID_t owner = 0;
    AppId_t app = 0;      // the consumer app
    AppId_t creator = 0;  // the app that created it
    std::string title;
    std::string description;
    int visibility = k_ERemoteStoragePublishedFileVisibilityPrivate;
    std::string tags;  // joined by commas, as Steam gives them
    std::uint64_t contentBytes = 0;
    std::uint64_t previewBytes = 0;
    std::uint32_t created = 0;
    std::uint32_t updated = 0;
    std::optional<std::string> metadata;  // only when the query asked for it

    friend bool operator==(const Item&, const Item&) = default;
};

// The item as one element of a query's "items", and back; itemFromJson
// throws BadField when a field is of the wrong kind.
nlohmann::json itemToJson(const Item& item);
Item itemFromJson(const nlohmann::json& object);

// Splits bytes read from a socket into lines of at most `limit` bytes.
class LineReader {
public:
    explicit LineReader(std::size_t limit) : limit_(limit) {}
    void append(const char* data, std::size_t size);
    // The next complete line without its '\n'; nothing when none is
    // complete, or when the line at the front is overlong.
    std::optional<std::string> next();
    // True once a line has grown past the limit.
    bool overlong() const;
    // Gives up the overlong line at the front: its first bytes (enough to
    // tell what it was), and the rest of it is thrown away as it arrives.
    std::string skipOverlong();
    bool hasLine() const { return buffer_.find('\n', scanned_) != std::string::npos; }
    // Bytes held, and the room taken for them, for the bound on what one
    // connection may cost.
    std::size_t size() const { return buffer_.size(); }
    std::size_t capacity() const { return buffer_.capacity(); }

private:
    std::size_t limit_;
    std::string buffer_;
    std::size_t scanned_ = 0;
    bool skipping_ = false;  // inside an overlong line given up
};

}  // namespace rookvale::steam::wire
