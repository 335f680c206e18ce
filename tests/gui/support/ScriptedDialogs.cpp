/*
 * Stands in for the window's real dialogs. Each dialog shown through messageBox, openFile or
 * chooseFolder is added to calls_ and takes the front answer of its queue; with the queue empty,
 * the test is marked failed and a fallback goes back to the window. The outcome boxes pass through
 * messageBox and then complete the record it left last in calls_. Showing a folder or choosing a
 * link is answered by a public flag instead of a queue.
 */
#include "support/ScriptedDialogs.h"

#include <QTest>

namespace guitest {

void ScriptedDialogs::answerMessage(Answer answer) { messageAnswers_.push_back(answer); }
void ScriptedDialogs::answerFile(std::optional<QString> path) { fileAnswers_.push_back(std::move(path)); }
void ScriptedDialogs::answerFolder(std::optional<QString> folder) { folderAnswers_.push_back(std::move(folder)); }

QList<ScriptedDialogs::Call> ScriptedDialogs::messageBoxes() const {
    // Outcome boxes are included, since they are recorded with the same kind.
    QList<Call> boxes;
    for (const Call& call : calls_)
        if (call.kind == Kind::MessageBox) boxes.append(call);
    return boxes;
}

bool ScriptedDialogs::allAnswersUsed() const {
    return messageAnswers_.empty() && fileAnswers_.empty() && folderAnswers_.empty();
}

void ScriptedDialogs::failUnexpected(const Call& call) {
    QString what;
    // ShowFolder has no case because showFolder needs no queued answer and so never comes here.
    switch (call.kind) {
        case Kind::MessageBox:
            what = QStringLiteral("message box \"%1\" / \"%2\" (%3, %4)")
                       .arg(call.caption, call.text, QString::fromLatin1(toString(call.buttons)),
                            QString::fromLatin1(toString(call.icon)));
            break;
        case Kind::OpenFile:
            what = QStringLiteral("file dialog \"%1\" (%2)").arg(call.settings.title, call.settings.filter);
            break;
        case Kind::ChooseFolder: what = QStringLiteral("folder picker"); break;
    }
    // Kept in a named variable because both calls below use its pointer.
    const QByteArray message = ("Unexpected dialog, no answer queued: " + what).toUtf8();
    qWarning("%s", message.constData());
    // Marks the running test function as failed; the window gets a harmless
    // answer (Cancel / nothing chosen) and goes on, so the test never blocks.
    QTest::qFail(message.constData(), __FILE__, __LINE__);
}

ScriptedDialogs::Answer ScriptedDialogs::messageBox(QWidget*, const QString& text, const QString& caption,
                                                    Buttons buttons, Icon icon) {
    Call call;
    call.kind = Kind::MessageBox;
    call.text = text;
    call.caption = caption;
    call.buttons = buttons;
    call.icon = icon;
    // Settled before the answer is popped, and stored before any failure is reported, so calls()
    // also holds the unexpected boxes.
    call.expected = !messageAnswers_.empty();
    calls_.append(call);
    if (!call.expected) {
        failUnexpected(call);
        // The fallback is an answer the box could really give: Ok for an Ok box, Cancel for
        // YesNoCancel, and No for the three yes/no variants.
        if (buttons == Buttons::Ok) return Answer::Ok;
        return buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No;  // nothing happens
    }
    const Answer answer = messageAnswers_.front();
    messageAnswers_.pop_front();
    return answer;
}

// Shared by the file dialog and the folder picker, each passing its own queue. A queued
// std::nullopt and an empty queue both return nothing, but only the empty queue fails the test and
// records expected as false.
std::optional<QString> ScriptedDialogs::takePath(std::deque<std::optional<QString>>& answers, Call call) {
    call.expected = !answers.empty();
    calls_.append(call);
    if (!call.expected) {
        failUnexpected(call);
        return std::nullopt;
    }
    auto answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedDialogs::outcomeBox(QWidget* owner, const QString& text, const QString& caption, const QString& details) {
    // Uses up one queued message answer, whose value is dropped, so a test must queue one for each
    // outcome box too.
    messageBox(owner, text, caption, Buttons::Ok, Icon::Warning);
    // messageBox appends exactly one record on every path, so the last one is this box.
    calls_.last().details = details;
}

bool ScriptedDialogs::outcomeBoxWithLink(QWidget* owner, const QString& text, const QString& caption,
                                         const QString& details, const QString& linkButton) {
    outcomeBox(owner, text, caption, details);
    // Must follow outcomeBox, which creates the record. The result comes from followLinks,
    // whatever message answer was queued.
    calls_.last().linkButton = linkButton;
    return followLinks;
}

std::optional<QString> ScriptedDialogs::openFile(QWidget*, const Project1::FileDialogSettings& settings) {
    Call call;
    call.kind = Kind::OpenFile;
    call.settings = settings;
    return takePath(fileAnswers_, call);
}

std::optional<QString> ScriptedDialogs::chooseFolder(QWidget*, const QString& title) {
    Call call;
    call.kind = Kind::ChooseFolder;
    // The title is found in settings.title of the record, not in caption.
    call.settings.title = title;
    return takePath(folderAnswers_, call);
}

bool ScriptedDialogs::showFolder(const QString& folder) {
    Call call;
    call.kind = Kind::ShowFolder;
    call.folder = folder;
    // Leaves expected at true, as no queue is involved.
    calls_.append(call);
    return folderOpens;
}

const char* toString(Project1::Dialogs::Answer answer) {
    switch (answer) {
        case Project1::Dialogs::Answer::Ok: return "Ok";
        case Project1::Dialogs::Answer::Yes: return "Yes";
        case Project1::Dialogs::Answer::No: return "No";
        case Project1::Dialogs::Answer::Cancel: return "Cancel";
    }
    // Reached only by a value outside the named answers.
    return "?";
}

const char* toString(Project1::Dialogs::Buttons buttons) {
    switch (buttons) {
        case Project1::Dialogs::Buttons::Ok: return "Ok";
        case Project1::Dialogs::Buttons::YesNo: return "YesNo";
        case Project1::Dialogs::Buttons::YesNoDefaultNo: return "YesNoDefaultNo";
        case Project1::Dialogs::Buttons::YesNoMustAnswer: return "YesNoMustAnswer";
        case Project1::Dialogs::Buttons::YesNoCancel: return "YesNoCancel";
    }
    return "?";
}

const char* toString(Project1::Dialogs::Icon icon) {
    // Any icon other than Question reads as Warning.
    return icon == Project1::Dialogs::Icon::Question ? "Question" : "Warning";
}

}  // namespace guitest
