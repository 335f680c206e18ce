#pragma once
// The core's UTF-8 text as the window's text, and the text of a multi-line
// box as the files take it.
#include <QString>
#include <string_view>

class QPlainTextEdit;

namespace Project1 {

inline QString qs(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The text of a multi-line box exactly as it stands, its line breaks as line
// feeds. (QPlainTextEdit::toPlainText would turn no-break spaces into plain
// ones, and the files would lose them.)
QString multiLineText(const QPlainTextEdit* box);

}  // namespace Project1
