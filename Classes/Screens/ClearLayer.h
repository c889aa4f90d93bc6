#pragma once
// The result screen: after a won boss stage (story) and after every endless run. A plain node
// shown as the only child of its scene.
#include "Match/GameMode.h"
#include "engine/nodes/Node.h"

namespace eng {
class Scene;
}

class ClearLayer : public eng::Node {
public:
    // The scene holds the result screen as child tag 1, z 1.
    static eng::Scene* sceneWithResult(GameMode mode, bool stageCleared);
    static eng::Scene* sceneWithResult(GameMode mode, long long score);
    static ClearLayer* create(GameMode mode, bool stageCleared, long long score);
    ClearLayer() = default;

    bool init(GameMode mode, bool stageCleared, long long score);
    void onEnter() override;

    [[nodiscard]] GameMode getGameMode() const { return _mode; }
    [[nodiscard]] bool isStageCleared() const { return _stageCleared; }
    [[nodiscard]] long long getScore() const { return _score; }

    static constexpr int kSceneChildTag = 1;

private:
    static eng::Scene* sceneWith(ClearLayer* layer);

    GameMode _mode = GameModeStory;
    bool _stageCleared = false;
    long long _score = 0;
};
