// Renaming a mod through the mod name box, and export.
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QValidator>

#include "window/MyForm.h"
#include "window/ErrorProvider.h"
#include "platform/text.h"
#include "storage/export.h"
#include "storage/naming.h"

namespace Project1 {

namespace {

// Whatever way text reaches the mod name box (typed, pasted, dropped, put in
// by an input method), only the characters of a mod name stay in it.
class ModNameValidator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        QString kept;
        kept.reserve(input.size());
        int keptBeforeCursor = 0;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c == QLatin1Char('\b') || !rookvale::passesTypingFilter(c.unicode())) continue;
            kept.append(c);
            if (i < pos) ++keptBeforeCursor;
        }
        if (kept.size() != input.size()) {
            input = kept;
            pos = keptBeforeCursor;
        }
        return Acceptable;
    }
};

}  // namespace

void MyForm::wireNamingControls() {
    textBox_mod_name->setValidator(new ModNameValidator(textBox_mod_name));
    textBox_mod_name->installEventFilter(this);
    connect(button_save_locally, &QPushButton::clicked, this, [this] { button_save_locally_Click(); });
}

bool MyForm::namingEventFilter(QObject* watched, QEvent* event) {
    if (watched != textBox_mod_name) return false;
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
        default:
            return false;
    }
}

bool MyForm::textBox_mod_name_KeyPress(QChar typed) { return !rookvale::passesTypingFilter(typed.unicode()); }

void MyForm::textBox_mod_name_GotFocus() { tempModName = textBox_mod_name->text(); }

void MyForm::textBox_mod_name_LostFocus() {
    const QString text = textBox_mod_name->text();
    if (text == tempModName) return;
    const rookvale::RenameResult result = rookvale::renameMod(
        modsFolder(), modName, rookvale::platform::utf8ToAnsi(text.toStdString()),
        [this](const std::string& from, const std::string& to) { renameInModsTxt(from, to); });
    errorProvider->SetError(textBox_mod_name, QString::fromUtf8(result.errorMark.data(),
                                                                static_cast<qsizetype>(result.errorMark.size())));
    checkSoundFilesOfMod();
    checkImageFilesOfMod();
}

void MyForm::button_save_locally_Click() {
    if (hasErrorsExport()) {
        SetStatus(std::string("Please fill out all the required fields"));
        dialogs().messageBox(this, QStringLiteral("Please fill out all the required fields"),
                             QStringLiteral("Missing required fields"), Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
        return;
    }
    const auto chosen = dialogs().chooseFolder(this);
    if (!chosen) return;

    // The copy holds what the editor shows: its values are written first.
    // A save that failed has told the user which file; nothing is copied.
    if (!saveIni()) {
        SetStatus(std::string("Could not export mod."));
        return;
    }

    SetStatus(std::string("Exporting mod... Please wait"));
    // Disabling the panel takes the focus from it; it goes back afterwards.
    const QPointer<QWidget> focused = focusWidget();
    panel_configuration->setEnabled(false);
    const auto askReplace = [this](const std::filesystem::path& existing) {
        const QString text = QStringLiteral("The folder \"%1\" already exists. Replace the files in it that have "
                                            "the same names?")
                                 .arg(QString::fromStdString(existing.string()));
        return dialogs().messageBox(this, text, QStringLiteral("Warning"), Dialogs::Buttons::YesNo,
                                    Dialogs::Icon::Question) == Dialogs::Answer::Yes;
    };
    const std::int32_t code =
        rookvale::exportModFolder(modFolder(), std::filesystem::path(chosen->toStdString()), askReplace);
    if (code == 0) {
        SetStatus(std::string("Ready"));
        dialogs().messageBox(this, QStringLiteral("Mod export was successful"), QStringLiteral("Export Status"),
                             Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
    } else {
        SetStatus(std::string("Could not export mod."));
        dialogs().messageBox(this, QStringLiteral("Mod export failed"), QStringLiteral("Export Status"),
                             Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
    }
    panel_configuration->setEnabled(true);
    if (focused) focused->setFocus(Qt::OtherFocusReason);
}

}  // namespace Project1
