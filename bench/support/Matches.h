#pragma once
// Matches reached as the game reaches them: the settings name the mode and the stage, the loading
// scene loads the stage's sheets, and its Start button fades to the match scene. Only the running
// director is used (frames at a fixed 1/60 s, touches through its view), so the steady-frame tests
// reach their matches the same way. First-play tutorials are marked as seen.
class GameScene;

namespace bench {

// Story stage `stage` (1 to 50). The match scene once the fade to it is over (the tap-to-start
// prompt or the boss cut-in up), or nullptr when it cannot be reached.
GameScene* storyMatch(int stage);
// An endless run, on the stage the title starts it on.
GameScene* endlessRun();

// The running scene when it is a match scene (not during a fade).
[[nodiscard]] GameScene* runningMatch();

}  // namespace bench
