#pragma once
// The names the game's code asks for, written down from the code's side (screens, actors, loading
// rows), independently of the generator's manifest, so a sheet that lost or moved a frame fails.
#include <cstdio>
#include <string>
#include <vector>

namespace game_data {

using Names = std::vector<std::string>;

inline std::string format(const char* pattern, int a) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, a);
    return buf;
}

inline std::string format(const char* pattern, int a, int b) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

// A literal frame name (first == last == 0) or a "%d" pattern over first..last.
struct FrameSet {
    const char* pattern;
    int first = 0;
    int last = 0;
};

inline void expand(const std::vector<FrameSet>& sets, Names& out) {
    for (const FrameSet& s : sets) {
        if (s.first == 0 && s.last == 0) {
            out.emplace_back(s.pattern);
            continue;
        }
        for (int i = s.first; i <= s.last; ++i) out.push_back(format(s.pattern, i));
    }
}

inline int groupOf(int stage) { return stage <= 45 ? (stage + 4) / 5 : 10; }
inline int levelOf(int stage) { return stage - 5 * (groupOf(stage) - 1); }

// Loaded at launch, in this order; only "animation_gameimage" is ever removed (by the title).
inline const Names kStartupSheets = {
    "main_select_2.plist",     "main_select_3.plist",     "main_select.plist",
    "help_gameimage.plist",    "main_gameimage1.plist",   "main_gameimage2.plist",
    "main_gameimage3.plist",   "animation_gameimage.plist",
};

// Frames that screens and actors take while no stage, title or result sheet need be loaded:
// the loading scene, the stage map, help, the opening, the match HUD and result panel, the
// player and ball, effects, the chance game, the banners and the title's flash.
inline Names startupFrames() {
    Names out;
    expand({
        // ball, aura, shadows (ball and actors)
        {"main_ball.png"}, {"main_ball_shadow.png"}, {"main_ball_effect_%d.png", 1, 3}, {"main_aura_%d.png", 1, 2},
        {"main_player_shadow.png"}, {"main_effect_player.png"},
        // player poses (story and endless)
        {"main_player_stay_%d.png", 1, 2}, {"main_player_win_%d.png", 1, 2}, {"main_player_lose_%d.png", 1, 2},
        {"main_player_move_l_%d.png", 1, 4}, {"main_player_shot_l_%d.png", 1, 4},
        {"main_player_shot_r_%d.png", 1, 4}, {"main_player_smash_%d.png", 1, 9},
        // power items
        {"main_ef_up_%d.png", 1, 8}, {"main_ef_down_%d.png", 1, 8},
        {"main_ef_icon_up_%d.png", 1, 5}, {"main_ef_icon_down_%d.png", 1, 5},
        // table set
        {"main_table.png"}, {"main_table_line.png"}, {"main_table_target_1.png"}, {"main_table_target_2.png"},
        {"main_table_target_3.png"}, {"main_select_stage_normal.png"},
        // match HUD
        {"main_enemy_hp_gauge_1.png"}, {"main_enemy_hp_gauge_2.png"}, {"main_best.png"}, {"main_btn_pause.png"},
        {"tap_to_start_1.png"}, {"tap_to_start_2.png"},
        // result panel
        {"main_result_win.png"}, {"main_result_lose.png"}, {"main_result_5get.png"}, {"main_result_1get.png"},
        {"main_result_frame_diamond.png"}, {"main_result_btn_close.png"}, {"main_result_btn_movie_%d.png", 1, 2},
        {"main_result_item_chanse.png"},
        // banners of the alternative layers and the stage map's game clear
        {"main_logo_perfect.png"}, {"ending_logo_win.png"}, {"ending_logo_lose.png"}, {"ending_logo_gameclear.png"},
        // chance game
        {"chanse_logo.png"}, {"chanse_btn_left.png"}, {"chanse_btn_center.png"}, {"chanse_btn_right.png"},
        {"chanse_text_%d.png", 1, 3}, {"chanse_finger.png"}, {"chanse_box_1.png"}, {"chanse_box_2.png"},
        {"chanse_box_flash_%d.png", 1, 3}, {"main_select_frame_item_icon_1.png"}, {"main_select_frame_item_icon_2.png"},
        // loading scene
        {"loading_gage_%d.png", 1, 12}, {"loading_rogo.png"}, {"loading_start.png"},
        // title flash (the explosion sprite)
        {"cut_in_back_1_%d.png", 1, 2},
        // opening
        {"opening_background.png"}, {"opening_enemy_%d.png", 1, 10}, {"opening_enemy_10_flash.png"},
        // help
        {"help_back.png"}, {"help_help.png"}, {"help_btn_left.png"}, {"help_btn_right.png"}, {"help_point.png"},
        // stage map
        {"select_back_1.png"}, {"select_back_2.png"}, {"select_back_3.png"}, {"select_back_4.png"},
        {"select_back_5.png"}, {"select_back_6.png"}, {"select_back_7.png"}, {"select_back_8_%d.png", 1, 2},
        {"select_back_9.png"}, {"select_back_10.png"},
        {"main_select_stage_boss.png"}, {"main_select_stage_boss_off.png"}, {"main_select_stage_normal_off.png"},
        {"main_select_enemy_%d.png", 1, 10}, {"main_select_flag.png"}, {"main_select_btn_start.png"},
        {"select_backtitle.png"}, {"main_select_player.png"}, {"main_select_frame_item.png"},
        {"main_select_frame_item_use.png"}, {"select_back_dark_1.png"}, {"select_back_dark_2.png"},
        {"map_name_%d.png", 1, 10}, {"main_select_popup_frame.png"}, {"main_select_popup_btn_yes.png"},
        {"main_select_popup_btn_no.png"}, {"main_select_save.png"},
        // the item tutorial of the stage map (the match tutorials use them too)
        {"main_tutorial_back_2.png"}, {"main_tutorial_text_7.png"}, {"main_tutorial_finger.png"},
    }, out);
    // The hit-point meter's icon follows the story stage, whatever sheets the endless run loaded.
    for (int g = 1; g <= 10; ++g)
        for (int l = 1; l <= 5; ++l) out.push_back(format("main_enemy_hp_icon_%d_%d.png", g, l));
    return out;
}

