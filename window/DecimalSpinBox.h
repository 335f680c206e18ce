#pragma once
// A spin field that holds an exact decimal number.
//
// The held value keeps every digit the user typed (1.234 stays 1.234 while
// a two-decimal field shows 1.23); "." and "," both separate the decimals
// typed ("1,25" is 1.25); typed text is taken on Enter, when the
// field loses the focus and before a step, and is then brought into the
// field's range. Steps move by exactly the step. No binary floating-point
// number ever sits between the text and the held value.
//
// valueChanged is emitted for every change of the held value, synchronously,
// before the call that changed it returns; never when the value stays.
#include <QAbstractSpinBox>

#include "base/decimal.h"

namespace Project1 {

class DecimalSpinBox : public QAbstractSpinBox {
    Q_OBJECT
    // The value and range as screen readers read and set them (through Qt's
    // accessible value of a spin box), in decimal text, so nothing is rounded.
    Q_PROPERTY(QString value READ valueText WRITE setValueText)
    Q_PROPERTY(QString minimum READ minimumText)
    Q_PROPERTY(QString maximum READ maximumText)
    Q_PROPERTY(QString singleStep READ stepText)

public:
    explicit DecimalSpinBox(QWidget* parent = nullptr);

    rookvale::Decimal value() const { return value_; }
    // Brought into the range; emits valueChanged when the value changes.
    void setValue(rookvale::Decimal value);

    // True while the held value changes because the user typed or stepped it
    // (during valueChanged), false while code sets it.
    bool changingByUser() const { return byUser_; }

    rookvale::Decimal minimum() const { return minimum_; }
    rookvale::Decimal maximum() const { return maximum_; }
    // A maximum below the minimum moves the minimum down to it. The held
    // value is forced into the new range (emitting valueChanged).
    void setMaximum(rookvale::Decimal maximum);
    void setMinimum(rookvale::Decimal minimum);
    void setRange(rookvale::Decimal minimum, rookvale::Decimal maximum);

    rookvale::Decimal singleStep() const { return step_; }
    void setSingleStep(rookvale::Decimal step) { step_ = step; }
    int decimals() const { return decimals_; }
    void setDecimals(int decimals);

    // The shown text of a value: rounded to the decimal places, "." as the
    // decimal point.
    QString textFromValue(rookvale::Decimal value) const;
    QString valueText() const { return QString::fromStdString(value_.toString()); }
    void setValueText(const QString& text);
    QString minimumText() const { return QString::fromStdString(minimum_.toString()); }
    QString maximumText() const { return QString::fromStdString(maximum_.toString()); }
    QString stepText() const { return QString::fromStdString(step_.toString()); }

    // Takes the text in the field now (as Enter does) when the user edited it.
    void interpretText();

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

signals:
    void valueChanged(rookvale::Decimal value);
    // Typed text was a number outside [minimum, maximum]; the field is about
    // to hold `kept` instead (emitted before it takes it, and so before the
    // valueChanged of that change).
    void typedOutOfRange(rookvale::Decimal typed, rookvale::Decimal kept, rookvale::Decimal minimum,
                         rookvale::Decimal maximum);

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();

    rookvale::Decimal value_;
    rookvale::Decimal minimum_ = rookvale::Decimal::fromInt(0);
    rookvale::Decimal maximum_ = rookvale::Decimal::fromInt(100);
    rookvale::Decimal step_ = rookvale::Decimal::fromInt(1);
    int decimals_ = 0;
    bool userEdit_ = false;  // the text was typed and not taken yet
    bool byUser_ = false;    // the value being set was typed or stepped
};

}  // namespace Project1
