#pragma once
// The configuration panel: the tab control with its five pages and the row of
// "Back", "Upload to Steam" and "Export", with Ctrl+S to save in place. It owns
// these controls; the window hears its commands through signals. It is built
// on first use, so that a start with a long mod list does not wait for it.
#include <QList>
#include <QWidget>
#include <array>
#include <functional>

#include "window/FontCell.h"

class QPushButton;
class QTabWidget;

namespace Project1 {
class AssetPage;
class ConfigurationPage;
class OtherPage;
class SteamPage;
}  // namespace Project1

namespace Project1 {

class ConfigurationPanel : public QWidget {
    Q_OBJECT

public:
    enum class Page { Configuration, Sprites, Sounds, Steam, Other };

    ConfigurationPanel(const FontCell& cell, QWidget* parent);

    bool built() const { return tabControl1 != nullptr; }
    // Makes the tab control, its pages and the row of buttons; `fillPages`
    // puts the pages' controls in place before the buttons are made, so that
    // Tab leads from the tab control through the page into the bottom row.
    void build(const std::function<void()>& fillPages);
    // The page's own widget, inside the area that scrolls it (built first).
    QWidget* page(Page which) const;
    // The pages that are classes of their own.
    ConfigurationPage* configurationPage() const { return configurationPage_; }
    SteamPage* steamPage() const { return steamPage_; }
    OtherPage* otherPage() const { return otherPage_; }
    AssetPage* spritesPage() const { return spritesPage_; }
    AssetPage* soundsPage() const { return soundsPage_; }
    void showFirstPage();
    // The pages holding one of `marked` say so on their tab.
    void showMarkedPages(const QList<QWidget*>& marked);
    // "Upload to Steam" usable or not, with its tooltip.
    void showUploadAvailability(bool enabled, const QString& tip);
    void resetUploadText();

signals:
    void backClicked();
    void uploadClicked();
    void exportClicked();
    void saveRequested();  // Ctrl+S while the panel is shown and holds the focus

private:
    FontCell cell_;
    QTabWidget* tabControl1 = nullptr;
    std::array<QWidget*, 5> pages_{};
    ConfigurationPage* configurationPage_ = nullptr;
    SteamPage* steamPage_ = nullptr;
    OtherPage* otherPage_ = nullptr;
    AssetPage* spritesPage_ = nullptr;
    AssetPage* soundsPage_ = nullptr;
    QPushButton* button_back = nullptr;
    QPushButton* button_save_changes = nullptr;
    QPushButton* button_save_locally = nullptr;
};

}  // namespace Project1
