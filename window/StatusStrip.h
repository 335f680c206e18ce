#pragma once
// The status strip at the window's foot, owning its controls: the status line,
// the upload's progress, the note of a Workshop listing that failed and the
// mods folder button with its menu (which the window fills when it opens).
#include <QStatusBar>
#include <optional>

#include "window/FontCell.h"

class QLabel;
class QMenu;
class QProgressBar;
class QToolButton;

namespace Project1 {

class StatusStrip : public QStatusBar {
    Q_OBJECT

public:
    StatusStrip(const FontCell& cell, QWidget* parent);

    void setStatus(const QString& text);
    // The submission's share sent, in thousandths; nothing hides the bar.
    void showProgress(std::optional<int> thousandths);
    // A listing that did not hear from Steam: its note, and why on hover;
    // an empty text hides the note.
    void showWorkshopNote(const QString& text, const QString& details);
    // The mods folder in use (shortened in the middle where long) and, on
    // hover, its whole path and why it is used.
    void showModsFolder(const QString& folder, const QString& tip);
    QMenu* modsFolderMenu() const;

signals:
    void modsFolderMenuAboutToShow();

private:
    FontCell cell_;
    QLabel* toolStripStatusLabel1 = nullptr;
    QProgressBar* progressBar_upload = nullptr;
    QLabel* label_workshop_note = nullptr;
    QToolButton* toolStripDropDownButton_mods_folder = nullptr;
};

}  // namespace Project1
