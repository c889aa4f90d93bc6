"""The words on the buttons and text pictures, in the game's language (Japanese, with a few
English logos). Each entry is the text, lines split by "\\n"; the painter sets it as large as the
picture allows. Pictures whose words the game draws itself (the save dialog's question, the
result panel's counts, the score frame) are plain panels and have no entry here.
"""

GROUP_NAMES = ["体育館", "公園", "海辺", "砂漠", "夜の街", "道場", "桜並木", "嵐の丘", "火山", "宇宙"]

TEXTS = {
    # stage map
    "main_select_btn_start.png": "スタート",
    "select_backtitle.png": "もどる",
    "main_select_frame_item_use.png": "使用",
    "main_select_popup_btn_yes.png": "はい",
    "main_select_popup_btn_no.png": "いいえ",
    # match HUD and banners
    "main_best.png": "ベスト更新！",
    "tap_to_start_2.png": "タップでスタート",
    "main_result_win.png": "勝利！\nＷＩＮ",
    "main_result_lose.png": "敗北…\nＬＯＳＥ",
    "main_result_5get.png": "ダイヤ５個ゲット！",
    "main_result_1get.png": "ダイヤ１個ゲット",
    "main_result_btn_close.png": "とじる",
    "main_result_item_chanse.png": "アイテムチャンス！",
    "main_result_btn_movie_1.png": "動画で＋１０",
    "main_result_btn_movie_2.png": "動画で＋１０",
    "main_logo_perfect.png": "ＰＥＲＦＥＣＴ！",
    "ending_logo_win.png": "ＹＯＵ ＷＩＮ！",
    "ending_logo_lose.png": "ＹＯＵ ＬＯＳＥ…",
    "ending_logo_gameclear.png": "ＧＡＭＥ ＣＬＥＡＲ！",
    # loading
    "loading_rogo.png": "ロード中…",
    "loading_start.png": "スタート",
    # tutorial cards
    "main_tutorial_text_1.png": "画面をドラッグして\nプレイヤーを動かそう",
    "main_tutorial_text_2.png": "ボールの落ちる所へ\n動いてみよう",
    "main_tutorial_text_3.png": "ナイス！打ち返すと\n相手のＨＰが減るよ",
    "main_tutorial_text_4.png": "相手のＨＰを０にすれば\n勝ち！",
    "main_tutorial_text_5.png": "勝つとダイヤが\nもらえるよ",
    "main_tutorial_text_6.png": "はじめてのプレゼント\nダイヤ３０個！",
    "main_tutorial_text_7.png": "アイテムを使うと\n試合が有利になるよ",
    # chance game
    "chanse_logo.png": "アイテムチャンス",
    "chanse_btn_left.png": "ひだり",
    "chanse_btn_center.png": "まんなか",
    "chanse_btn_right.png": "みぎ",
    "chanse_text_1.png": "箱をひとつ選んでね",
    "chanse_text_2.png": "パワーアップ ゲット！",
    "chanse_text_3.png": "パワーダウン ゲット！",
    # title
    "title_btn_storymode.png": "ストーリーモード",
    "title_btn_endlessmode.png": "エンドレスモード",
    "title_new.png": "ＮＥＷ",
    # result screen and pause overlay
    "ending_btn_retry.png": "リトライ",
    "ending_newrecord.png": "新記録！",
    "main_btn_backgame.png": "ゲームにもどる",
    "main_btn_backtitle.png": "タイトルへ",
}

for _g in range(1, 11):
    TEXTS["map_name_%d.png" % _g] = "エリア%s\n%s" % ("０１２３４５６７８９"[_g] if _g < 10 else "１０", GROUP_NAMES[_g - 1])
    TEXTS["cut_in_text_%d.png" % _g] = "ボス出現！ステージ%s" % "".join("０１２３４５６７８９"[int(c)] for c in str(5 * _g))

# Small captions under the pictograms of the round icon buttons.
CAPTIONS = {
    "title_btn_worldranking.png": "ランキング",
    "title_btn_sound_on.png": "サウンド",
    "title_btn_sound_off.png": "サウンド",
    "title_btn_twitter.png": "シェア",
    "ending_btn_map.png": "マップ",
    "ending_btn_twitter.png": "シェア",
    "ending_btn_titleback.png": "タイトル",
    "ending_btn_worldranking.png": "ランキング",
    "main_select_save.png": "",
}

HELP_PAGE = ("あそびかた",
             "画面をドラッグして\nプレイヤーを左右に\n動かそう\n\n"
             "ボールの下に入ると\n自動で打ち返すよ\n\n"
             "相手のＨＰを０に\nすれば勝ち！\n\n"
             "アイテムで試合を\n有利にしよう")
