/*
 * Turns drag and drop events on registered widgets into import signals. Registering a widget makes
 * it accept drops, installs this object as its event filter and records what it takes. For an
 * enter, move or drop event, the filter sorts the dragged URLs into local and remote, picks a drop
 * kind from them and the widget's entry, then accepts or ignores the event. Accepted drags
 * highlight the widget; a drop clears the highlight before a signal goes out.
 */
#include "window/AssetDropTargets.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "base/assets.h"

namespace Project1 {
namespace {

// The files a drag carries, as local paths; nothing for a remote link.
struct DraggedFiles {
    QStringList local;
    QStringList remote;  // their names, for the report
};

DraggedFiles draggedFiles(const QMimeData* mime) {
    DraggedFiles files;
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            files.local << url.toLocalFile();
        else
            files.remote << url.fileName();
    }
    return files;
}

bool fitsAsset(std::size_t asset, const QString& file) {
    const bool image = rookvale::kAssets[asset].kind == rookvale::AssetKind::Image;
    return file.endsWith(image ? QStringLiteral(".png") : QStringLiteral(".ogg"), Qt::CaseInsensitive) &&
           QFileInfo(file).isFile();
}

// What dropping `files` on a target does: import one asset, import by names,
// or nothing.
enum class DropKind { None, OneAsset, ByName };

DropKind dropKind(const std::optional<std::size_t>& asset, bool byName, const DraggedFiles& files) {
    const int count = int(files.local.size() + files.remote.size());
    if (asset && count == 1 && files.local.size() == 1 && fitsAsset(*asset, files.local.first()))
        return DropKind::OneAsset;
    // A lone file that doesn't fit an asset's row is refused even when byName is set: one .ogg on
    // an image row gives None, two files give ByName.
    if (byName && count > 0 && !(asset && count == 1)) return DropKind::ByName;
    return DropKind::None;
}

}  // namespace

void AssetDropTargets::watchAsset(QWidget* widget, std::size_t asset, bool byName) {
    watch(widget, Target{asset, byName});
}

void AssetDropTargets::watchPage(QWidget* page) { watch(page, Target{std::nullopt, true}); }

void AssetDropTargets::watch(QWidget* widget, Target target) {
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
    targets_.insert(widget, target);
}

bool AssetDropTargets::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::DragLeave && targets_.contains(watched)) {
        highlight(nullptr);
        return false;
    }
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    const auto found = targets_.constFind(watched);
    if (found == targets_.constEnd()) return false;
    // Enter and move events derive from QDropEvent, so one cast serves the three types left here.
    auto* drop = static_cast<QDropEvent*>(event);
    const DraggedFiles files = draggedFiles(drop->mimeData());
    const DropKind kind = dropKind(found->asset, found->byName, files);
    if (kind == DropKind::None) {
        if (type != QEvent::DragMove) highlight(nullptr);
        drop->ignore();
        return true;  // a read-only box takes no dropped text either
    }
    // Copy is forced so that the drag's source isn't told its files were moved.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    highlight(type == QEvent::Drop ? nullptr : static_cast<QWidget*>(watched));
    if (type == QEvent::Drop) {
        if (kind == DropKind::OneAsset)
            emit fileDropped(*found->asset, files.local.first());
        else
            emit filesDropped(files.local, files.remote);
    }
    return true;
}

void AssetDropTargets::highlight(QWidget* target) {
    if (highlighted_ == target) return;
    // There is one saved palette, so the old widget is restored before the new one's look is
    // saved. The QPointer is null if that widget was destroyed meanwhile.
    if (highlighted_) {
        highlighted_->setPalette(savedPalette_);
        highlighted_->setAutoFillBackground(savedAutoFill_);
        highlighted_->setProperty("dropTarget", false);
    }
    highlighted_ = target;
    if (!target) return;
    savedPalette_ = target->palette();
    savedAutoFill_ = target->autoFillBackground();
    QPalette palette = savedPalette_;
    const QColor mark = palette.color(QPalette::Highlight);
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        const QColor under = palette.color(role);
        // Averages each channel with the highlight colour: 255 over 55 gives 155.
        palette.setColor(role, QColor((under.red() + mark.red()) / 2, (under.green() + mark.green()) / 2,
                                      (under.blue() + mark.blue()) / 2));
    }
    target->setPalette(palette);
    target->setAutoFillBackground(true);
    target->setProperty("dropTarget", true);
}

}  // namespace Project1
