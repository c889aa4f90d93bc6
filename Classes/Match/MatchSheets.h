#pragma once
// The stage sheets a match layer drops from the frame and texture caches when it goes: the boss
// cut-ins, the backgrounds and the opponents' sheets, by the layer's naming of those.
enum class OpponentSheets {
    PerStage,  // "enemy/enemy_1" to "enemy/enemy_50"
    Grouped,   // "main_enemy", "main_enemy_2" to "main_enemy_12"
};

// `withTutorial`: the tutorial sheet "main_tutorial" goes too.
void dropMatchSheets(OpponentSheets opponents, bool withTutorial);
