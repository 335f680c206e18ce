// Type-ahead on the mod list: typed letters jump to the first row whose name
// starts with them (upper and lower case alike); after a pause as long as the
// desktop's keyboard input interval the next letter starts a new search, as
// in the desktop's own lists.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTreeWidget>
#include <algorithm>

#include "window/MyForm.h"

namespace Project1 {
namespace {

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

void MyForm::wireTypeAhead() { new ListTypeAhead(listView_mods); }

}  // namespace Project1
