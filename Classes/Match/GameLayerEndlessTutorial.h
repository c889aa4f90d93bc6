#pragma once
// The match layer of the first endless run: the endless layer's play behind a scripted
// introduction of three steps. For now it holds its input layer (child tag 20), the step rule of
// its two starts, the drag control of play and the entry points its callers use; the
// introduction's screens, actors and ball join it with endless play itself.
#include "Sprites/BallDelegateEndless.h"
#include "Sprites/EnemyDelegateEndless.h"
#include "Sprites/PlayerDelegateEndless.h"
#include "Sprites/TouchDelegate.h"
#include "engine/nodes/Layer.h"

class GameScene;
class InputLayer;

class GameLayerEndlessTutorial : public eng::Layer,
                                 public TouchDelegate,
                                 public PlayerDelegateEndless,
                                 public EnemyDelegateEndless,
                                 public BallDelegateEndless {
public:
    static constexpr int kTagOpponent = 2;
    static constexpr int kTagPlayer = 19;
    static constexpr int kTagInputLayer = 20;

    static GameLayerEndlessTutorial* create();
    bool init() override;

    [[nodiscard]] InputLayer* getInputLayer() const;
    // First call: the introduction (step 1). From step 3 on: ordinary play.
    virtual void gameStart();
    [[nodiscard]] GameScene* getGameScene() const;
    // Presents the current tutorial step.
    virtual void showTutorial();

    [[nodiscard]] virtual bool getIsGameOver() const { return gameOver; }
    virtual void setIsGameOver(bool over) { gameOver = over; }

    void enemyAfterHit() override;
    void playerAfterHit() override;
    void playerAfterLose() override;
    void ballAfterServe(int ballId) override;
    void changeTouchMoved(const eng::Vec2& delta) override;
    void touchBegan(const eng::Vec2& position) override;
    void touchMoved(const eng::Vec2& position) override;
    void touchEnded(const eng::Vec2& position) override;
    void update(float dt) override;

    [[nodiscard]] int getTutorialStep() const { return tutorialStep; }
    [[nodiscard]] bool getIsPlaying() const { return playing; }
    [[nodiscard]] bool getIsTouching() const { return touching; }
    [[nodiscard]] bool getIsPlayerGrabbed() const { return playerGrabbed; }

protected:
    GameLayerEndlessTutorial() = default;

    bool gameOver = false;
    bool lost = false;
    bool busy = false;
    bool touching = false;
    bool playing = false;
    bool playerGrabbed = false;
    int tutorialStep = 0;
};
