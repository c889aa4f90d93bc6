"""Placeholder art manifest: which sheet holds which frame, at which size, in which role colour.

Sizes are in points (the game's design units); the generator writes pixels at content scale 2.0.
Every frame name lives in exactly one sheet, so removing one sheet never takes away a frame that
another screen still expects. Frames shared by several screens live in the start-up sheets, which
stay cached for the whole run.

Each sheet maps to a list of (frame name, width, height, role). The painters in art.py draw each
frame from its role and its name.
"""

# Role -> the colour that fills most of a frame of that role, so a pixel probe of a screenshot
# can tell what is drawn at a point (the table is this green almost everywhere but on its lines
# and net; the ball's middle is this white). Opponents take their stage group's colour and stage
# backgrounds their group's tint (below) instead of their role's.
ROLES = {
    "table":      (30, 110, 60, 255),
    "zone":       (240, 220, 60, 160),
    "line":       (255, 255, 255, 255),
    "ball":       (255, 250, 235, 255),
    "shadow":     (10, 10, 25, 170),
    "player":     (60, 110, 220, 255),
    "opponent":   (210, 60, 60, 255),
    "aura":       (190, 80, 230, 150),
    "effect":     (240, 120, 200, 220),
    "background": (120, 150, 180, 255),
    "hud":        (90, 90, 100, 255),
    "button":     (245, 150, 40, 255),
    "text":       (250, 240, 200, 255),
    "panel":      (70, 60, 110, 235),
    "icon":       (60, 200, 200, 255),
    "finger":     (255, 210, 170, 255),
    "map":        (140, 190, 110, 255),
    "portrait":   (200, 90, 120, 255),
    "overlay":    (0, 0, 0, 120),
}

# Stage backgrounds: the back wall is the group's tint and the floor the tint at 82 %; each map
# piece is the tint lightened by 18 %.
GROUP_TINTS = [
    (110, 170, 220), (120, 200, 150), (220, 190, 110), (200, 130, 90), (160, 120, 200),
    (90, 160, 160), (200, 110, 150), (110, 110, 170), (170, 170, 90), (90, 90, 110),
]

# The opponents' shirts, by stage group (their hit-point icons, map portraits, opening and
# result portraits follow).
OPPONENT_COLOURS = [
    (210, 60, 60), (235, 130, 40), (200, 170, 30), (150, 80, 200), (40, 160, 170),
    (220, 80, 160), (130, 85, 55), (70, 70, 85), (235, 235, 235), (150, 20, 45),
]

# Geometry that drives the rally (checked on screens 427 to 747 points high):
TABLE = (300, 360)
ZONES = [(280, 60), (180, 40), (80, 20)]
PLAYER = (120, 160)
OPPONENT = (100, 110)
BALL = (20, 20)
BACKGROUND = (320, 748)  # covers the tallest supported view (747, a 21:9 phone)
MAP_PIECE = (320, 748)   # a map piece fills the view when scrolled to its top


def frames(pattern, first, last, w, h, role):
    return [(pattern % i, w, h, role) for i in range(first, last + 1)]


