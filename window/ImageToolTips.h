#pragma once
// Hovering a filled image box shows the image in the tooltip, scaled without
// smoothing so that pixel art stays crisp, with its pixel size and file size;
// a file that is no readable image says so. An empty box keeps its own
// tooltip.
#include <QObject>

class QLineEdit;

namespace Project1 {

class ImageToolTips final : public QObject {
public:
    explicit ImageToolTips(QObject* parent) : QObject(parent) {}
    void watch(QLineEdit* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace Project1
