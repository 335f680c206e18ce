#include "window/QtText.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace Project1 {

QString multiLineText(const QPlainTextEdit* box) {
    QString text = box->document()->toRawText();
    for (QChar& c : text) {
        // Paragraph and line separators (Enter, Shift+Enter) are the box's line breaks.
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
    }
    return text;
}

}  // namespace Project1
