#include "window/ErrorProvider.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QWidget>

namespace Project1 {

ErrorProvider::ErrorProvider(QObject* parent) : QObject(parent) {}

ErrorProvider::~ErrorProvider() {
    blockSignals(true);  // the window that listens is going too
    // keys() returns a separate list, so remove() can erase from the hash during the loop.
    const auto controls = marks_.keys();
    for (QWidget* control : controls) remove(control);
}

void ErrorProvider::SetError(QWidget* control, const QString& text) {
    if (!control) return;
    if (text.isEmpty()) {
        remove(control);
        control->setAccessibleDescription(QString());
        describeThroughReader(control);
        return;
    }
    // Read by screen readers with the control.
    control->setAccessibleDescription(text);
    auto it = marks_.find(control);
    if (it == marks_.end()) {
        // The icon is a sibling of the control, so it can stand outside the
        // control's own rectangle.
        QWidget* host = control->parentWidget() ? control->parentWidget() : control;
        auto* icon = new QLabel(host);
        icon->setObjectName(control->objectName() + QStringLiteral("_error"));
        const QIcon picture = control->style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, control);
        icon->setPixmap(picture.pixmap(kIconSize, kIconSize));
        icon->setFixedSize(kIconSize, kIconSize);
        icon->setScaledContents(true);
        icon->setFocusPolicy(Qt::NoFocus);
        control->installEventFilter(this);
        connect(control, &QObject::destroyed, this, [this, control] {
            const auto gone = marks_.find(control);
            if (gone == marks_.end()) return;
            // Going with its window: nothing to tell.
            delete gone->icon.data();
            marks_.erase(gone);
        });
        it = marks_.insert(control, Mark{text, icon});
        icon->setToolTip(text);
        place(control, icon);
        describeThroughReader(control);
        emit marksChanged();
        return;
    }
    it->text = text;
    if (it->icon) {
        it->icon->setToolTip(text);
        it->icon->setAccessibleName(text);
        place(control, it->icon);
    }
    describeThroughReader(control);
}

void ErrorProvider::readBy(QWidget* control, QWidget* reader) {
    readers_.insert(control, reader);
    readFor_.insert(reader, control);
    reader->installEventFilter(this);
    if (auto* box = qobject_cast<QLineEdit*>(control))
        connect(box, &QLineEdit::textChanged, this, [this, control] { describeThroughReader(control); });
    describeThroughReader(control);
}

// The reader's description: the mark's reason, the control's text, and then
// the reader's tooltip, which a description of its own would hide.
void ErrorProvider::describeThroughReader(QWidget* control) const {
    QWidget* reader = readers_.value(control);
    if (!reader) return;
    QStringList lines;
    for (const QString& line : {error(control), control->property("text").toString()})
        if (!line.isEmpty()) lines << line;
    if (!lines.isEmpty() && !reader->toolTip().isEmpty()) lines << reader->toolTip();
    reader->setAccessibleDescription(lines.join(QLatin1Char('\n')));
}

// An unmarked control yields a default Mark, hence an empty text, and no entry is added.
QString ErrorProvider::error(QWidget* control) const { return marks_.value(control).text; }

QLabel* ErrorProvider::iconFor(QWidget* control) const {
    const auto it = marks_.constFind(control);
    return it == marks_.cend() ? nullptr : it->icon.data();
}

void ErrorProvider::place(QWidget* control, QLabel* icon) const {
    if (icon->parentWidget() == control) {
        icon->move(control->width() - kIconSize, (control->height() - kIconSize) / 2);
    } else {
        const QRect box = control->geometry();
        // QRect::right() is left + width - 1, hence the + 1. A control at (10, 20) sized 100 x 24
        // gets its icon at (110, 24).
        icon->move(box.right() + 1 + kPadding, box.top() + (box.height() - kIconSize) / 2);
    }
    // isVisibleTo() does not need the window to be on screen, so a mark set before it opens is
    // ready when it does.
    icon->setVisible(control->isVisibleTo(icon->parentWidget()) || icon->parentWidget() == control);
    icon->raise();
}

void ErrorProvider::remove(QWidget* control) {
    const auto it = marks_.find(control);
    if (it == marks_.end()) return;
    delete it->icon.data();
    marks_.erase(it);
    control->removeEventFilter(this);
    // Without this, a control marked again would carry a second connection.
    disconnect(control, &QObject::destroyed, this, nullptr);
    emit marksChanged();
}

bool ErrorProvider::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn: {
            // Said on the status line, for whoever works without the mouse.
            const auto* focus = static_cast<QFocusEvent*>(event);
            // Not when the focus comes back by itself (after a save, a popup).
            bool say = focus->reason() != Qt::PopupFocusReason && focus->reason() != Qt::OtherFocusReason &&
                       focus->reason() != Qt::ActiveWindowFocusReason;
            // The control a reader takes the focus for, when Tab reaches the
            // reader (a click on it asks for its own command).
            QWidget* marked = static_cast<QWidget*>(watched);
            if (const auto reader = readFor_.constFind(watched); reader != readFor_.cend()) {
                marked = *reader;
                say = focus->reason() == Qt::TabFocusReason || focus->reason() == Qt::BacktabFocusReason;
            }
            if (say && marked && marks_.contains(marked)) emit markedControlFocused(error(marked));
            break;
        }
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent: {
            auto* control = static_cast<QWidget*>(watched);
            if (QLabel* icon = iconFor(control)) place(control, icon);
            break;
        }
        default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace Project1
