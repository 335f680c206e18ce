// The mods folder in use: the status strip's button shows it (its full path
// and why it was chosen on hover) and its menu opens it in the file manager,
// switches to another candidate (the game's Proton prefixes, the editor's
// own folder) or to a folder the user picks. The choice is kept for later
// runs in the user's configuration folder.
#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <iostream>
#include <system_error>

#include "platform/appdata.h"
#include "platform/files.h"
#include "window/LaunchPanel.h"
#include "window/MyForm.h"
#include "window/QtText.h"
#include "window/StatusStrip.h"

namespace Project1 {
namespace {

using rookvale::locate::Candidate;
using rookvale::locate::Source;

const QString kCaption = QStringLiteral("Mods Folder");

QString pathText(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

// The home folder as "~", as file managers and shells show it.
QString shortPathText(const std::filesystem::path& path) {
    const QString text = pathText(path);
    const QString home = QDir::homePath();
    if (home.size() > 1 && (text == home || text.startsWith(home + QLatin1Char('/'))))
        return QLatin1Char('~') + text.mid(home.size());
    return text;
}

bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    return a == b || std::filesystem::equivalent(a, b, ec);
}

}  // namespace

void MyForm::takeModsFolderChoice(rookvale::locate::ModsFolderChoice choice) {
    session_->takeModsFolderChoice(std::move(choice));
    if (statusStrip1) showModsFolder();
}

void MyForm::buildModsFolderButton() {
    connect(statusStrip1, &StatusStrip::modsFolderMenuAboutToShow, this, [this] { modsFolderMenu_AboutToShow(); });
    showModsFolder();
}

void MyForm::showModsFolder() {
    const rookvale::locate::ModsFolderChoice& modsFolderChoice = session_->modsFolderChoice();
    QString tip = pathText(modsFolder()) + QLatin1Char('\n') + qs(modsFolderChoice.reason);
    if (!modsFolderChoice.chosen.why.empty()) tip += QStringLiteral("\n") + qs(modsFolderChoice.chosen.why);
    statusStrip1->showModsFolder(shortPathText(modsFolder()), tip);
}

void MyForm::modsFolderMenu_AboutToShow() {
    QMenu* menu = statusStrip1->modsFolderMenu();
    menu->clear();
    qDeleteAll(menu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
    const auto addAction = [menu](const QString& text, const char* name) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    QAction* open = addAction(QStringLiteral("Open in File Manager"), "action_open_mods_folder");
    connect(open, &QAction::triggered, this, [this] {
        // Nothing opened it (no file manager): said, with the path to go to.
        if (!dialogs_->showFolder(pathText(modsFolder())))
            dialogs_->messageBox(this,
                                 QStringLiteral("No file manager opened the mods folder:\n") + pathText(modsFolder()),
                                 kCaption, Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
    });
    menu->addSeparator();

    // While a mod is open, or while the option or variable decides, the
    // folder stays as it is.
    const rookvale::locate::ModsFolderChoice& modsFolderChoice = session_->modsFolderChoice();
    const Source source = modsFolderChoice.chosen.source;
    const bool decidedOutside = source == Source::Option || source == Source::Variable;
    const bool canSwitch = panel_configuration->isHidden() && !decidedOutside;
    std::vector<Candidate> entries = modsFolderChoice.candidates;
    bool listed = false;
    for (const Candidate& candidate : entries) listed = listed || sameFolder(candidate.folder, modsFolder());
    if (!listed) entries.insert(entries.begin(), modsFolderChoice.chosen);
    auto* group = new QActionGroup(menu);  // one folder at a time
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Candidate& candidate = entries[i];
        QAction* entry = addAction(pathText(candidate.folder), "action_mods_folder_candidate");
        entry->setProperty("candidate", int(i));
        entry->setToolTip(decidedOutside ? QStringLiteral("Given by ") + qs(rookvale::locate::sourceWord(source))
                          : candidate.why.empty() ? QStringLiteral("Chosen before")
                                                  : qs(candidate.why));
        entry->setCheckable(true);
        entry->setActionGroup(group);
        entry->setChecked(sameFolder(candidate.folder, modsFolder()));
        entry->setEnabled(canSwitch);
        connect(entry, &QAction::triggered, this, [this, candidate] { useModsFolder(candidate); });
    }
    menu->addSeparator();
    QAction* other = addAction(QStringLiteral("Choose Another Folder..."), "action_choose_mods_folder");
    other->setEnabled(canSwitch);
    connect(other, &QAction::triggered, this, [this] {
        if (const auto chosen = dialogs_->chooseFolder(this, QStringLiteral("Choose the mods folder"))) {
            Candidate candidate;
            candidate.folder = QFile::encodeName(*chosen).toStdString();
            candidate.source = Source::SavedChoice;
            useModsFolder(candidate);
        }
    });
    QAction* automatic = addAction(QStringLiteral("Use the Game's Folder"), "action_automatic_mods_folder");
    automatic->setToolTip(QStringLiteral("The folder the game reads: its Proton prefix when it is installed in Steam"));
    // Whenever the game's folder can be used and is not the one in use.
    const Candidate game = rookvale::locate::gamesFolder(modsFolderChoice.candidates).first;
    std::error_code ec;
    automatic->setEnabled(canSwitch && !sameFolder(game.folder, modsFolder()) &&
                          (std::filesystem::is_directory(game.folder, ec) || game.source == Source::AppData));
    connect(automatic, &QAction::triggered, this, [this] { useModsFolder(std::nullopt); });
    // Which Steam library publishes, as the last launch check found it.
    const QString steamLine = QString::fromStdString(rookvale::steamStatusLine(session_->steamStatus()));
    if (!steamLine.isEmpty()) {
        menu->addSeparator();
        QAction* steam = addAction(steamLine, "action_steam_library");
        steam->setToolTip(QString::fromStdString(rookvale::steamStatusDetail(session_->steamStatus())));
        steam->setEnabled(false);
    }
}

void MyForm::useModsFolder(const std::optional<Candidate>& candidate) {
    // A folder that is not there yet is made, once the user knows where.
    std::error_code ec;
    if (candidate && !std::filesystem::is_directory(candidate->folder, ec) &&
        dialogs_->messageBox(this,
                             QStringLiteral("This mods folder does not exist yet:\n") + pathText(candidate->folder) +
                                 QStringLiteral("\n\nCreate it and use it?"),
                             kCaption, Dialogs::Buttons::YesNo, Dialogs::Icon::Question) != Dialogs::Answer::Yes)
        return;
    const std::optional<rookvale::Failure> failed =
        candidate ? rookvale::app::keepModsFolderChoice(session_->environment(), *candidate)
                  : rookvale::app::forgetModsFolderChoice(session_->environment());
    if (failed) {
        dialogs_->messageBox(this, qs(failed->reason), kCaption, Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
        return;
    }
    takeModsFolderChoice(rookvale::app::findModsFolder(session_->environment()));
    panel_launch_window->clearRows();
    checkLaunchSuccess();
    tellPassedOverChoices();
}

void MyForm::tellPassedOverChoices() {
    bool forget = false;
    rookvale::locate::ModsFolderChoice& modsFolderChoice = session_->modsFolderChoice();
    for (const rookvale::locate::Refusal& refused : modsFolderChoice.refused) {
        const QString text = QStringLiteral("\n") + pathText(refused.folder) +
                             QStringLiteral("\n\nThe editor uses this folder now:\n") + pathText(modsFolder());
        if (refused.source != Source::SavedChoice) {
            dialogs_->messageBox(
                this, qs(rookvale::locate::sourceWord(refused.source)) + QStringLiteral(" names no folder:") + text,
                kCaption, Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
            continue;
        }
        // A choice that has gone is not asked about at every start: Yes
        // goes back to the game's folder for good. No keeps it (a drive
        // that is not plugged in yet).
        forget =
            dialogs_->messageBox(this,
                                 QStringLiteral("The mods folder chosen before is gone:") + text +
                                     QStringLiteral("\n\nGo back to the game's folder and forget the folder "
                                                    "chosen before?"),
                                 kCaption, Dialogs::Buttons::YesNo, Dialogs::Icon::Question) == Dialogs::Answer::Yes;
    }
    if (forget && !rookvale::app::forgetModsFolderChoice(session_->environment())) modsFolderChoice.refused.clear();
}

}  // namespace Project1