inline Names titleFrames() {
    Names out;
    expand({{"title_back_3.png"}, {"title_title.png"}, {"title_btn_worldranking.png"}, {"title_btn_sound_on.png"},
            {"title_btn_sound_off.png"}, {"title_btn_twitter.png"}, {"title_btn_storymode.png"},
            {"title_btn_endlessmode.png"}, {"title_new.png"}},
           out);
    return out;
}

inline Names resultScreenFrames() {
    Names out;
    expand({{"ending_back.png"}, {"ending_btn_map.png"}, {"ending_btn_twitter.png"}, {"ending_btn_titleback.png"},
            {"ending_btn_worldranking.png"}, {"ending_btn_retry.png"}, {"ending_frame.png"},
            {"ending_newrecord.png"}, {"ending_cutin_%d.png", 1, 10}},
           out);
    return out;
}

inline Names pauseFrames() { return {"main_btn_backgame.png", "main_btn_backtitle.png"}; }

// The story tutorial and the endless tutorial run with the tutorial row loaded.
inline Names tutorialFrames() {
    Names out;
    expand({{"main_tutorial_back_1.png"}, {"main_tutorial_back_2.png"}, {"main_tutorial_text_%d.png", 1, 6},
            {"main_tutorial_finger.png"}},
           out);
    return out;
}

// The loading scene's row for a stage: background sheet, the extra one on 36-40, the opponent,
// the two cut-in sheets on boss stages.
inline Names stageRow(int stage, bool tutorial = false) {
    static const char* const kBackgrounds[] = {"main_back", "main_back_2", "main_back_3", "main_back_4",
                                               "main_back_5"};
    if (stage == 1 && tutorial) return {"main_tutorial", "main_back", "enemy/enemy_1"};
    Names row{kBackgrounds[(stage - 1) / 10]};
    if (stage >= 36 && stage <= 40) row.emplace_back("main_back_4a");
    row.push_back(format("enemy/enemy_%d", stage));
    if (stage % 5 == 0) {
        row.emplace_back("main_cut_in");
        row.emplace_back("main_cut_in_2");
    }
    return row;
}

// What a match on the stage draws from its row: background, opponent, and the boss banner.
inline Names stageFrames(int stage) {
    const int g = groupOf(stage);
    const int l = levelOf(stage);
    Names out;
    for (int f = 1; f <= (g == 8 ? 3 : 2); ++f) out.push_back(format("main_back_%d_%d.png", g, f));
    struct Pose {
        const char* name;
        int frames;
    };
    const Pose poses[] = {{"stay", 2}, {"win", 2}, {"lose", 2}, {"move", g == 8 ? 3 : 4}, {"shot_l", 3}, {"shot_r", 3}};
    for (const Pose& p : poses)
        for (int f = 1; f <= p.frames; ++f) {
            char buf[128];
            std::snprintf(buf, sizeof buf, "main_enemy_%d_%d_%s_%d.png", g, l, p.name, f);
            out.emplace_back(buf);
        }
    if (stage % 5 == 0) {
        out.emplace_back("cut_in_back_2.png");
        out.push_back(format("cut_in_text_%d.png", stage / 5));
    }
    return out;
}

// Every sheet some screen loads, as the ".plist" name the code passes.
inline Names allSheets() {
    Names out = kStartupSheets;
    for (const char* s : {"title_gameimage", "ending_gameimage", "loading/main_gameimage_loading", "main_tutorial",
                          "main_back", "main_back_2", "main_back_3", "main_back_4", "main_back_4a", "main_back_5",
                          "main_cut_in", "main_cut_in_2"})
        out.push_back(std::string(s) + ".plist");
    for (int n = 1; n <= 50; ++n) out.push_back(format("enemy/enemy_%d.plist", n));
    return out;
}

// What the match layers remove when they are destroyed (story, tutorial and alternative layers,
// then the endless layers' list).
inline Names teardownSheets() {
    Names out = {"main_cut_in.plist", "main_cut_in_2.plist", "main_back.plist", "main_back_2.plist",
                 "main_back_3.plist", "main_back_4.plist", "main_back_5.plist", "main_enemy.plist",
                 "main_tutorial.plist"};
    for (int n = 2; n <= 12; ++n) out.push_back(format("main_enemy_%d.plist", n));
    for (int n = 1; n <= 50; ++n) out.push_back(format("enemy/enemy_%d.plist", n));
    return out;
}

}  // namespace game_data
