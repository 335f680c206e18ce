#include "window/StatusStrip.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

namespace Project1 {
namespace {

constexpr int kButtonTextWidth = 300;  // pixels of the folder's text; the rest is elided in the middle

// A tool button whose menu arrow, drawn in its corner, gets room of its own
// instead of covering the text's last letter.
class MenuArrowButton final : public QToolButton {
public:
    using QToolButton::QToolButton;
    QSize sizeHint() const override { return withArrowRoom(QToolButton::sizeHint()); }
    QSize minimumSizeHint() const override { return withArrowRoom(QToolButton::minimumSizeHint()); }

private:
    // Room for the arrow on both sides, since the text stays centred.
    QSize withArrowRoom(QSize size) const {
        return {size.width() + 2 * style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this), size.height()};
    }
};

}  // namespace

StatusStrip::StatusStrip(const FontCell& cell, QWidget* parent) : QStatusBar(parent), cell_(cell) {
    setObjectName(QStringLiteral("statusStrip1"));
    setSizeGripEnabled(false);
    toolStripStatusLabel1 = new QLabel(QStringLiteral("Please wait"), this);
    toolStripStatusLabel1->setObjectName(QStringLiteral("toolStripStatusLabel1"));
    addWidget(toolStripStatusLabel1, 1);
    progressBar_upload = new QProgressBar(this);
    progressBar_upload->setObjectName(QStringLiteral("progressBar_upload"));
    progressBar_upload->setAccessibleName(QStringLiteral("Upload progress"));
    progressBar_upload->setRange(0, 1000);
    progressBar_upload->setTextVisible(false);
    progressBar_upload->setFixedWidth(cell.x(200));
    progressBar_upload->hide();
    addPermanentWidget(progressBar_upload);
    label_workshop_note = new QLabel(this);
    label_workshop_note->setObjectName(QStringLiteral("label_workshop_note"));
    label_workshop_note->setContentsMargins(0, 0, 6, 0);
    label_workshop_note->hide();
    addPermanentWidget(label_workshop_note);

    auto* button = new MenuArrowButton(this);
    button->setObjectName(QStringLiteral("toolStripDropDownButton_mods_folder"));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Like the rest of the status strip, outside the keyboard order of the
    // panels; Alt+M opens its menu.
    button->setFocusPolicy(Qt::NoFocus);
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("menu_mods_folder"));
    menu->setToolTipsVisible(true);
    button->setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &StatusStrip::modsFolderMenuAboutToShow);
    addPermanentWidget(button);
    toolStripDropDownButton_mods_folder = button;
}

void StatusStrip::setStatus(const QString& text) { toolStripStatusLabel1->setText(text); }

void StatusStrip::showProgress(std::optional<int> thousandths) {
    progressBar_upload->setVisible(thousandths.has_value());
    if (thousandths) progressBar_upload->setValue(*thousandths);
}

void StatusStrip::showWorkshopNote(const QString& text, const QString& details) {
    label_workshop_note->setVisible(!text.isEmpty());
    label_workshop_note->setText(text);
    label_workshop_note->setToolTip(details);
}

void StatusStrip::showModsFolder(const QString& folder, const QString& tip) {
    QToolButton* button = toolStripDropDownButton_mods_folder;
    QString shown = QFontMetrics(button->font()).elidedText(folder, Qt::ElideMiddle, cell_.x(kButtonTextWidth));
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));  // a "&" of the path is no shortcut
    button->setText(QStringLiteral("&Mods: ") + shown);
    button->setToolTip(tip);
}

QMenu* StatusStrip::modsFolderMenu() const { return toolStripDropDownButton_mods_folder->menu(); }

}  // namespace Project1
