// The mod name box (textBox_mod_name): the typing filter, and renaming the
// mod when the box is left with another name.
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

#include "app/use_cases.h"
#include "storage/naming.h"
#include "window/MyForm.h"
#include "window/QtText.h"
#include "window/WindowFrontEnd.h"

namespace Project1 {

namespace {

// Whatever way text reaches the mod name box (typed, pasted, dropped, put in
// by an input method), only the characters of a mod name stay in it.
// Every character dropped is said on the status line, blanks and line breaks
// in words.
class ModNameValidator final : public QValidator {
public:
    ModNameValidator(MyForm& form, QObject* parent) : QValidator(parent), form_(form) {}

    State validate(QString& input, int& pos) const override {
        QString kept;
        kept.reserve(input.size());
        int keptBeforeCursor = 0;
        QString dropped;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c == QLatin1Char('\b') || !rookvale::passesTypingFilter(c.unicode())) {
                if (c != QLatin1Char('\b')) dropped += c;
                continue;
            }
            kept.append(c);
            if (i < pos) ++keptBeforeCursor;
        }
        if (kept.size() != input.size()) {
            input = kept;
            pos = keptBeforeCursor;
        }
        if (!dropped.isEmpty()) form_.SetStatus(qs(rookvale::droppedCharacterText(dropped.toStdString())));
        return Acceptable;
    }

private:
    MyForm& form_;
};

}  // namespace

void MyForm::wireModNameBox() {
    textBox_mod_name->setValidator(new ModNameValidator(*this, textBox_mod_name));
    textBox_mod_name->installEventFilter(this);
}

bool MyForm::modNameBoxEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            // Keys that insert no printable character (shortcuts such as
            // Ctrl+V, Tab, the arrows) go on to the box; the pasted text
            // itself passes the validator.
            const QString typed = static_cast<QKeyEvent*>(event)->text();
            for (const QChar c : typed)
                if ((c.isPrint() || c.isSurrogate()) && textBox_mod_name_KeyPress(c)) return true;
            return false;
        }
        case QEvent::FocusIn:
            // A context menu taking the focus for a moment is no new visit.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) textBox_mod_name_GotFocus();
            return false;
        case QEvent::FocusOut:
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) textBox_mod_name_LostFocus();
            return false;
        default: return false;
    }
}

bool MyForm::textBox_mod_name_KeyPress(QChar typed) {
    const bool dropped = !rookvale::passesTypingFilter(typed.unicode());
    // Nothing disappears without a word.
    if (dropped) SetStatus(qs(rookvale::droppedCharacterText(QString(typed).toStdString())));
    return dropped;
}

void MyForm::textBox_mod_name_GotFocus() { tempModName = textBox_mod_name->text(); }

void MyForm::textBox_mod_name_LostFocus() {
    const QString text = textBox_mod_name->text();
    if (text == tempModName) return;
    WindowFrontEnd ui(*this);
    session_->rename(text.toStdString(), ui);
}

}  // namespace Project1
