#pragma once
// Play mode of a match scene; premium has only its own best-score table.
enum GameMode {
    GameModeStory = 0,
    GameModePremium = 1,
    GameModeEndless = 2,
};
