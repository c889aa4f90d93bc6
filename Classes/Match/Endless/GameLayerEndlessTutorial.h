#pragma once
// The match layer of the first endless run: the endless layer's play behind a scripted
// introduction of three steps. Step 1 explains the game; step 2 serves a tutorial ball to the left
// of the player's line and has the player dragged under it; step 3 returns it by itself, scores the
// point and hands over to the scene's tap-to-start, after which ordinary endless play runs.
#include "Match/Endless/GameLayerEndless.h"
#include "Match/MatchLayer.h"
#include "Sprites/BallDelegateEndless.h"
#include "Sprites/EnemyDelegateEndless.h"
#include "Sprites/PlayerDelegateEndless.h"
#include "Input/TouchDelegate.h"
#include "engine/nodes/Layer.h"

class GameScene;
class InputLayer;

class GameLayerEndlessTutorial : public eng::Layer,
                                 public MatchLayer,
                                 public TouchDelegate,
                                 public PlayerDelegateEndless,
                                 public EnemyDelegateEndless,
                                 public BallDelegateEndless {
public:
    static constexpr int kTagOpponent = EndlessRally::kTagOpponent;
    static constexpr int kTagTable = EndlessRally::kTagTable;
    static constexpr int kTagTutorialBall = 17;
    static constexpr int kTagPlayer = EndlessRally::kTagPlayer;
    static constexpr int kTagInputLayer = 20;
    static constexpr int kTagPanel = 21;
    static constexpr int kTagText = 22;
    static constexpr int kTagFinger = 23;

    static GameLayerEndlessTutorial* create();
    bool init() override;
    ~GameLayerEndlessTutorial() override;

    [[nodiscard]] InputLayer* getInputLayer() const override;
    // First call: the introduction (step 1). From step 3 on: ordinary play.
    void gameStart() override;
    virtual void gameEnd();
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

    void playSoundCheer(float dt);
    void randomMoveBackObjects(float dt);
    void showDebugView(const eng::Rect& rect, const eng::Color4B& colour, int tag);
    void showDebugView(const eng::Rect& rect, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a, int tag);
    void nodeRemoveFromParentAndCleanup(eng::Node* node);

    [[nodiscard]] int getTutorialStep() const { return tutorialStep; }
    [[nodiscard]] bool getIsBusy() const { return busy; }
    [[nodiscard]] bool getIsPlaying() const { return playing; }
    [[nodiscard]] bool getIsTouching() const { return touching; }
    [[nodiscard]] bool getIsPlayerGrabbed() const { return playerGrabbed; }
    [[nodiscard]] bool getIsMissed() const { return rally.missed; }
    [[nodiscard]] const BallSpriteEndless::FakeBalls& getRealBalls() const { return rally.realBalls; }
    [[nodiscard]] BallSpriteEndless* getRealBall(int id) const { return rally.realBall(id); }
    // The scripted ball of step 2 (child 17), or nullptr.
    [[nodiscard]] eng::Node* getTutorialBall() const { return getChildByTag(kTagTutorialBall); }
    // The tutorial ball has reached the end of its jump.
    [[nodiscard]] bool getIsTutorialBallLanded() const;

protected:
    GameLayerEndlessTutorial() = default;

    void initObjects();
    void initBackground(int group);

private:
    void removeOverlay();
    // Panel and text slide in from the right to the centre after `delay`.
    void slideInOverlay(const char* textFrame, float delay);
    void showFinger();
    void showTutorialBall();
    void scriptedReturn();
    void handOver();

    EndlessRally rally;
    bool gameOver = false;
    bool busy = false;
    bool touching = false;
    bool playing = false;
    bool playerGrabbed = false;
    int tutorialStep = 0;
    eng::Vec2 lastTouch;
};
