#pragma once
// The match layer of an endless run: the table, one opponent, the player and a fixed pool of 15
// real and 6 fake balls. Every frame it judges reach, contact and misses; every opponent stroke
// draws the next shot from the score ramp and launches it. The match scene keeps the score.
#include "Match/Endless/EndlessDecks.h"
#include "Match/MatchLayer.h"
#include "Sprites/BallDelegateEndless.h"
#include "Sprites/BallSpriteEndless.h"
#include "Sprites/EnemyDelegateEndless.h"
#include "Sprites/PlayerDelegateEndless.h"
#include "Input/TouchDelegate.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/nodes/Layer.h"

class EnemySpriteEndless;
class GameScene;
class InputLayer;
class PlayerSpriteEndless;

// The shot of the next stroke for score `score` under the ramp of `gameType` (0 standard, any other
// the alternative ramp). Fills the decks at a band start and switches the opponent's demon mode.
// The opponent in fake mode draws nothing: the shot is the plain one.
[[nodiscard]] int drawEndlessShot(EndlessDecks& decks, EnemySpriteEndless& opponent, int score, int gameType);

// What a launch needs of its layer. `player` may be null (a pause flight then just waits);
// `flash` may be null.
struct EndlessLaunch {
    const BallSpriteEndless::FakeBalls* realBalls = nullptr;
    const BallSpriteEndless::FakeBalls* fakeBalls = nullptr;
    EnemySpriteEndless* opponent = nullptr;
    const eng::Node* player = nullptr;
    eng::Node* flash = nullptr;
};

// Takes the ball of the shot from the pools and starts its flight; null when there is none.
BallSpriteEndless* launchEndlessShot(const EndlessLaunch& launch, int shot, int score);

// What both endless match layers hold of a run and do with it: the ball pools, the decks, the run's
// flags, and the set-up, per-frame judgement, launch and end that act on the layer's children.
struct EndlessRally {
    static constexpr int kTagBackground = 1;
    static constexpr int kTagOpponent = 2;
    static constexpr int kTagTable = 4;
    static constexpr int kTagOpponentFlash = 15;
    static constexpr int kZShadow = 16;
    static constexpr int kZBall = 17;
    static constexpr int kTagPlayerFlash = 18;
    static constexpr int kTagPlayer = 19;
    static constexpr int kRealBallCount = 15;
    static constexpr int kFakeBallCount = 6;

    enum class Step { Running, Missed, FellOut };

    // Background, table, actors, both pools and the flashes, as children of `layer`.
    void build(eng::Node* layer, PlayerDelegateEndless* playerDelegate, EnemyDelegateEndless* enemyDelegate,
               BallDelegateEndless* ballDelegate);
    // The idle pose, and the first idle real ball served from the top of the table.
    void serveFirstBall(eng::Node* layer) const;
    // One frame of judgement. On FellOut the caller ends the run.
    Step step(eng::Node* layer, GameScene* scene);
    // Freezes the actors and asks the scene to end the match 3.5 s later (once).
    void end(eng::Node* layer);
    // The next shot of the opponent, drawn from the scene's score and launched.
    void launchNext(eng::Node* layer, GameScene* scene);
    // The unbound hit report: the player's current ball flies back and scores.
    void playerAfterHit(eng::Node* layer, GameScene* scene) const;
    void randomMoveBackObjects();
    [[nodiscard]] BallSpriteEndless* realBall(int id) const;
    // Every stage sheet an endless run may have loaded, frame lists and images.
    static void removeStageSheets();

    BallSpriteEndless::FakeBalls realBalls{kRealBallCount};
    BallSpriteEndless::FakeBalls fakeBalls{kFakeBallCount};
    // Nothing fills it in this game; kept for the drift of background nodes.
    eng::Vector<eng::Node> backObjects;
    EndlessDecks decks;
    bool missed = false;
    bool ended = false;

private:
    void playerHitBall(eng::Node* layer, GameScene* scene, BallSpriteEndless* ball, PlayerSpriteEndless* player,
                       EnemySpriteEndless* opponent) const;
};

// The animated background of the stage group and the table, as children 1 and 4 of `layer`.
void addEndlessBackground(eng::Node* layer, int group);
// The ramp's score: the scene's score, low 32 bits, signed; 0 without a scene.
[[nodiscard]] int endlessScore(const GameScene* scene);

class GameLayerEndless : public eng::Layer,
                         public MatchLayer,
                         public TouchDelegate,
                         public PlayerDelegateEndless,
                         public EnemyDelegateEndless,
                         public BallDelegateEndless {
public:
    // Child tags (equal to their z order).
    static constexpr int kTagOpponent = EndlessRally::kTagOpponent;
    static constexpr int kTagTable = EndlessRally::kTagTable;
    static constexpr int kTagPlayer = EndlessRally::kTagPlayer;
    static constexpr int kTagInputLayer = 20;

    static GameLayerEndless* create();
    bool init() override;
    ~GameLayerEndless() override;

    // The child with tag 20, or nullptr.
    [[nodiscard]] InputLayer* getInputLayer() const override;
    // Starts play: the idle pose, the first serve from the table and the per-frame step.
    void gameStart() override;
    // Ends the run once: freezes the actors and hands the end to the scene 3.5 s later.
    virtual void gameEnd();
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

    void playSoundCheer(float dt);
    // Drifts the first resting node of the back-object list across the screen.
    void randomMoveBackObjects(float dt);
    void showDebugView(const eng::Rect& rect, const eng::Color4B& colour, int tag);
    void showDebugView(const eng::Rect& rect, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a, int tag);
    void nodeRemoveFromParentAndCleanup(eng::Node* node);

    [[nodiscard]] int getTouchCount() const { return touchCount; }
    [[nodiscard]] bool getIsPlayerGrabbed() const { return playerGrabbed; }
    [[nodiscard]] bool getIsMissed() const { return rally.missed; }
    [[nodiscard]] bool getIsEnded() const { return rally.ended; }
    [[nodiscard]] const BallSpriteEndless::FakeBalls& getRealBalls() const { return rally.realBalls; }
    [[nodiscard]] const BallSpriteEndless::FakeBalls& getFakeBalls() const { return rally.fakeBalls; }
    [[nodiscard]] EndlessDecks& getDecks() { return rally.decks; }
    [[nodiscard]] eng::Vector<eng::Node>& getBackObjects() { return rally.backObjects; }
    // The real ball with that ID, or nullptr.
    [[nodiscard]] BallSpriteEndless* getRealBall(int id) const;
    // The ramp's score: the scene's score, low 32 bits, signed.
    [[nodiscard]] int getCurrentScore() const { return endlessScore(getGameScene()); }

    // Lines across the table (y up), from the table's box.
    [[nodiscard]] static float farLine(const eng::Rect& table);
    [[nodiscard]] static float nearLine(const eng::Rect& table);

protected:
    GameLayerEndless() = default;

    void initObjects();
    void initBackground(int group);

    EndlessRally rally;
    int touchCount = 0;
    bool playerGrabbed = false;
};

// The box in which a first touch grabs the player: its bounding box reaching one box height lower.
[[nodiscard]] eng::Rect endlessPlayerGrabBox(const eng::Node* player);
// The match scene reports the match over (a missing scene counts as over).
[[nodiscard]] bool endlessMatchIsOver(const GameScene* scene);
