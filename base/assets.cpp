/*
 * Holds the fixed table that ties each asset's file name to its label, its path box, its import
 * button and its place on a page, and looks up rows by file name. Lookup answers with a position
 * rather than a row, so one number can index the table and also tell the kind of asset: positions
 * 0 to 13 are images and 14 to 22 are sounds. That split holds only while the rows stay grouped
 * this way, in step with kImageAssetCount. Screen order is independent of it, coming from each
 * row's last two numbers.
 */
#include "base/assets.h"

namespace rookvale {

using enum AssetKind;
using enum AssetPage;

// The tables keep one row a line.
// clang-format off
const std::array<AssetDef, 23> kAssets = {{
    {"Preview image:", "preview.png", "textBox_image_preview", "button_image_preview", Image, Steam, 0, 0},
    {"Dead:", "dead.png", "textBox_image_dead", "button_image_dead", Image, Sprites, 0, 3},
    {"Frozen:", "frozen.png", "textBox_image_frozen", "button_image_frozen", Image, Sprites, 0, 7},
    {"Hit:", "hit.png", "textBox_image_hit", "button_image_hit", Image, Sprites, 0, 2},
    {"Idle:", "idle.png", "textBox_image_idle", "button_image_idle", Image, Sprites, 0, 0},
    {"Idle (Skull keeper):", "idle_sk.png", "textBox_image_idle_skull", "button_image_idle_skull", Image, Sprites, 1, 0},
    {"Jump (menu):", "jump.png", "textBox_image_jump", "button_image_jump", Image, Sprites, 0, 6},
    {"Jump (in game):", "jump_ingame.png", "textBox_image_jump_ingame", "button_image_jump_ingame", Image, Sprites, 0, 5},
    {"Menu:", "menu.png", "textBox_image_menu", "button_image_menu", Image, Sprites, 1, 3},
    {"Slide:", "slide.png", "textBox_image_slide", "button_image_slide", Image, Sprites, 0, 4},
    {"Slide (Skull keeper):", "slide_sk.png", "textBox_image_slide_skull", "button_image_slide_skull", Image, Sprites, 1, 2},
    {"Tournament:", "tournament.png", "textBox_image_tournament", "button_image_tournament", Image, Sprites, 1, 4},
    {"Walk:", "walk.png", "textBox_image_walk", "button_image_walk", Image, Sprites, 0, 1},
    {"Walk (Skull keeper):", "walk_sk.png", "textBox_image_walk_skull", "button_image_walk_skull", Image, Sprites, 1, 1},
    {"Die:", "die.ogg", "textBox_sound_die", "button_import_die", Sound, Sounds, 0, 3},
    {"Enter through door:", "enter_through_door.ogg", "textBox_enter_through", "button_import_enter", Sound, Sounds, 0, 6},
    {"Hit (variation 1):", "hit1.ogg", "textBox_sound_hit1", "button_import_hit1", Sound, Sounds, 0, 0},
    {"Hit (variation 2):", "hit2.ogg", "textBox_sound_hit2", "button_import_hit2", Sound, Sounds, 0, 1},
    {"Hit (variation 3):", "hit3.ogg", "textBox_sound_hit3", "button_import_hit3", Sound, Sounds, 0, 2},
    {"Jump out:", "jumps_out_hatch.ogg", "textBox_sound_jumps_out", "button_jump_out", Sound, Sounds, 0, 4},
    {"Landing:", "landing_hatch.ogg", "textBox_sound_lands_to", "button_land_to", Sound, Sounds, 0, 5},
    {"Menu ready:", "menu_ready.ogg", "textBox_sound_menu_ready", "button_menu_ready", Sound, Sounds, 0, 7},
    {"Menu switch:", "menu_switch.ogg", "textBox_sound_menu_switch", "button_menu_switch", Sound, Sounds, 0, 8},
}};
// clang-format on

std::optional<std::size_t> findAssetByFileName(std::string_view fileName) {
    // The match is exact and case-sensitive, and the whole name counts: "idle.png" gives 4, while
    // "Idle.png" or a name with a folder in front finds nothing. "die.ogg" gives 14, the first
    // position that is not below kImageAssetCount.
    for (std::size_t i = 0; i < kAssets.size(); ++i)
        if (kAssets[i].fileName == fileName) return i;
    // Position 0 is a real answer (preview.png), so a miss needs the empty optional; callers must
    // test whether a value is present, not whether it is non-zero.
    return std::nullopt;
}

}  // namespace rookvale
