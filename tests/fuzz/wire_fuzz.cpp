// The wire format: narrow text survives the trip both ways, the line reader
// never gives a line with its end in it nor holds more than its bound once
// its overlong lines are given up (as the client does), and no number from
// the wire reaches a conversion it does not fit.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "steam/wire.h"

namespace wire = rookvale::steam::wire;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void numbers(const nlohmann::json& value, int depth = 0) {
    (void)wire::integer<int>(value);
    (void)wire::integer<long>(value);
    (void)wire::integer<std::uint32_t>(value);
    if (const auto n = wire::integer<std::uint64_t>(value)) check(value.is_number_integer());
    if (value.is_structured() && depth < 64)
        for (const auto& item : value) numbers(item, depth + 1);
}

void takeLines(wire::LineReader& reader, std::size_t limit) {
    while (auto line = reader.next()) check(line->find('\n') == std::string::npos && line->size() <= limit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const auto back = wire::fromWire(wire::toWire(bytes));
    check(back && *back == bytes);
    if (const auto narrow = wire::fromWire(bytes)) check(wire::toWire(*narrow) == bytes);

    // Lines of at most 64 bytes, fed in pieces of the sizes the first byte
    // gives and read as the client reads them: the complete lines, then each
    // overlong line given up in turn.
    constexpr std::size_t kLimit = 64;
    wire::LineReader reader(kLimit);
    const std::size_t piece = size > 0 ? 1 + data[0] % 100 : 1;
    for (std::size_t at = 0; at < size; at += piece) {
        reader.append(bytes.data() + at, std::min(piece, size - at));
        takeLines(reader, kLimit);
        while (reader.overlong()) {
            (void)reader.skipOverlong();
            takeLines(reader, kLimit);
        }
        check(reader.size() <= kLimit);
    }

    numbers(nlohmann::json::parse(bytes, nullptr, false));
    return 0;
}
