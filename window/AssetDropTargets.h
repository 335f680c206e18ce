#pragma once
// Files dropped from the desktop's file manager on the asset rows of a page
// and on the page itself:
// - one .png on an image asset's box or button, or one .ogg on a sound's, is
//   that asset's import of that file;
// - files dropped on a page that takes files by their names (the Sprites and
//   Sounds pages, and their rows when more than one file comes) are each an
//   import of the asset whose file name they carry (idle.png, die.ogg, ...).
// It says which through its signals; the window imports. While files are
// dragged over a target that takes them, it is highlighted (its property
// "dropTarget" is true).
#include <QHash>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QStringList>
#include <cstddef>
#include <optional>

class QWidget;

namespace Project1 {

class AssetDropTargets final : public QObject {
    Q_OBJECT

public:
    explicit AssetDropTargets(QObject* parent) : QObject(parent) {}
    // A box or button of asset `asset`'s row; `byName`: files that are not
    // one file of the asset's kind are taken by their names.
    void watchAsset(QWidget* widget, std::size_t asset, bool byName);
    // A page that takes files by their names.
    void watchPage(QWidget* page);

signals:
    void fileDropped(std::size_t asset, const QString& file);
    // `files`: the local files; `remote`: the names of links to elsewhere,
    // which no asset takes.
    void filesDropped(const QStringList& files, const QStringList& remote);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Target {
        std::optional<std::size_t> asset;  // a box or button: the asset it imports
        bool byName = false;               // takes files by their names
    };
    void watch(QWidget* widget, Target target);
    // Shows `target` (nothing: none) as the place the files will go.
    void highlight(QWidget* target);

    QHash<QObject*, Target> targets_;
    QPointer<QWidget> highlighted_;
    QPalette savedPalette_;
    bool savedAutoFill_ = false;
};

}  // namespace Project1
