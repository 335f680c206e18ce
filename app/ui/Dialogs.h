#pragma once
// Every message box and file or folder dialog of the window goes through this
// one interface, so that tests can answer them.
#include <QString>
#include <optional>

class QWidget;

namespace Project1 {

struct FileDialogSettings {
    QString filter;  // "description|pattern", e.g. ".png File|*.png"
    QString title;
};

class Dialogs {
public:
    enum class Buttons { Ok, YesNo };
    enum class Icon { Warning, Question };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~Dialogs() = default;
    virtual Answer messageBox(QWidget* owner, const QString& text, const QString& caption, Buttons buttons,
                              Icon icon) = 0;
    // The chosen file's full path, or nothing when the user does not confirm.
    virtual std::optional<QString> openFile(QWidget* owner, const FileDialogSettings& settings) = 0;
    // The chosen folder, or nothing when the user does not confirm.
    virtual std::optional<QString> chooseFolder(QWidget* owner) = 0;
};

// The real dialogs of the desktop.
class DesktopDialogs final : public Dialogs {
public:
    Answer messageBox(QWidget* owner, const QString& text, const QString& caption, Buttons buttons,
                      Icon icon) override;
    std::optional<QString> openFile(QWidget* owner, const FileDialogSettings& settings) override;
    std::optional<QString> chooseFolder(QWidget* owner) override;
};

}  // namespace Project1
