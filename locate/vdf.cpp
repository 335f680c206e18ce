/*
 * Parses KeyValues text into a tree of VdfNode by recursive descent. readVdfFile checks the file's
 * kind and size, then hands its bytes to parseVdf, which runs a Parser made for that one text.
 * Inside it, readEntries pulls tokens from next and calls itself for each nested object, all on
 * the shared cursor pos_ and line_. The first failure stores its message and sends false up
 * through every level, so a reading holds either a root or an error, never a partial tree.
 */
#include "locate/vdf.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/files.h"

namespace rookvale::locate {
namespace {

// Folds only ASCII letters, whatever the locale: "Path" equals "path", while bytes of other
// alphabets must match exactly.
bool sameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

struct Token {
    enum Kind { End, Text, Open, Close } kind = End;
    std::string text;
    bool quoted = false;
    std::size_t line = 1;
};

// Holds a view of the text, not a copy, so the text must outlive the parser. run moves the cursor
// to the end and never rewinds it, so one parser serves one run.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    VdfReading run() {
        VdfReading reading;
        VdfNode root;
        root.isObject = true;
        if (readEntries(root, 0, false))
            reading.root = std::move(root);
        else
            reading.error = std::move(error_);
        return reading;
    }

private:
    // The result is always false, so that a caller can record the error and give up in one return
    // statement.
    bool fail(std::size_t line, const std::string& what) {
        error_ = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    // Whitespace and // comments.
    void skipSpace() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else {
                return;
            }
        }
    }

    // False means only an unterminated quote; the end of the text is a successful token of kind
    // End. The token keeps the line it starts on, even when quoted text spans several.
    bool next(Token& token) {
        skipSpace();
        token = Token{};
        token.line = line_;
        if (pos_ >= text_.size()) return true;
        const char c = text_[pos_];
        if (c == '{' || c == '}') {
            token.kind = c == '{' ? Token::Open : Token::Close;
            ++pos_;
            return true;
        }
        token.kind = Token::Text;
        if (c == '"') {
            token.quoted = true;
            for (++pos_; pos_ < text_.size() && text_[pos_] != '"'; ++pos_) {
                char ch = text_[pos_];
                if (ch == '\n') ++line_;
                if (ch == '\\' && pos_ + 1 < text_.size()) {
                    const char escaped = text_[++pos_];
                    ch = escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
                    // The step over the backslash has passed this line break by, so the count
                    // above did not see it.
                    if (escaped == '\n') ++line_;
                    if (escaped != '\\' && escaped != '"' && escaped != 'n' && escaped != 't') token.text += '\\';
                }
                token.text += ch;
            }
            if (pos_ >= text_.size()) return fail(token.line, "unterminated quoted text");
            ++pos_;
            return true;
        }
        // At least one character is taken here, since spaces, quotes and braces were handled
        // above, so the parser always advances. A // inside a bare word belongs to it.
        while (pos_ < text_.size()) {
            const char ch = text_[pos_];
            if (ch == '"' || ch == '{' || ch == '}' || ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') break;
            token.text += ch;
            ++pos_;
        }
        return true;
    }

    // A bare [condition] after a value, which only Windows or other systems
    // would weigh; it is dropped.
    bool skipCondition() {
        // Reading ahead may cross line breaks, so position and line go back together when the
        // token is not a condition; it is then read again as the next key or brace.
        const std::size_t savedPos = pos_, savedLine = line_;
        Token token;
        if (!next(token)) return false;
        if (token.kind == Token::Text && !token.quoted && token.text.starts_with('[')) return true;
        pos_ = savedPos;
        line_ = savedLine;
        return true;
    }

    // The entries of `object` up to its "}" (or the end of the text at the top).
    bool readEntries(VdfNode& object, std::size_t depth, bool closed) {
        for (;;) {
            Token key;
            if (!next(key)) return false;
            if (key.kind == Token::End) return closed ? fail(key.line, "missing \"}\" at the end") : true;
            if (key.kind == Token::Close) return closed ? true : fail(key.line, "\"}\" without \"{\"");
            if (key.kind == Token::Open) return fail(key.line, "\"{\" where a key was expected");
            Token value;
            if (!next(value)) return false;
            if (value.kind == Token::End || value.kind == Token::Close)
                return fail(key.line, "the key \"" + key.text + "\" has no value");
            // Worked out before key.text is moved from below. A quoted "#include" is an ordinary
            // key.
            const bool include = !key.quoted && (sameKey(key.text, "#include") || sameKey(key.text, "#base"));
            if (value.kind == Token::Open) {
                // The root has depth 0, so 63 objects may nest below it and the 64th is refused,
                // which bounds the recursion.
                if (depth + 1 >= kVdfMaxDepth)
                    return fail(value.line, "nested deeper than " + std::to_string(kVdfMaxDepth) + " levels");
                VdfNode child;
                child.key = std::move(key.text);
                child.isObject = true;
                // An included object is still parsed, to get past its matching "}", and only then
                // dropped.
                if (!readEntries(child, depth + 1, true)) return false;
                if (!include) object.children.push_back(std::move(child));
            } else {
                if (!skipCondition()) return false;
                if (include) continue;  // another file is never read
                VdfNode child;
                child.key = std::move(key.text);
                child.value = std::move(value.text);
                object.children.push_back(std::move(child));
            }
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::string error_;
};

}  // namespace

// The pointer leads into `children` and holds only while that vector is unchanged.
const VdfNode* VdfNode::child(std::string_view name) const {
    for (const VdfNode& entry : children)
        if (sameKey(entry.key, name)) return &entry;
    return nullptr;
}

std::string VdfNode::text(std::string_view name) const {
    const VdfNode* entry = child(name);
    return entry != nullptr && !entry->isObject ? entry->value : std::string();
}

VdfReading parseVdf(std::string_view text) { return Parser(text).run(); }

VdfReading readVdfFile(const std::filesystem::path& file) {
    VdfReading reading;
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) {
        // A missing file can be reported by its status alone, with no error code; ENOENT then
        // supplies the text.
        reading.error = std::strerror(ec ? ec.value() : ENOENT);
        return reading;
    }
    if (!std::filesystem::is_regular_file(status)) {
        reading.error = "not a regular file";
        return reading;
    }
    const auto tooLarge = [&reading] {
        reading.error = "larger than " + std::to_string(kVdfMaxBytes >> 20) + " MiB";
        return reading;
    };
    // On failure file_size gives the largest possible number, so `ec` is tested after it to keep
    // that from passing for a huge file.
    if (std::filesystem::file_size(file, ec) > kVdfMaxBytes && !ec) return tooLarge();
    const auto bytes = platform::readRegularFile(file);
    if (!bytes) {
        reading.error = std::strerror(errno != 0 ? errno : EIO);
        return reading;
    }
    // The file may have grown since its size was asked; exactly kVdfMaxBytes is still accepted.
    if (bytes->size() > kVdfMaxBytes) return tooLarge();
    return parseVdf(*bytes);
}

}  // namespace rookvale::locate
