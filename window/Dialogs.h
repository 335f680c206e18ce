#pragma once
// Every message box and file or folder dialog of the window goes through this
// one interface, so that tests can answer them; so does opening a folder in
// the file manager.
#include <QString>
#include <QUrl>
#include <map>
#include <optional>

class QWidget;

namespace Project1 {

struct FileDialogSettings {
    QString filter;  // "description|pattern", e.g. ".png File|*.png"
    QString title;
};

class Dialogs {
public:
    // The Yes/No questions differ in what the keyboard answers:
    //   YesNo            Enter: Yes, Escape: No.
    //   YesNoDefaultNo   Enter: No, Escape: No; for a Yes that cannot be undone.
    //   YesNoMustAnswer  Enter: Yes; Escape and the box's close button do
    //                    nothing, since either answer acts (No drops work).
    //   YesNoCancel      Enter: Yes; Escape and the box's close button: Cancel,
    //                    which takes back what asked (nothing happens).
    enum class Buttons { Ok, YesNo, YesNoDefaultNo, YesNoMustAnswer, YesNoCancel };
    enum class Icon { Warning, Question };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~Dialogs() = default;
    virtual Answer messageBox(QWidget* owner, const QString& text, const QString& caption, Buttons buttons,
                              Icon icon) = 0;
    // An outcome box (OK, warning icon) whose detailed text, shown on demand,
    // says why a command failed; without details a plain outcome box.
    virtual void outcomeBox(QWidget* owner, const QString& text, const QString& caption, const QString& details) {
        (void)details;
        messageBox(owner, text, caption, Buttons::Ok, Icon::Warning);
    }
    // An outcome box with a second button, `linkButton`, beside OK; true
    // when the user chose it.
    virtual bool outcomeBoxWithLink(QWidget* owner, const QString& text, const QString& caption, const QString& details,
                                    const QString& linkButton) = 0;
    // The chosen file's full path, or nothing when the user does not confirm.
    virtual std::optional<QString> openFile(QWidget* owner, const FileDialogSettings& settings) = 0;
    // The chosen folder, or nothing when the user does not confirm; `title`
    // says what the folder is for.
    virtual std::optional<QString> chooseFolder(QWidget* owner, const QString& title) = 0;
    // Hands a web address to the desktop's browser.
    virtual void openUrl(const QUrl& url) = 0;
    // Opens `folder` in the desktop's file manager; false when nothing opened it.
    virtual bool showFolder(const QString& folder) = 0;
};

// The real dialogs of the desktop. Each file dialog (told apart by its
// title) and the folder picker open where the user last chose something.
class DesktopDialogs final : public Dialogs {
public:
    Answer messageBox(QWidget* owner, const QString& text, const QString& caption, Buttons buttons, Icon icon) override;
    void outcomeBox(QWidget* owner, const QString& text, const QString& caption, const QString& details) override;
    bool outcomeBoxWithLink(QWidget* owner, const QString& text, const QString& caption, const QString& details,
                            const QString& linkButton) override;
    std::optional<QString> openFile(QWidget* owner, const FileDialogSettings& settings) override;
    std::optional<QString> chooseFolder(QWidget* owner, const QString& title) override;
    void openUrl(const QUrl& url) override;
    bool showFolder(const QString& folder) override;

private:
    std::map<QString, QString> lastFolders_;  // file dialog title -> folder of the last chosen file
    QString lastChosenFolder_;
};

}  // namespace Project1
