#pragma once
// A Project1::Dialogs for window tests: the test queues the answers up front,
// every dialog the window opens is recorded, and a dialog nobody expected
// fails the running test loudly (and gets a harmless answer) instead of
// blocking on a real modal box.
//
//     guitest::ScriptedDialogs dialogs;
//     dialogs.answerMessage(Project1::Dialogs::Answer::Yes);   // next message box
//     dialogs.answerFile("/tmp/x/preview.png");                 // next file dialog
//     dialogs.answerFolder(std::nullopt);                       // next folder picker: cancelled
//     Project1::MyForm form(&dialogs);
//     ... click ...
//     QCOMPARE(dialogs.calls().size(), 1);
//     QCOMPARE(dialogs.calls()[0].caption, QStringLiteral("Warning"));
//     QVERIFY(dialogs.allAnswersUsed());
//
// Answers of each kind are used in the order they were queued; the three
// kinds have separate queues.
#include <QList>
#include <QString>
#include <deque>
#include <optional>

#include "window/Dialogs.h"

namespace guitest {

class ScriptedDialogs final : public Project1::Dialogs {
public:
    enum class Kind { MessageBox, OpenFile, ChooseFolder, ShowFolder };

    // One dialog the window opened.
    struct Call {
        Kind kind = Kind::MessageBox;
        QString text;                           // message boxes
        QString caption;                        // message boxes
        Buttons buttons = Buttons::Ok;          // message boxes
        Icon icon = Icon::Warning;              // message boxes
        QString details;                        // outcome boxes: the detailed text
        QString linkButton;                     // outcome boxes: the second button, if any
        Project1::FileDialogSettings settings;  // file dialogs: filter and title; folder pickers: title
        QString folder;                         // ShowFolder: the folder opened in the file manager
        bool expected = true;                   // false when no answer was queued
    };

    // Queue the answer of the next message box / file dialog / folder picker.
    // std::nullopt means the user cancelled the dialog.
    void answerMessage(Answer answer);
    void answerFile(std::optional<QString> path);
    void answerFolder(std::optional<QString> folder);

    // Every dialog opened so far, oldest first.
    const QList<Call>& calls() const { return calls_; }
    // The message boxes only (text, caption, buttons, icon), oldest first.
    QList<Call> messageBoxes() const;
    // True when every queued answer has been used.
    bool allAnswersUsed() const;
    // Forget the recorded calls (queued answers stay).
    void clearCalls() { calls_.clear(); }

    Answer messageBox(QWidget* owner, const QString& text, const QString& caption, Buttons buttons, Icon icon) override;
    void outcomeBox(QWidget* owner, const QString& text, const QString& caption, const QString& details) override;
    // Recorded; answers `followLinks` (the link button chosen or not).
    bool outcomeBoxWithLink(QWidget* owner, const QString& text, const QString& caption, const QString& details,
                            const QString& linkButton) override;
    bool followLinks = false;
    std::optional<QString> openFile(QWidget* owner, const Project1::FileDialogSettings& settings) override;
    std::optional<QString> chooseFolder(QWidget* owner, const QString& title) override;
    // Recorded, never opened.
    void openUrl(const QUrl& url) override { openedUrls.append(url); }
    QList<QUrl> openedUrls;
    // Recorded only; no file manager is started. Answers `folderOpens`.
    bool showFolder(const QString& folder) override;
    bool folderOpens = true;

private:
    void failUnexpected(const Call& call);
    std::optional<QString> takePath(std::deque<std::optional<QString>>& answers, Call call);

    std::deque<Answer> messageAnswers_;
    std::deque<std::optional<QString>> fileAnswers_;
    std::deque<std::optional<QString>> folderAnswers_;
    QList<Call> calls_;
};

// Readable names for test output.
const char* toString(Project1::Dialogs::Answer answer);
const char* toString(Project1::Dialogs::Buttons buttons);
const char* toString(Project1::Dialogs::Icon icon);

}  // namespace guitest
