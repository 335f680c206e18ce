#pragma once
// The window's error marks: an error icon beside a control with the message
// as its hover text. The icon never blinks; it follows the control when the
// control moves, is resized, shown or hidden, and goes away with it.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

namespace Project1 {

class ErrorProvider : public QObject {
    Q_OBJECT

public:
    explicit ErrorProvider(QObject* parent = nullptr);
    ~ErrorProvider() override;

    // A non-empty text puts the icon beside `control` (or updates its hover
    // text); the empty text removes it.
    void SetError(QWidget* control, const QString& text);
    // The control's current error text; empty when it carries no mark.
    QString error(QWidget* control) const;
    // The icon shown for `control`, or nullptr (for tests and layout checks).
    QLabel* iconFor(QWidget* control) const;
    // The controls that carry a mark now.
    QList<QWidget*> markedControls() const { return marks_.keys(); }
    // `reader` takes the keyboard focus for `control`, which is no Tab stop
    // of its own (an asset's Import button for its path box): its
    // description says the control's mark and text to screen readers, and
    // the mark's reason is said when the reader takes the focus.
    void readBy(QWidget* control, QWidget* reader);

signals:
    // A control got a mark or lost it.
    void marksChanged();

public:
    // Gap between the control's right edge and the icon.
    static constexpr int kPadding = 0;
    static constexpr int kIconSize = 16;

signals:
    // A marked control took the keyboard focus: its mark's text.
    void markedControlFocused(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Mark {
        QString text;
        QPointer<QLabel> icon;
    };
    void place(QWidget* control, QLabel* icon) const;
    void remove(QWidget* control);
    void describeThroughReader(QWidget* control) const;

    QHash<QWidget*, Mark> marks_;
    QHash<QWidget*, QPointer<QWidget>> readers_;  // a control, its reader
    QHash<QObject*, QPointer<QWidget>> readFor_;  // a reader, its control
};

}  // namespace Project1
