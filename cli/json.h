#pragma once
// A small streaming writer of one JSON document, for the --json outputs.
// Strings go in as UTF-8; convert narrow (Windows-1252) text with
// platform::ansiToUtf8 first.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace rookvale::cli {

// C0 and C1 control characters and DEL: tab, line breaks, terminal escapes.
bool isControlCharacter(char32_t cp);

// `text` as a JSON string literal, quotes included. Control characters are
// escaped; bytes that are not valid UTF-8 become U+FFFD so that the document
// stays valid.
std::string jsonQuoted(std::string_view text);

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);             // inside an object, before its value
    void string(std::string_view utf8);
    void number(std::string_view decimalText);   // written as given: "1.5", "-3"
    void boolean(bool value);

private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);

    std::ostream& out_;
    std::vector<bool> firstInScope_;  // one entry per open object or array
    bool afterKey_ = false;
};

}  // namespace rookvale::cli
