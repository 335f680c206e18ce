#pragma once
// The conversation between the Steam stand-in and rookvale-workshop: one
// JSON object per line over a Unix stream socket, found the same way by both.
//
// Client to service: {"op": ..., "req": N, ...}; the service answers each
// request with {"re": "<op>", "req": N, ...}. A call is answered with its
// handle ({"re":"call","req":N,"call":H}, H 0 when refused) and later
// reported on with events {"ev":"alive"|"progress"|"done","call":H,...}.
// Narrow texts and paths travel as strings whose code points 0-255 are the
// bytes (see toWire), so every byte arrives unchanged.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rookvale::steam::wire {

inline constexpr int kVersion = 1;
// Longest line either side accepts; a longer one ends the connection.
inline constexpr std::size_t kMaxLine = 1024 * 1024;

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

// Splits bytes read from a socket into lines, refusing overlong ones.
class LineReader {
public:
    void append(const char* data, std::size_t size) { buffer_.append(data, size); }
    // The next complete line without its '\n'; nothing when none is complete.
    std::optional<std::string> next();
    // True once an unfinished line has grown past kMaxLine.
    bool overlong() const;
    bool hasLine() const { return buffer_.find('\n', scanned_) != std::string::npos; }

private:
    std::string buffer_;
    std::size_t scanned_ = 0;
};

}  // namespace rookvale::steam::wire
