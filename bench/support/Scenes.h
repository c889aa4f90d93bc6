#pragma once
// Ways to reach a screen in a launched HeadlessGame. Each leaves the screen running and settled
// (its entrance over), or returns nullptr when it cannot be built.
class SelectLayer;
class TitleLayer;

namespace eng {
class Scene;
}

namespace bench {

class HeadlessGame;

// The title right after launch, its opening under way.
TitleLayer* titleWithOpening(HeadlessGame& game);
// A new title with its opening, as at launch (the old title goes first: it unloads the opening's
// pictures, which are loaded again).
TitleLayer* restartTitleOpening(HeadlessGame& game);
[[nodiscard]] bool isOpeningRunning(const TitleLayer* title);

// The story stage map with stages 1 to `unlockedStage` open and the player on the last of them,
// its group-name banner gone.
SelectLayer* stageMap(HeadlessGame& game, int unlockedStage);

// A scene of `sprites` sprites of a game picture spread over the screen, each running a looping
// move, a looping pulse and a looping turn.
eng::Scene* spriteField(HeadlessGame& game, int sprites);

}  // namespace bench
