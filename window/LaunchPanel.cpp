// The launch window's panel: the mod list, its commands, F5 and type-ahead.
// Type-ahead: typed letters jump to the first row whose name starts with them
// (upper and lower case alike); after a pause as long as the desktop's
// keyboard input interval the next letter starts a new search, as in the
// desktop's own lists.
#include "window/LaunchPanel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>

#include "app/modlist.h"
#include "window/ModListRows.h"

namespace Project1 {
namespace {

constexpr int kButtonWidth = 150;
constexpr int kButtonHeight = 45;
constexpr int kTopMargin = 5;

// The list's columns; the fifth holds the Workshop item ID and is never shown.
struct Column {
    const char* header;
    int width;
};
constexpr Column kColumns[] = {{"Mod Name", 171}, {"On Steam", 82}, {"Local copy", 66}, {"Error", 420}};

// A bottom-row button: the designed size where the window has room for it
// (larger where its text needs more), no smaller than its text where not.
class RowButton final : public QPushButton {
public:
    RowButton(const QString& text, QSize designed, QWidget* parent) : QPushButton(text, parent), designed_(designed) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return designed_.expandedTo(QPushButton::sizeHint()); }
    QSize minimumSizeHint() const override { return {QPushButton::sizeHint().width(), sizeHint().height()}; }

private:
    QSize designed_;
};

class ListTypeAhead final : public QObject {
public:
    explicit ListTypeAhead(QTreeWidget* list) : QObject(list), list_(list) { list->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != list_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        const QString text = key->text();
        if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); })) return false;
        const bool fresh = !sinceLastKey_.isValid() || sinceLastKey_.elapsed() > QApplication::keyboardInputInterval();
        // A space only continues a search; on its own it keeps its list meaning.
        if (fresh && text.trimmed().isEmpty()) return false;
        if (fresh) typed_.clear();
        typed_ += text;
        sinceLastKey_.start();
        for (int row = 0; row < list_->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = list_->topLevelItem(row);
            if (item->text(0).startsWith(typed_, Qt::CaseInsensitive)) {
                list_->setCurrentItem(item);  // selects this row alone
                list_->scrollToItem(item);
                break;
            }
        }
        return true;
    }

private:
    QTreeWidget* list_;
    QString typed_;
    QElapsedTimer sinceLastKey_;
};

}  // namespace

QPushButton* makeRowButton(QWidget* panel, const FontCell& cell, const char* name, const char* text) {
    auto* button = new RowButton(QString::fromLatin1(text), cell.size(kButtonWidth, kButtonHeight), panel);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

void altShortcut(QPushButton* button, QWidget* panel, Qt::Key key) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | key), panel);
    shortcut->setObjectName(button->objectName() + QStringLiteral("_shortcut"));
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (!button->isVisible() || !button->isEnabled()) return;
        // As a click does, the button takes the focus first: the field being
        // edited takes its edit (a mod name renames, a description fills its
        // slot, a number is read) before the command runs.
        button->setFocus(Qt::ShortcutFocusReason);
        button->animateClick();
    });
}

QHBoxLayout* buttonRow(const FontCell& cell, std::initializer_list<QWidget*> buttons) {
    auto* row = new QHBoxLayout;
    row->setSpacing(cell.x(6));
    for (QWidget* button : buttons) {
        if (button)
            row->addWidget(button);
        else
            row->addStretch(1);
    }
    return row;
}

QVBoxLayout* panelColumn(const FontCell& cell, QWidget* panel) {
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(cell.x(5), cell.y(kTopMargin), cell.x(5), cell.y(4));
    column->setSpacing(cell.y(5));
    return column;
}

