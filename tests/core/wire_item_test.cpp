// The one mapping of a Workshop item to the wire and back, and the typed
// readers of a line's fields: what the service writes, the client reads
// back whole, every byte of a text included; what no side may take is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "steam/wire.h"

namespace rookvale::testing {
namespace {

using json = nlohmann::json;
namespace wire = steam::wire;

// Builds 256 bytes, 0 to 255 in order, with NUL as the first. The counter is an int because an
// unsigned char wraps from 255 to 0 and would never end the loop.
std::string everyByte() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
}

// As the service sends a line and the client parses it.
json overTheWire(const json& object) {
    // With the replace handler, dump writes U+FFFD for invalid UTF-8 instead of throwing. A text
    // put in the object as raw bytes would therefore come back altered and fail the comparison.
    return json::parse(object.dump(-1, ' ', false, json::error_handler_t::replace));
}

TEST(WireItem, AnItemComesBackWholeWithEveryByteOfItsTexts) {
    wire::Item full;
    // The largest 64-bit value catches a detour through a double, which would round 2^64-1 up to
    // 2^64.
    full.id = std::numeric_limits<PublishedFileId_t>::max();
    full.owner = std::numeric_limits<AccountID_t>::max();
    full.app = 2450001;
    full.creator = 2450002;
    full.title = everyByte();
    // A lone \xE9 is not valid UTF-8, so this text survives only if every byte becomes a code
    // point of its own on the way out.
    full.description = "caf\xE9 \x80\x9F" + everyByte();
    full.visibility = k_ERemoteStoragePublishedFileVisibilityFriendsOnly;
    full.tags = "Characters,Caf\xE9";
    full.contentBytes = std::numeric_limits<std::uint64_t>::max();
    full.previewBytes = 16 * 1024;
    full.created = std::numeric_limits<std::uint32_t>::max();
    full.updated = 1;
    // The length of 6 counts the leading NUL, "id=1" and \xFF. Without it the constructor would
    // stop at the NUL and give an empty string.
    full.metadata = std::string("\0id=1\xFF", 6);

    wire::Item bare;  // every field at its default, no metadata asked for
    bare.id = 3000000001ull;

    for (const wire::Item& item : {full, bare}) {
        const json sent = overTheWire(wire::itemToJson(item));
        EXPECT_EQ(wire::itemFromJson(sent), item) << sent.dump();
        // Absent metadata must leave the key out altogether, so that the reader can tell "not
        // asked for" from an empty text.
        EXPECT_EQ(sent.contains("metadata"), item.metadata.has_value());
    }
}

TEST(WireItem, AFieldOfTheWrongKindOrOutOfRangeRefusesTheItem) {
    wire::Item item;
    item.id = 1;
    item.title = "t";
    const json good = wire::itemToJson(item);
    // If the unchanged item were refused, every case below would throw for the wrong reason, so
    // the test ends here.
    ASSERT_NO_THROW(wire::itemFromJson(good));
    // The range cases sit one past the limit: 4294967296 is 2^32, too large for 32 unsigned bits,
    // and 2147483648 is 2^31, too large for a signed int.
    struct Case {
        const char* key;
        json value;
    } const cases[] = {
        {"id", -1},
        {"id", 1.5},
        {"id", "1"},
        {"owner", 4294967296ull},
        {"app", -1},
        {"creator", 1e40},
        {"created", 4294967296ull},
        {"updated", -1},
        {"content_bytes", -1},
        {"preview_bytes", true},
        {"visibility", 2147483648ull},
        {"visibility", "public"},
        {"title", "\u0100"},  // a code point over 255 is no narrow byte
        {"title", 5},
        {"description", nullptr},
        {"tags", json::array({"a"})},
        {"metadata", "\u20AC"},
    };
    for (const Case& c : cases) {
        json bad = good;
        // Exactly one field differs from the good item, so a throw is due to that field.
        // "metadata" is not in the good item and is added here.
        bad[c.key] = c.value;
        EXPECT_THROW(wire::itemFromJson(overTheWire(bad)), wire::BadField) << c.key << " = " << c.value.dump();
    }
    EXPECT_THROW(wire::itemFromJson(json::array()), wire::BadField);
}

TEST(WireFields, EachReaderTakesItsKindOnlyAndTellsAMissingField) {
    const json line = json::parse(R"({"n":7,"big":4294967296,"t":"\u00ff","f":true,"list":["a","\u00e9"],
                                      "odd":[1],"notes":"x","half":0.5})");
    EXPECT_EQ(wire::number<std::uint32_t>(line, "n"), 7u);
    // The third argument stands in for a missing field only. A field that is there with the wrong
    // kind still throws, as "half" and "t" show below.
    EXPECT_EQ(wire::number<std::uint32_t>(line, "missing", 9), 9u);
    EXPECT_EQ(wire::optionalNumber<int>(line, "missing"), std::nullopt);
    EXPECT_THROW(wire::number<std::uint32_t>(line, "missing"), wire::BadField);
    // The same 2^32 is refused or taken according to the type asked for.
    EXPECT_THROW(wire::number<std::uint32_t>(line, "big"), wire::BadField);
    EXPECT_EQ(wire::number<std::uint64_t>(line, "big"), 4294967296ull);
    EXPECT_THROW(wire::number<int>(line, "half", 0), wire::BadField);
    EXPECT_THROW(wire::number<int>(line, "t", 0), wire::BadField);

    EXPECT_EQ(wire::text(line, "t"), "\xFF");
    EXPECT_EQ(wire::optionalText(line, "missing"), std::nullopt);
    EXPECT_THROW(wire::text(line, "missing"), wire::BadField);
    EXPECT_THROW(wire::text(line, "n"), wire::BadField);

    EXPECT_TRUE(wire::flag(line, "f"));
    // A missing flag reads as false, whereas number without a default and text both throw.
    EXPECT_FALSE(wire::flag(line, "missing"));
    EXPECT_THROW(wire::flag(line, "n"), wire::BadField);

    EXPECT_EQ(wire::optionalTexts(line, "list"), (std::vector<std::string>{"a", "\xE9"}));
    EXPECT_EQ(wire::optionalTexts(line, "missing"), std::nullopt);
    // The elements are checked as well as the list: [1] is an array, but not of texts.
    EXPECT_THROW(wire::optionalTexts(line, "odd"), wire::BadField);
    EXPECT_THROW(wire::optionalTexts(line, "notes"), wire::BadField);
}

}  // namespace
}  // namespace rookvale::testing
