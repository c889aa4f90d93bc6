#pragma once
// The tap-timing match layer: a story stage played by timing alone. As each ball starts its
// flight a timing line sweeps down over three target zones that share one centre; the player's
// one tap per flight stops the line, and the innermost zone holding it deals 3, 2 or 1 damage and
// arms the return. The player walks under the ball by itself and returns an armed ball when it
// comes down; an unarmed ball passes and loses the match. A return that finds the opponent out of
// hit points becomes the final blow.
//
// The match scene does not create this layer; a host adds it as its child with tag 1 and starts
// it through the common match-layer calls.
#include <string>
#include <vector>

#include "Match/MatchLayer.h"
#include "Match/Story/StoryRally.h"
#include "Sprites/BallDelegate.h"
#include "Sprites/BallSprite.h"
#include "Sprites/EnemyDelegate.h"
#include "Input/TouchDelegate.h"
#include "engine/base/Types.h"
#include "engine/base/Value.h"
#include "engine/nodes/Node.h"

namespace eng {
class LayerColor;
class Sprite;
}  // namespace eng

class EnemySprite;
class GameScene;
class InputLayer;
class PlayerSprite;

// The three lists of a stage file, made whole: never empty, speed and scale known for every move.
struct TapStage {
    float enemyHp = 1.f;
    std::vector<std::string> moves;
    std::vector<float> speeds;
    std::vector<float> scales;

    // A missing file or key, or a list of the wrong shape, gives the plain defaults (logged).
    static TapStage fromValueMap(const eng::ValueMap& file, const std::string& name);
    [[nodiscard]] float speedAt(std::size_t index) const { return index < speeds.size() ? speeds[index] : 1.f; }
    // Past the end of the list the first entry holds.
    [[nodiscard]] float scaleAt(std::size_t index) const;
};

class GameLayer : public eng::Node,
                  public TouchDelegate,
                  public BallDelegate,
                  public EnemyDelegate,
                  public MatchLayer,
                  private StoryRally::Rules {
public:
    // Child tags; each is also the child's z order.
    static constexpr int kTagBackground = 1;
    static constexpr int kTagOpponent = 2;
    static constexpr int kTagTable = 3;
    static constexpr int kTagZone1 = 4;
    static constexpr int kTagZone2 = 5;
    static constexpr int kTagZone3 = 6;
    static constexpr int kZShadow = 7;
    static constexpr int kTagAura = 8;
    static constexpr int kZBall = 9;
    static constexpr int kTagLine = 10;
    static constexpr int kTagPlayerShadow = 11;
    static constexpr int kTagPlayer = 12;
    static constexpr int kTagBanner = 13;
    static constexpr int kTagInputLayer = 14;
    static constexpr int kRealBallCount = StoryRally::kRealBallCount;
    static constexpr int kFakeBallCount = StoryRally::kFakeBallCount;

    static GameLayer* create();
    bool init() override;
    ~GameLayer() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void ballAfterServe(int ballId) override;
    void ballAfterFly(const eng::Vec2& landing) override;
    void moveLineAfterFly(float duration, float startY, float endY) override;
    void enemyAfterHit() override;
    void changeTouchStatus(InputLayer::TouchStatus status) override;
    void changeTouchMoved(const eng::Vec2& delta) override;
    void touchBegan(const eng::Vec2& position) override;
    void touchMoved(const eng::Vec2& position) override;
    void touchEnded(const eng::Vec2& position) override;
    [[nodiscard]] virtual bool getIsGameOver() const { return isGameOver; }
    virtual void setIsGameOver(bool over) { isGameOver = over; }
    // The move index: which stage-file entry the next shot takes.
    [[nodiscard]] virtual long long getScore() const { return moveIndex; }
    virtual void setScore(long long index) { moveIndex = index; }

    void initObjects();
    void initBackground(int stageGroup);
    void gameStart() override;
    void gameEnd();
    [[nodiscard]] InputLayer* getInputLayer() const override;
    [[nodiscard]] GameScene* getGameScene() const;

    void playSoundCheer() {}
    void nodeRemoveFromParentAndCleanup(eng::Node* node);
    eng::LayerColor* showDebugView(const eng::Rect& rect, const eng::Color4B& colour, int tag);
    eng::LayerColor* showDebugView(const eng::Rect& rect, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                   std::uint8_t a, int tag);

    // What tests and hosts read of the rally.
    [[nodiscard]] const BallSprite::FakeBalls& getRealBalls() const { return rally.realBalls; }
    [[nodiscard]] const BallSprite::FakeBalls& getFakeBalls() const { return rally.fakeBalls; }
    [[nodiscard]] const TapStage& getStage() const { return stage; }
    [[nodiscard]] int getStageNumber() const { return stageNumber; }
    [[nodiscard]] bool getIsMissed() const { return rally.missed; }
    [[nodiscard]] bool getIsTapUsed() const { return tapUsed; }
    [[nodiscard]] bool getIsReturnArmed() const { return returnArmed; }
    [[nodiscard]] bool getIsServeReported() const { return serveReported; }
    [[nodiscard]] bool getIsPlayerWalking() const { return playerWalk; }
    [[nodiscard]] bool getIsPlayerSidestepping() const { return playerSidestep; }
    [[nodiscard]] bool getIsOpponentWalking() const { return rally.walking; }
    [[nodiscard]] eng::Vec2 getPlayerWalkTarget() const { return playerWalkTarget; }
    [[nodiscard]] eng::Vec2 getOpponentWalkTarget() const { return rally.walkTarget; }
    [[nodiscard]] eng::Vec2 getHitPoint() const { return rally.hitPoint; }
    [[nodiscard]] float getZoneScale() const { return zoneScale; }
    [[nodiscard]] eng::Node* getAuraFollower() const;

protected:
    GameLayer() = default;

private:
    [[nodiscard]] EnemySprite* opponentNode() const;
    [[nodiscard]] PlayerSprite* playerNode() const;
    void launchShot(EnemySprite* opponent);
    void finalBlow(BallSprite& ball);
    void addBanner(const char* frame);

    // The rally's questions of each frame.
    void judgeBeforeFlights(EnemySprite& opponent, PlayerSprite& player, const eng::Rect& table, float dt) override;
    void walkPlayer(PlayerSprite& player, float step) override;
    [[nodiscard]] bool judgesInFlight() const override { return true; }
    bool judgeInFlight(BallSprite& ball, int index, EnemySprite& opponent, PlayerSprite& player,
                       const eng::Rect& table) override;
    [[nodiscard]] bool isMatchOver() const override { return isGameOver; }
    // An armed ball down at the player: returned, or the final blow.
    void returnBall(BallSprite& ball) override;
    void missBall(BallSprite& ball) override;

    static const StoryRally::Layout& rallyLayout();

    StoryRally rally{rallyLayout()};
    bool isGameOver = false;
    int stageNumber = 1;
    bool playerWalk = false;
    bool playerSidestep = false;
    eng::Vec2 playerWalkTarget;
    eng::Vec2 playerWalkStart;
    bool tapUsed = false;
    bool returnArmed = false;
    long long moveIndex = 0;
    float shotSpeed = 1.f;
    TapStage stage;
    bool serveReported = false;
    float zoneScale = 1.f;
    // The scene graph is built once, however often the layer enters the stage.
    bool objectsReady = false;
};