LaunchPanel::LaunchPanel(const FontCell& cell, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("panel_launch_window"));
    button_quit = makeRowButton(this, cell, "button_quit", "Quit");
    button_delete_mod = makeRowButton(this, cell, "button_delete_mod", "Delete Mod");
    button_edit_mod1 = makeRowButton(this, cell, "button_edit_mod1", "Edit Mod");

    listView_mods = new QTreeWidget(this);
    listView_mods->setObjectName(QStringLiteral("listView_mods"));
    listView_mods->setMinimumSize(cell.size(300, 100));
    listView_mods->setAccessibleName(QStringLiteral("Mods"));
    listView_mods->setRootIsDecorated(false);
    listView_mods->setItemsExpandable(false);
    listView_mods->setUniformRowHeights(true);
    listView_mods->setSortingEnabled(false);
    listView_mods->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView_mods->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listView_mods->setBackgroundRole(QPalette::Base);
    // A row's Workshop item ID is data of the row, in no column, so that
    // neither the eye nor a screen reader meets it.
    listView_mods->setColumnCount(ColumnCount);
    QStringList headers;
    for (const Column& column : kColumns) headers << QString::fromLatin1(column.header);
    listView_mods->setHeaderLabels(headers);
    QHeaderView* header = listView_mods->header();
    header->setSectionsClickable(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    // The widths are laid out for a 6-pixel font cell and scale with it. Where
    // the font's own letters run wider than its cell says, "On Steam" and
    // "Local copy" grow until "Loading failed" fits, and "Error" gives up the
    // same room, so the row still fits the list.
    const QFontMetrics metrics(listView_mods->font());
    const int cellPadding = 2 * listView_mods->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 10;
    int widths[ColumnCount];
    int grown = 0;
    for (int i = 0; i < ColumnCount; ++i) {
        widths[i] = cell.x(kColumns[i].width);
        if (i == 1 || i == 2) {
            const int needed =
                std::max(metrics.horizontalAdvance(QString::fromLatin1(rookvale::kLoadingFailed.data(),
                                                                       qsizetype(rookvale::kLoadingFailed.size()))),
                         metrics.horizontalAdvance(QString::fromLatin1(kColumns[i].header))) +
                cellPadding;
            if (needed > widths[i]) {
                grown += needed - widths[i];
                widths[i] = needed;
            }
        }
    }
    widths[3] -= grown;
    for (int i = 0; i < ColumnCount; ++i) {
        header->setSectionResizeMode(i, QHeaderView::Interactive);
        listView_mods->setColumnWidth(i, widths[i]);
    }
    // "Error" takes whatever width the list has beyond the other columns (the
    // designed width in the designed window), so a smaller window shows no
    // scroll bar for empty room; it scrolls only once the others fill it.
    errorColumnMinimum_ = metrics.horizontalAdvance(QString::fromLatin1(kColumns[ErrorColumn].header)) + cellPadding;
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (column != ErrorColumn) fitErrorColumn();
    });
    listView_mods->viewport()->installEventFilter(this);
    listView_mods->installEventFilter(this);

    button_create_new_mod = makeRowButton(this, cell, "button_create_new_mod", "Create New Mod");
    QVBoxLayout* launchColumn = panelColumn(cell, this);
    launchColumn->addWidget(listView_mods, 1);
    launchColumn->addLayout(
        buttonRow(cell, {button_create_new_mod, button_edit_mod1, button_delete_mod, nullptr, button_quit}));
    altShortcut(button_create_new_mod, this, Qt::Key_N);
    altShortcut(button_edit_mod1, this, Qt::Key_E);
    altShortcut(button_delete_mod, this, Qt::Key_D);
    altShortcut(button_quit, this, Qt::Key_Q);
    button_create_new_mod->hide();
    button_edit_mod1->setEnabled(false);
    button_delete_mod->setEnabled(false);
    button_quit->hide();

    setTabOrder(listView_mods, button_create_new_mod);
    setTabOrder(button_create_new_mod, button_edit_mod1);
    setTabOrder(button_edit_mod1, button_delete_mod);
    setTabOrder(button_delete_mod, button_quit);

    connect(button_create_new_mod, &QPushButton::clicked, this, &LaunchPanel::createClicked);
    connect(button_edit_mod1, &QPushButton::clicked, this, &LaunchPanel::editClicked);
    connect(button_delete_mod, &QPushButton::clicked, this, &LaunchPanel::deleteClicked);
    connect(button_quit, &QPushButton::clicked, this, &LaunchPanel::quitClicked);
    connect(listView_mods, &QTreeWidget::itemSelectionChanged, this, &LaunchPanel::selectionChanged);
    // Double-click or Enter on a row opens it as "Edit Mod" does, where that
    // button allows it (Enter: eventFilter).
    connect(listView_mods, &QTreeWidget::itemDoubleClicked, this, [this] { openChosenRow(); });

    // F5 empties the list and runs the launch check again.
    auto* rescan = new QShortcut(QKeySequence::Refresh, this);
    rescan->setObjectName(QStringLiteral("shortcut_rescan"));
    rescan->setContext(Qt::WidgetWithChildrenShortcut);
    connect(rescan, &QShortcut::activated, this, [this] {
        // Not while a command holds the list.
        if (isVisible() && listView_mods->isEnabled()) emit rescanRequested();
    });
    new ListTypeAhead(listView_mods);
}