def group_of(stage):
    return min(10, (stage + 4) // 5)


def level_of(stage):
    return stage - 5 * (group_of(stage) - 1)


def background_frames(group):
    count = 3 if group == 8 else 2
    return [("main_back_%d_%d.png" % (group, i), *BACKGROUND, "background:%d" % group)
            for i in range(1, count + 1)]


def opponent_frames(group, level):
    base = "main_enemy_%d_%d_" % (group, level)
    out = []
    for pose, count in (("stay", 2), ("win", 2), ("lose", 2), ("move", 3 if group == 8 else 4),
                        ("shot_l", 3), ("shot_r", 3)):
        out += frames(base + pose + "_%d.png", 1, count, *OPPONENT, "opponent")
    return out


SHEETS = {}

# --- start-up sheets (never removed, except the opening's) -------------------------------------
SHEETS["main_select"] = (
    # Stage buttons stand 1.5 button heights apart from the piece's top down; 48 points keep the
    # lowest of them above Start on the 427-point screen (where they are shown at 0.8).
    [("main_select_stage_boss.png", 48, 48, "button"),
     ("main_select_stage_normal.png", 48, 48, "button"),
     ("main_select_stage_boss_off.png", 48, 48, "hud"),
     ("main_select_stage_normal_off.png", 48, 48, "hud")]
    + frames("main_select_enemy_%d.png", 1, 10, 44, 44, "opponent")
    + [("main_select_flag.png", 36, 44, "icon"),
       # Start (centred) and back (from the left edge) share a row: 65 + 86 < 160.
       ("main_select_btn_start.png", 130, 40, "button"),
       ("select_backtitle.png", 86, 34, "button"),
       ("main_select_player.png", 36, 44, "player"),
       # The frame places its icons 1.1 and 1.2 icon heights in from its top and bottom: at least
       # 3.3 icon heights keep them apart; 1.2 frame widths leave the stage buttons clear.
       ("main_select_frame_item.png", 104, 132, "panel"),
       ("main_select_frame_item_icon_1.png", 36, 36, "icon"),
       ("main_select_frame_item_icon_2.png", 36, 36, "icon"),
       ("main_select_frame_item_use.png", 28, 16, "text"),
       ("main_select_popup_frame.png", 280, 180, "panel"),
       ("main_select_popup_btn_yes.png", 100, 40, "button"),
       ("main_select_popup_btn_no.png", 100, 40, "button"),
       ("main_select_save.png", 30, 30, "icon")]
    + frames("map_name_%d.png", 1, 10, 240, 60, "text")
    + [("select_back_dark_1.png", 320, 600, "overlay"),
       ("select_back_dark_2.png", 320, 600, "overlay")])
# Map pieces are as tall as the tallest screen, so the piece scrolled to fills the view and the
# drag's two limits (first piece's bottom at 0, last reached piece's top at the top) agree.
SHEETS["main_select_2"] = frames("select_back_%d.png", 1, 5, *MAP_PIECE, "map")
SHEETS["main_select_3"] = (
    [("select_back_%d.png" % i, *MAP_PIECE, "map") for i in (6, 7, 9, 10)]
    + frames("select_back_8_%d.png", 1, 2, *MAP_PIECE, "map"))
SHEETS["help_gameimage"] = [
    ("help_back.png", 320, 480, "background"),
    ("help_help.png", 280, 360, "panel"),
    ("help_btn_left.png", 50, 50, "button"),
    ("help_btn_right.png", 50, 50, "button"),
    ("help_point.png", 20, 20, "icon"),
]
SHEETS["main_gameimage1"] = (
    [("main_table.png", *TABLE, "table"),
     ("main_table_line.png", 280, 4, "line")]
    + [("main_table_target_%d.png" % (i + 1), w, h, "zone") for i, (w, h) in enumerate(ZONES)]
    + [("main_ball.png", *BALL, "ball"),
       ("main_ball_shadow.png", 20, 10, "shadow"),
       ("main_player_shadow.png", 100, 30, "shadow"),
       ("main_effect_player.png", 140, 180, "aura")]
    + frames("main_ball_effect_%d.png", 1, 3, 40, 40, "aura")
    + frames("main_aura_%d.png", 1, 2, 120, 130, "aura")
    + frames("main_player_stay_%d.png", 1, 2, *PLAYER, "player")
    + frames("main_player_win_%d.png", 1, 2, *PLAYER, "player")
    + frames("main_player_lose_%d.png", 1, 2, *PLAYER, "player")
    + frames("main_player_move_l_%d.png", 1, 4, *PLAYER, "player")
    + frames("main_player_shot_l_%d.png", 1, 4, *PLAYER, "player")
    + frames("main_player_shot_r_%d.png", 1, 4, *PLAYER, "player")
    + frames("main_player_smash_%d.png", 1, 9, *PLAYER, "player"))
SHEETS["main_gameimage2"] = (
    [("main_enemy_hp_gauge_1.png", 200, 24, "hud"),
     ("main_enemy_hp_gauge_2.png", 190, 16, "zone")]
    + [("main_enemy_hp_icon_%d_%d.png" % (g, l), 30, 30, "opponent")
       for g in range(1, 11) for l in range(1, 6)]
    + [("main_best.png", 120, 30, "text"),
       # centred on the hit-point gauge's middle, 17 points below the top: 30 points stay on screen
       ("main_btn_pause.png", 30, 30, "button"),
       ("tap_to_start_1.png", *BACKGROUND, "overlay"),
       ("tap_to_start_2.png", 200, 40, "text"),
       # The result panel's pictures share one centre (see art.py): the close button fills the
       # diamond box's right part, below the reward line's words.
       ("main_result_win.png", 280, 120, "text"),
       ("main_result_lose.png", 280, 120, "text"),
       ("main_result_5get.png", 200, 60, "text"),
       ("main_result_1get.png", 200, 60, "text"),
       ("main_result_frame_diamond.png", 240, 80, "panel"),
       ("main_result_btn_close.png", 100, 32, "button"),
       ("main_result_item_chanse.png", 260, 60, "text")]
    + frames("main_result_btn_movie_%d.png", 1, 2, 160, 44, "button")
    + frames("main_ef_up_%d.png", 1, 8, 80, 80, "effect")
    + frames("main_ef_down_%d.png", 1, 8, 80, 80, "effect")
    + frames("main_ef_icon_up_%d.png", 1, 5, 30, 30, "icon")
    + frames("main_ef_icon_down_%d.png", 1, 5, 30, 30, "icon")
    + [("main_logo_perfect.png", 200, 60, "text"),
       # The game-clear logo also rises over the stage map, below its item counts on a 3:4 screen.
       ("ending_logo_win.png", 280, 64, "text"),
       ("ending_logo_lose.png", 280, 64, "text"),
       ("ending_logo_gameclear.png", 280, 64, "text")])
SHEETS["main_gameimage3"] = (
    frames("loading_gage_%d.png", 1, 12, 40, 40, "icon")
    + [("loading_rogo.png", 160, 60, "text"),
       ("loading_start.png", 160, 50, "button")]
    # The title's flash needs these while no boss sheet is loaded.
    + frames("cut_in_back_1_%d.png", 1, 2, *BACKGROUND, "effect")
    # The stage map's item tutorial uses these; the match tutorials share them.
    # The result tutorial's cards stand below the result panel's diamond box on every screen.
    + [("main_tutorial_back_2.png", 300, 110, "panel"),
       ("main_tutorial_text_7.png", 280, 72, "text"),
       ("main_tutorial_finger.png", 40, 40, "finger")]
    # The logo bobs between 2 and 0.5 of its heights below the top, clear of the gift boxes on
    # the table's far end even on a 2:3 screen.
    + [("chanse_logo.png", 200, 20, "text"),
       ("chanse_btn_left.png", 80, 40, "button"),
       ("chanse_btn_center.png", 80, 40, "button"),
       ("chanse_btn_right.png", 80, 40, "button"),
       ("chanse_text_1.png", 240, 40, "text"),
       ("chanse_text_2.png", 240, 40, "text"),
       ("chanse_text_3.png", 240, 40, "text"),
       ("chanse_finger.png", 40, 40, "finger"),
       ("chanse_box_1.png", 36, 36, "icon"),
       ("chanse_box_2.png", 36, 36, "icon")]
    + frames("chanse_box_flash_%d.png", 1, 3, 36, 36, "effect"))
SHEETS["animation_gameimage"] = (
    [("opening_background.png", *BACKGROUND, "background")]
    + frames("opening_enemy_%d.png", 1, 8, 320, 200, "portrait")
    + frames("opening_enemy_%d.png", 9, 10, 320, 160, "portrait")
    + [("opening_enemy_10_flash.png", 320, 160, "effect")])

# --- screen sheets ----------------------------------------------------------------------------
SHEETS["title_gameimage"] = [
    ("title_back_3.png", *BACKGROUND, "background"),
    ("title_title.png", 280, 100, "text"),
    ("title_btn_worldranking.png", 60, 60, "button"),
    ("title_btn_sound_on.png", 60, 60, "button"),
    ("title_btn_sound_off.png", 60, 60, "hud"),
    ("title_btn_twitter.png", 60, 60, "button"),
    ("title_btn_storymode.png", 200, 50, "button"),
    ("title_btn_endlessmode.png", 200, 50, "button"),
    ("title_new.png", 40, 20, "text"),
]
# The beaten boss's portrait shrinks to 0.275 beside the share button, 2.5 share widths right of
# the centre, and rocks 15 degrees: 2.5 x 48 + 1.22 x 0.275 x 120 stays inside the 160 points.
SHEETS["ending_gameimage"] = (
    [("ending_back.png", *BACKGROUND, "background"),
     ("ending_btn_map.png", 48, 48, "button"),
     ("ending_btn_twitter.png", 48, 48, "button"),
     ("ending_btn_titleback.png", 48, 48, "button"),
     ("ending_btn_worldranking.png", 48, 48, "button"),
     ("ending_btn_retry.png", 200, 50, "button"),
     ("ending_frame.png", 280, 100, "panel"),
     ("ending_newrecord.png", 80, 30, "text")]
    + frames("ending_cutin_%d.png", 1, 10, 120, 120, "portrait"))
# The pause overlay's two buttons stand side by side 15 points apart.
SHEETS["loading/main_gameimage_loading"] = [
    ("main_btn_backgame.png", 140, 44, "button"),
    ("main_btn_backtitle.png", 140, 44, "button"),
]

# --- stage sheets (loaded by the loading scene, removed by the match layers) ------------------
SHEETS["main_back"] = background_frames(1) + background_frames(2)
SHEETS["main_back_2"] = background_frames(3) + background_frames(4)
SHEETS["main_back_3"] = background_frames(5) + background_frames(6)
SHEETS["main_back_4"] = background_frames(7) + background_frames(8)[:2]
SHEETS["main_back_4a"] = background_frames(8)[2:]  # only stages 36 to 40 (group 8) load it
SHEETS["main_back_5"] = background_frames(9) + background_frames(10)
# The boss's title sits on the panel's top stripe, above the boss's head.
SHEETS["main_cut_in"] = ([("cut_in_back_2.png", 320, 160, "panel")]
                         + frames("cut_in_text_%d.png", 1, 5, 240, 24, "text"))
SHEETS["main_cut_in_2"] = frames("cut_in_text_%d.png", 6, 10, 240, 24, "text")
SHEETS["main_tutorial"] = ([("main_tutorial_back_1.png", 300, 84, "panel")]
                           + frames("main_tutorial_text_%d.png", 1, 6, 280, 72, "text"))
for _stage in range(1, 51):
    SHEETS["enemy/enemy_%d" % _stage] = opponent_frames(group_of(_stage), level_of(_stage))
