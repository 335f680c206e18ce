/*
 * Puts five scrolling pages in a tab control above a row of buttons, and turns the buttons and the
 * save shortcut into signals for the window to act on. Until build has run there is only an empty,
 * hidden panel; the methods that show marks, the first page or the upload state test for their
 * control and do nothing before then. The pages get their controls from the caller's `fillPages`,
 * in the middle of build.
 */
#include "window/ConfigurationPanel.h"

#include <QBoxLayout>
#include <QFrame>
#include <QKeySequence>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <algorithm>

#include "window/AssetPage.h"
#include "window/ConfigurationPage.h"
#include "window/LaunchPanel.h"
#include "window/OtherPage.h"
#include "window/SteamPage.h"

namespace Project1 {
namespace {

// The panel's top margin, in pixels of the 6 x 13 font cell (FontCell scales it).
constexpr int kTopMargin = 5;

// The area a tab page scrolls in. It asks for its page's whole size (Qt's own
// asks for 36 x 24 lines at most), so the window knows what its pages need.
class PageArea final : public QScrollArea {
public:
    // Takes the larger of hint and minimum in each direction, plus the frame on both sides: a hint
    // of 300 x 200 and a minimum of 320 x 150 without a frame give 320 x 200.
    QSize sizeHint() const override {
        if (!widget()) return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) + QSize(frame, frame);
    }
};

// A tab page; where the window is too small for it, it scrolls.
QWidget* makePage(QTabWidget* tabs, QWidget* page, const char* name) {
    // The tab control owns the scroll area and the area owns the page. The page itself is
    // returned, so `pages_` holds the contents while tabControl1->widget() gives the area around
    // them.
    page->setObjectName(QString::fromLatin1(name));
    auto* scroll = new PageArea;
    scroll->setObjectName(QString::fromLatin1(name) + QStringLiteral("_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes through the page, not to its scrolling
    scroll->setWidget(page);
    // The page's own background, not the scroll area's.
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns this property on for the widget it is given.
    page->setAutoFillBackground(false);
    tabs->addTab(scroll, QString::fromLatin1(name));
    return page;
}

}  // namespace

ConfigurationPanel::ConfigurationPanel(const FontCell& cell, QWidget* parent) : QWidget(parent), cell_(cell) {
    setObjectName(QStringLiteral("panel_configuration"));
    // An explicit hide keeps the panel hidden when its parent is shown.
    hide();
}

void ConfigurationPanel::build(const std::function<void()>& fillPages) {
    if (built()) return;
    // Read before any child is made; it decides at the end whether the new children must be shown
    // one by one.
    const bool panelWasHidden = isHidden();
    tabControl1 = new QTabWidget(this);
    tabControl1->setObjectName(QStringLiteral("tabControl1"));
    const char* names[] = {"Configuration", "Sprites", "Sounds", "Steam", "Other"};
    configurationPage_ = new ConfigurationPage;
    steamPage_ = new SteamPage;
    otherPage_ = new OtherPage;
    spritesPage_ = new AssetPage(rookvale::AssetKind::Image);
    soundsPage_ = new AssetPage(rookvale::AssetKind::Sound);
    // This order, that of `names` and that of the Page values must agree, because page() uses a
    // Page as an index into `pages_`.
    const std::array<QWidget*, 5> widgets = {configurationPage_, spritesPage_, soundsPage_, steamPage_, otherPage_};
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        pages_[i] = makePage(tabControl1, widgets[i], names[i]);
    }
    tabControl1->setCurrentIndex(0);

    // The pages exist and sit in their tabs by now, but the buttons don't. Qt's Tab order follows
    // creation by default, so the pages' controls come before the buttons.
    fillPages();

    button_back = makeRowButton(this, cell_, "button_back", "Back");
    button_save_changes = makeRowButton(this, cell_, "button_save_changes", "Upload to Steam");
    button_save_locally = makeRowButton(this, cell_, "button_save_locally", "Export");
    QVBoxLayout* column = panelColumn(cell_, this);
    column->setContentsMargins(cell_.x(3), cell_.y(kTopMargin), cell_.x(5), cell_.y(4));
    column->addWidget(tabControl1, 1);
    column->addLayout(buttonRow(cell_, {button_back, nullptr, button_save_changes, button_save_locally}));
    altShortcut(button_back, this, Qt::Key_B);
    altShortcut(button_save_changes, this, Qt::Key_U);
    altShortcut(button_save_locally, this, Qt::Key_X);
    setTabOrder(button_back, button_save_changes);
    setTabOrder(button_save_changes, button_save_locally);

    connect(button_back, &QPushButton::clicked, this, &ConfigurationPanel::backClicked);
    connect(button_save_locally, &QPushButton::clicked, this, &ConfigurationPanel::exportClicked);
    connect(button_save_changes, &QPushButton::clicked, this, &ConfigurationPanel::uploadClicked);
    auto* save = new QShortcut(QKeySequence::Save, this);
    save->setObjectName(QStringLiteral("shortcut_save"));
    // Only while the panel is shown and holds the focus.
    save->setContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this, &ConfigurationPanel::saveRequested);

    // Children made while the panel is shown would stay hidden otherwise.
    if (!panelWasHidden)
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->show();
}

QWidget* ConfigurationPanel::page(Page which) const { return pages_[static_cast<std::size_t>(which)]; }

void ConfigurationPanel::showFirstPage() {
    if (tabControl1) tabControl1->setCurrentIndex(0);
}

void ConfigurationPanel::showMarkedPages(const QList<QWidget*>& marked) {
    if (!tabControl1) return;
    for (int i = 0; i < tabControl1->count(); ++i) {
        QWidget* page = tabControl1->widget(i);
        // The tab's widget is the scroll area, and isAncestorOf looks through all levels, so a
        // control deep inside the page is found.
        const bool holdsMark =
            std::any_of(marked.begin(), marked.end(), [page](QWidget* control) { return page->isAncestorOf(control); });
        // Icon and tooltip are set on every tab at each call, so a tab whose last mark has gone
        // loses both.
        tabControl1->setTabIcon(
            i, holdsMark ? tabControl1->style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, tabControl1)
                         : QIcon());
        tabControl1->setTabToolTip(i, holdsMark ? QStringLiteral("A field on this page is marked") : QString());
    }
}

void ConfigurationPanel::showUploadAvailability(bool enabled, const QString& tip) {
    // A state given before build is not remembered, so it has to be given again once the button
    // exists.
    if (!button_save_changes) return;
    button_save_changes->setEnabled(enabled);
    button_save_changes->setToolTip(tip);
}

void ConfigurationPanel::resetUploadText() {
    // The same words as build gives the button; a change to one needs the other changed too.
    if (button_save_changes) button_save_changes->setText(QStringLiteral("Upload to Steam"));
}

}  // namespace Project1