void LaunchPanel::clearRows() { listView_mods->clear(); }
void LaunchPanel::addRows(const QList<QTreeWidgetItem*>& rows) { listView_mods->addTopLevelItems(rows); }
int LaunchPanel::rowCount() const { return listView_mods->topLevelItemCount(); }
QTreeWidgetItem* LaunchPanel::row(int index) const { return listView_mods->topLevelItem(index); }
QTreeWidgetItem* LaunchPanel::firstSelectedRow() const { return Project1::firstSelectedRow(listView_mods); }

void LaunchPanel::focusRowOf(const std::string& name) {
    // No mod folder has an empty name: nothing to look for among the rows.
    if (QTreeWidgetItem* found = name.empty() ? nullptr : rowOfFolder(listView_mods, name)) {
        listView_mods->setCurrentItem(found);
        listView_mods->scrollToItem(found);
    }
    listView_mods->setFocus(Qt::OtherFocusReason);
}

void LaunchPanel::setRowCommandsEnabled(bool enabled) {
    button_edit_mod1->setEnabled(enabled);
    button_delete_mod->setEnabled(enabled);
}

void LaunchPanel::lock() {
    // The selection must not change while the command runs.
    for (QWidget* control : {static_cast<QWidget*>(button_edit_mod1), static_cast<QWidget*>(button_quit),
                             static_cast<QWidget*>(button_delete_mod), static_cast<QWidget*>(button_create_new_mod),
                             static_cast<QWidget*>(listView_mods)})
        control->setEnabled(false);
}

void LaunchPanel::unlock() {
    button_quit->setEnabled(true);
    button_create_new_mod->setEnabled(true);
    listView_mods->setEnabled(true);
}

bool LaunchPanel::locked() const { return !listView_mods->isEnabled(); }

void LaunchPanel::showCommands() {
    button_create_new_mod->show();
    button_quit->show();
    setRowCommandsEnabled(false);
}

void LaunchPanel::openChosenRow() {
    // Only where "Edit Mod" is usable.
    if (button_edit_mod1->isEnabled()) button_edit_mod1->click();
}

void LaunchPanel::fitErrorColumn() {
    int others = 0;
    for (int i = 0; i < ErrorColumn; ++i) others += listView_mods->columnWidth(i);
    listView_mods->setColumnWidth(ErrorColumn,
                                  std::max(errorColumnMinimum_, listView_mods->viewport()->width() - others));
}

bool LaunchPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == listView_mods->viewport() && event->type() == QEvent::Resize) fitErrorColumn();
    // A cell cut short by its column shows its whole text on hover.
    if (watched == listView_mods->viewport() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex cell = listView_mods->indexAt(help->pos());
        const QString text = cell.data().toString();
        const int room = listView_mods->visualRect(cell).width() -
                         2 * listView_mods->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) - 2;
        if (cell.isValid() && listView_mods->fontMetrics().horizontalAdvance(text) > room)
            QToolTip::showText(help->globalPos(), text, listView_mods->viewport());
        else
            QToolTip::hideText();
        return true;
    }
    if (watched == listView_mods && event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && listView_mods->currentItem()) {
            // The row the keyboard is on, also where Tab brought it there
            // without selecting it.
            if (!listView_mods->currentItem()->isSelected())
                listView_mods->setCurrentItem(listView_mods->currentItem());
            openChosenRow();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace Project1
