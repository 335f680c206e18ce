// Files dropped from the desktop's file manager:
// - one .png on an image asset's box or button, or one .ogg on a sound's, is
//   imported as that button's import does (same copy, same marks);
// - files dropped on the Sprites or Sounds page are each imported as the
//   asset whose file name they carry (idle.png, die.ogg, ...); the status line
//   says how many were taken, which failed and which names matched no asset.
// While files are dragged over a target that takes them, it is highlighted
// (its property "dropTarget" is true).
#include <QDropEvent>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QMimeData>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <optional>
#include <string>
#include <vector>

#include "app/use_cases.h"
#include "base/assets.h"
#include "window/ConfigurationPanel.h"
#include "window/MyForm.h"

namespace Project1 {
namespace {

struct DropTarget {
    std::optional<std::size_t> asset;  // a box or button: the asset it imports
    bool byName = false;               // the Sprites or Sounds page: assets by file name
};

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

// What dropping `files` on `target` does: import one asset, import by names,
// or nothing.
enum class DropKind { None, OneAsset, ByName };

DropKind dropKind(const DropTarget& target, const DraggedFiles& files) {
    const int count = int(files.local.size() + files.remote.size());
    if (target.asset && count == 1 && files.local.size() == 1 && fitsAsset(*target.asset, files.local.first()))
        return DropKind::OneAsset;
    if (target.byName && count > 0 && !(target.asset && count == 1)) return DropKind::ByName;
    return DropKind::None;
}

class AssetDropImporter final : public QObject {
public:
    explicit AssetDropImporter(MyForm& form) : QObject(&form), form_(form) {
        for (QWidget* page : {form.panel_configuration->page(ConfigurationPanel::Page::Sprites),
                              form.panel_configuration->page(ConfigurationPanel::Page::Sounds)})
            watch(page, DropTarget{std::nullopt, true});
        for (std::size_t i = 0; i < rookvale::kAssets.size(); ++i) {
            const auto page = rookvale::kAssets[i].page;
            const bool onImportPage = page == rookvale::AssetPage::Sprites || page == rookvale::AssetPage::Sounds;
            watch(form.assetBoxes[i], DropTarget{i, onImportPage});
            watch(form.assetButtons[i], DropTarget{i, onImportPage});
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type == QEvent::DragLeave && targets_.contains(watched)) {
            highlight(nullptr);
            return false;
        }
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
        const auto found = targets_.constFind(watched);
        if (found == targets_.constEnd()) return false;
        auto* drop = static_cast<QDropEvent*>(event);
        const DraggedFiles files = draggedFiles(drop->mimeData());
        const DropKind kind = dropKind(*found, files);
        if (kind == DropKind::None) {
            if (type != QEvent::DragMove) highlight(nullptr);
            drop->ignore();
            return true;  // a read-only box takes no dropped text either
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        highlight(type == QEvent::Drop ? nullptr : static_cast<QWidget*>(watched));
        if (type == QEvent::Drop) {
            if (kind == DropKind::OneAsset)
                form_.importAssetFrom(*found->asset, files.local.first());
            else
                importByName(files);
        }
        return true;
    }

private:
    // Shows `target` (nothing: none) as the place the files will go.
    void highlight(QWidget* target) {
        if (highlighted_ == target) return;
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
            palette.setColor(role, QColor((under.red() + mark.red()) / 2, (under.green() + mark.green()) / 2,
                                          (under.blue() + mark.blue()) / 2));
        }
        target->setPalette(palette);
        target->setAutoFillBackground(true);
        target->setProperty("dropTarget", true);
    }

    QPointer<QWidget> highlighted_;
    QPalette savedPalette_;
    bool savedAutoFill_ = false;

    void watch(QWidget* widget, DropTarget target) {
        widget->setAcceptDrops(true);
        widget->installEventFilter(this);
        targets_.insert(widget, target);
    }

    void importByName(const DraggedFiles& files) {
        int taken = 0;
        std::vector<std::string> unnamed, notImported;
        for (const QString& name : files.remote) unnamed.push_back(name.toStdString());
        for (const QString& file : files.local) {
            const QString name = QFileInfo(file).fileName();
            const auto asset =
                QFileInfo(file).isFile() ? rookvale::findAssetByFileName(name.toStdString()) : std::nullopt;
            if (!asset)
                unnamed.push_back(name.toStdString());
            else if (form_.importAssetFrom(*asset, file))
                ++taken;
            else
                notImported.push_back(name.toStdString());
        }
        form_.SetStatus(rookvale::app::importedFilesText(taken, notImported, unnamed));
    }

    MyForm& form_;
    QHash<QObject*, DropTarget> targets_;
};

}  // namespace

void MyForm::wireDropTargets() { new AssetDropImporter(*this); }

}  // namespace Project1
