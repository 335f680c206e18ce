// The controls of the configuration panel's five tab pages, laid out from the
// field, asset and tooltip tables.
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <limits>
#include <vector>

#include "base/assets.h"
#include "base/tables.h"
#include "window/ConfigurationPage.h"
#include "window/ConfigurationPanel.h"
#include "window/MyForm.h"
#include "window/OtherPage.h"
#include "window/PageParts.h"
#include "window/QtText.h"
#include "window/SteamPage.h"

namespace Project1 {
namespace {

using rookvale::AssetPage;
using rookvale::kAssets;

// Sizes in pixels of the 6 x 13 font cell they are drawn for; the window's
// FontCell scales them.
constexpr int kImportButtonWidth = 72;

// MyForm's text box and button members of each asset, in the order of kAssets.
struct AssetMembers {
    QLineEdit* MyForm::*box;
    QPushButton* MyForm::*button;
};
const std::array<AssetMembers, 23> kAssetMembers = {{
    {&MyForm::textBox_image_preview, &MyForm::button_image_preview},
    {&MyForm::textBox_image_dead, &MyForm::button_image_dead},
    {&MyForm::textBox_image_frozen, &MyForm::button_image_frozen},
    {&MyForm::textBox_image_hit, &MyForm::button_image_hit},
    {&MyForm::textBox_image_idle, &MyForm::button_image_idle},
    {&MyForm::textBox_image_idle_skull, &MyForm::button_image_idle_skull},
    {&MyForm::textBox_image_jump, &MyForm::button_image_jump},
    {&MyForm::textBox_image_jump_ingame, &MyForm::button_image_jump_ingame},
    {&MyForm::textBox_image_menu, &MyForm::button_image_menu},
    {&MyForm::textBox_image_slide, &MyForm::button_image_slide},
    {&MyForm::textBox_image_slide_skull, &MyForm::button_image_slide_skull},
    {&MyForm::textBox_image_tournament, &MyForm::button_image_tournament},
    {&MyForm::textBox_image_walk, &MyForm::button_image_walk},
    {&MyForm::textBox_image_walk_skull, &MyForm::button_image_walk_skull},
    {&MyForm::textBox_sound_die, &MyForm::button_import_die},
    {&MyForm::textBox_enter_through, &MyForm::button_import_enter},
    {&MyForm::textBox_sound_hit1, &MyForm::button_import_hit1},
    {&MyForm::textBox_sound_hit2, &MyForm::button_import_hit2},
    {&MyForm::textBox_sound_hit3, &MyForm::button_import_hit3},
    {&MyForm::textBox_sound_jumps_out, &MyForm::button_jump_out},
    {&MyForm::textBox_sound_lands_to, &MyForm::button_land_to},
    {&MyForm::textBox_sound_menu_ready, &MyForm::button_menu_ready},
    {&MyForm::textBox_sound_menu_switch, &MyForm::button_menu_switch},
}};

// "Import the Idle sprite", "Import the Die sound", "Import the Preview image".
QString importButtonName(const rookvale::AssetDef& asset) {
    QString what = qs(asset.label);
    if (what.endsWith(QLatin1Char(':'))) what.chop(1);
    if (asset.page == AssetPage::Sprites) what += QStringLiteral(" sprite");
    if (asset.kind == rookvale::AssetKind::Sound) what += QStringLiteral(" sound");
    return QStringLiteral("Import the ") + what;
}

// The read-only path box and "Import..." button of asset `i`.
void makeAssetControls(MyForm& form, std::size_t i, int boxWidth, QWidget* parent) {
    const rookvale::AssetDef& asset = kAssets[i];
    auto* box = lineEdit(asset.textBox, parent);
    box->setReadOnly(true);
    // Shown on the window's colour, as read-only boxes are on the desktop, so
    // that nobody tries to type a path into it.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    box->setPalette(palette);
    box->setFixedWidth(form.fontCell().x(boxWidth));
    // Its button imports; the box is read by clicking it, not a stop of its own.
    box->setFocusPolicy(Qt::ClickFocus);
    auto* button = named(new QPushButton(QStringLiteral("Import..."), parent), asset.button);
    button->setAccessibleName(importButtonName(asset));
    button->setFixedWidth(form.fontCell().x(kImportButtonWidth));
    form.*kAssetMembers[i].box = box;
    form.*kAssetMembers[i].button = button;
    form.assetBoxes[i] = box;
    form.assetButtons[i] = button;
}

// Assets of one page column, top to bottom.
std::vector<std::size_t> assetColumn(AssetPage page, int column) {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < kAssets.size(); ++i)
        if (kAssets[i].page == page && kAssets[i].column == column) rows.push_back(i);
    std::sort(rows.begin(), rows.end(), [](std::size_t a, std::size_t b) { return kAssets[a].row < kAssets[b].row; });
    return rows;
}

// Rows of label, path box (with room for an error mark when the box can
// carry one) and "Import..." button, starting at grid column `firstColumn`.
void assetRows(MyForm& form, AssetPage page, int column, int boxWidth, QGridLayout* grid, int firstColumn,
               std::vector<QWidget*>& chain) {
    int row = 0;
    for (std::size_t i : assetColumn(page, column)) {
        makeAssetControls(form, i, boxWidth, grid->parentWidget());
        labelBeside(grid, kAssets[i].label, form.assetBoxes[i], row, firstColumn);
        grid->addWidget(form.assetButtons[i], row, firstColumn + 3);
        chain.push_back(form.assetBoxes[i]);
        chain.push_back(form.assetButtons[i]);
        ++row;
    }
    if (kAssets[assetColumn(page, column).front()].kind == rookvale::AssetKind::Image)
        grid->setColumnMinimumWidth(firstColumn + 2, form.fontCell().x(kMarkGap));
}

void buildSpritesPage(MyForm& f) {
    const FontCell& cell = f.fontCell();
    auto* grid = new QGridLayout(f.panel_configuration->page(ConfigurationPanel::Page::Sprites));
    grid->setContentsMargins(cell.x(8), cell.y(8), cell.x(8), cell.y(6));
    grid->setHorizontalSpacing(cell.x(4));
    grid->setVerticalSpacing(cell.y(6));
    std::vector<QWidget*> chain;
    assetRows(f, AssetPage::Sprites, 0, 161, grid, 0, chain);
    grid->setColumnMinimumWidth(4, cell.x(8));
    assetRows(f, AssetPage::Sprites, 1, 161, grid, 5, chain);
    grid->setColumnStretch(9, 1);
    grid->setRowStretch(8, 1);
    tabChain(chain);
}

void buildSoundsPage(MyForm& f) {
    const FontCell& cell = f.fontCell();
    auto* grid = new QGridLayout(f.panel_configuration->page(ConfigurationPanel::Page::Sounds));
    grid->setContentsMargins(cell.x(8), cell.y(8), cell.x(8), cell.y(6));
    grid->setHorizontalSpacing(cell.x(6));
    grid->setVerticalSpacing(cell.y(6));
    std::vector<QWidget*> chain;
    assetRows(f, AssetPage::Sounds, 0, 333, grid, 0, chain);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(9, 1);
    tabChain(chain);
}

// The Steam page around the Workshop preview's asset row.
void buildSteamPage(MyForm& f) {
    const std::size_t preview = assetColumn(AssetPage::Steam, 0).front();
    SteamPage* page = f.panel_configuration->steamPage();
    makeAssetControls(f, preview, 220, page);
    page->fill(f.fontCell(), kAssets[preview].label, f.assetBoxes[preview], f.assetButtons[preview]);
}

void applyTooltips(MyForm& form) {
    for (const rookvale::TooltipDef& tip : rookvale::kTooltips) {
        if (auto* widget = form.findChild<QWidget*>(qs(tip.control))) {
            QString text = qs(tip.text);
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            widget->setToolTip(text);
        }
    }
}

}  // namespace

void MyForm::buildEditorPages() {
    panel_configuration->configurationPage()->fill(fontCell_);
    buildSpritesPage(*this);
    buildSoundsPage(*this);
    buildSteamPage(*this);
    panel_configuration->otherPage()->fill(fontCell_);
    applyTooltips(*this);
}

}  // namespace Project1
