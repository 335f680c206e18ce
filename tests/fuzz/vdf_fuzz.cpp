// The reader of Steam's VDF text: whatever the bytes, it gives a tree or an
// error with its line, never both, never a crash; the tree stays within the
// nesting bound; and the tree written back as quoted VDF reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "locate/vdf.h"

namespace locate = rookvale::locate;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out + '"';
}

void write(const locate::VdfNode& object, std::string& out) {
    for (const locate::VdfNode& entry : object.children) {
        out += quoted(entry.key);
        if (entry.isObject) {
            out += "\n{\n";
            write(entry, out);
            out += "}\n";
        } else {
            out += '\t' + quoted(entry.value) + '\n';
        }
    }
}

bool same(const locate::VdfNode& a, const locate::VdfNode& b) {
    if (a.key != b.key || a.value != b.value || a.isObject != b.isObject || a.children.size() != b.children.size())
        return false;
    for (std::size_t i = 0; i < a.children.size(); ++i)
        if (!same(a.children[i], b.children[i])) return false;
    return true;
}

std::size_t depth(const locate::VdfNode& node) {
    std::size_t deepest = 0;
    for (const locate::VdfNode& child : node.children) deepest = std::max(deepest, depth(child));
    return deepest + (node.isObject ? 1 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const locate::VdfReading reading = locate::parseVdf(text);
    check(reading.root.has_value() != !reading.error.empty());
    if (!reading.root) {
        check(reading.error.starts_with("line "));
        return 0;
    }
    check(depth(*reading.root) <= locate::kVdfMaxDepth);
    // What the discovery asks of a tree.
    if (const locate::VdfNode* folders = reading.root->child("libraryfolders"))
        for (const locate::VdfNode& entry : folders->children) (void)entry.text("path");
    std::string written;
    write(*reading.root, written);
    const locate::VdfReading again = locate::parseVdf(written);
    check(again.root && same(*again.root, *reading.root));
    return 0;
}
