#pragma once
// The core's UTF-8 text as the window's text.
#include <QString>
#include <string_view>

namespace Project1 {

inline QString qs(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace Project1
