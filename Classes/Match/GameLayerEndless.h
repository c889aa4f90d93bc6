#pragma once
// The match layer of an endless run. For now it holds its input layer (child tag 20), the
// player's grab-and-drag control and the entry points the match scene, the input layer and the
// endless actors call; the actors, ball pools and score ramp join it with endless play itself.
#include "Sprites/BallDelegateEndless.h"
#include "Sprites/EnemyDelegateEndless.h"
#include "Sprites/PlayerDelegateEndless.h"
#include "Sprites/TouchDelegate.h"
#include "engine/nodes/Layer.h"

class GameScene;
class InputLayer;

class GameLayerEndless : public eng::Layer,
                         public TouchDelegate,
                         public PlayerDelegateEndless,
                         public EnemyDelegateEndless,
                         public BallDelegateEndless {
public:
    // Child tags (equal to their z order).
    static constexpr int kTagOpponent = 2;
    static constexpr int kTagTable = 4;
    static constexpr int kTagPlayer = 19;
    static constexpr int kTagInputLayer = 20;

    static GameLayerEndless* create();
    bool init() override;

    // The child with tag 20, or nullptr.
    [[nodiscard]] InputLayer* getInputLayer() const;
    // Starts play: the first serve and the per-frame step.
    virtual void gameStart();
    // The parent as a GameScene, or nullptr.
    [[nodiscard]] GameScene* getGameScene() const;

    void enemyAfterHit() override;
    void playerAfterHit() override;
    void playerAfterLose() override;
    void ballAfterServe(int ballId) override;
    void changeTouchMoved(const eng::Vec2& delta) override;
    void touchBegan(const eng::Vec2& position) override;
    void touchMoved(const eng::Vec2& position) override;
    void touchEnded(const eng::Vec2& position) override;
    void update(float dt) override;

    [[nodiscard]] int getTouchCount() const { return touchCount; }
    [[nodiscard]] bool getIsPlayerGrabbed() const { return playerGrabbed; }
    [[nodiscard]] bool getIsLost() const { return lost; }

protected:
    GameLayerEndless() = default;

    int touchCount = 0;
    bool playerGrabbed = false;
    bool lost = false;
};

// The box in which a first touch grabs the player: its bounding box reaching one box height lower.
[[nodiscard]] eng::Rect endlessPlayerGrabBox(const eng::Node* player);
// The match scene reports the match over (a missing scene counts as over).
[[nodiscard]] bool endlessMatchIsOver(const GameScene* scene);
