#pragma once
// A story match played by dragging and lifting the finger. Each flight of the opponent's ball
// gives the player one touch: after 0.1 s of holding, the drag walks the player sideways with
// the finger; lifting within 1.0 s swings. A swing that meets the ball low on the table returns
// it and deals 3, 2 or 1 points by the target zone holding the ball; a swing while the ball is
// still out of reach, or a ball that gets past, loses. The opponent's shots come from the stage
// file "stage_%d.plist". Nothing in the game selects this layer: a host scene adds it and calls
// gameStart when play begins.
#include <cstdint>
#include <string>
#include <vector>

#include "Match/MatchLayer.h"
#include "Match/StageFile.h"
#include "Match/Story/StoryRally.h"
#include "Sprites/BallDelegate.h"
#include "Sprites/BallSprite.h"
#include "Sprites/EnemyDelegate.h"
#include "Input/TouchDelegate.h"
#include "engine/base/Types.h"
#include "engine/nodes/Node.h"

class EnemySprite;
class GameScene;
class InputLayer;
class PlayerSprite;

namespace eng {
class LayerColor;
class Sprite;
}  // namespace eng

// What a drag layer plays from a stage file.
using DragStage = StageFile;

// Reads "stage_<n>.plist". A missing file or key, a wrong type or a short speed list is logged
// once and filled in with the defaults of StageFile.
[[nodiscard]] DragStage readDragStage(int stage);

class GameLayer01 : public eng::Node,
                    public TouchDelegate,
                    public BallDelegate,
                    public EnemyDelegate,
                    public MatchLayer,
                    private StoryRally::Rules {
public:
    // Child tags; each is also the child's z order unless named as a z.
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
    static constexpr int kTagPlayerMarker = 13;
    static constexpr int kTagBanner = 14;
    static constexpr int kTagInputLayer = 15;
    static constexpr int kRealBallCount = StoryRally::kRealBallCount;
    static constexpr int kFakeBallCount = StoryRally::kFakeBallCount;
    // Drag only after this hold; swing only before the other.
    static constexpr float kDragAfter = 0.1f;
    static constexpr float kSwingBefore = 1.0f;
    static constexpr float kWalkSpeed = StoryRally::kWalkSpeed;
    static constexpr unsigned kTintActionTag = 0x4C303154;

    static GameLayer01* create();
    bool init() override;
    ~GameLayer01() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void ballAfterServe(int ballId) override;
    void ballAfterFly(const eng::Vec2& landing) override;
    void moveLineAfterFly(float duration, float startY, float endY) override;
    void enemyAfterHit() override;
    void changeTouchStatus(InputLayer::TouchStatus status) override;
    void changeTouchMoved(const eng::Vec2& delta) override;
    void touchBegan(const eng::Vec2& point) override;
    void touchMoved(const eng::Vec2& point) override;
    void touchEnded(const eng::Vec2& point) override;

    [[nodiscard]] virtual bool getIsGameOver() const { return isGameOver; }
    virtual void setIsGameOver(bool over) { isGameOver = over; }
    // The move index: the stage-file entry of the next shot (not a score).
    [[nodiscard]] virtual long long getScore() const { return moveIndex; }
    virtual void setScore(long long index) { moveIndex = index; }

    // The child with tag 15, or nullptr.
    [[nodiscard]] InputLayer* getInputLayer() const override;
    // Serves the next idle ball 1 s from now and starts the per-frame loop.
    void gameStart() override;
    // Freezes the actors and hands the end of the match to the scene.
    virtual void gameEnd();
    // The parent as a GameScene, or nullptr.
    [[nodiscard]] GameScene* getGameScene() const;

    void playSoundCheer() {}
    void nodeRemoveFromParentAndCleanup(eng::Node* node);
    eng::LayerColor* showDebugView(const eng::Rect& rect, const eng::Color4B& colour, int tag);
    eng::LayerColor* showDebugView(const eng::Rect& rect, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                   std::uint8_t a, int tag);

    [[nodiscard]] const BallSprite::FakeBalls& getRealBalls() const { return rally.realBalls; }
    [[nodiscard]] const BallSprite::FakeBalls& getFakeBalls() const { return rally.fakeBalls; }
    [[nodiscard]] int getStageNumber() const { return stageNumber; }
    [[nodiscard]] const DragStage& getStage() const { return stage; }
    [[nodiscard]] float getShotSpeed() const { return shotSpeed; }
    [[nodiscard]] const eng::Vec2& getHitPoint() const { return rally.hitPoint; }
    [[nodiscard]] bool getIsMissed() const { return rally.missed; }
    [[nodiscard]] bool getIsTouchTaken() const { return touchTaken; }
    [[nodiscard]] bool getIsServeReported() const { return serveReported; }
    [[nodiscard]] bool getIsTintArmed() const { return tintArmed; }
    [[nodiscard]] bool getIsSwingUsed() const { return swingUsed; }
    [[nodiscard]] bool getIsEnemyWalking() const { return rally.walking; }
    [[nodiscard]] const eng::Vec2& getEnemyWalkTarget() const { return rally.walkTarget; }
    [[nodiscard]] const eng::Color3B& getSavedBallColor() const { return savedBallColor; }
    [[nodiscard]] eng::Node* getAuraFollower() const;

    // The flight code a "move_list" name gives in this layer: the drag layer knows no
    // "FlyTypeSeperateNormal" and plays it as the plain flight.
    [[nodiscard]] static int flyTypeForName(const std::string& name);

protected:
    GameLayer01() = default;

    void initObjects();
    void initBackground(int group);

private:
    [[nodiscard]] EnemySprite* opponent() const;
    [[nodiscard]] PlayerSprite* player() const;
    [[nodiscard]] eng::Node* table() const;
    // A child's box, or an empty box at the origin (logged at set-up) when it is missing.
    [[nodiscard]] eng::Rect boxOf(int tag) const;
    [[nodiscard]] BallSprite* realBall(int index) const;
    void launchShot(EnemySprite* enemy, BallSprite* ball, int flyType);
    void judge(BallSprite* ball, PlayerSprite* player);
    void finalBlow(BallSprite& ball);
    void missBall(BallSprite& ball) override;
    // A banner at the visible centre (tag 14); nullptr when its frame is missing.
    eng::Sprite* showBanner(const char* frame);
    // The rally's questions of each frame.
    void beforeStep(float dt) override;
    void followActors(EnemySprite& enemy, PlayerSprite& player) override;
    [[nodiscard]] bool judgesInFlight() const override { return true; }
    bool judgeInFlight(BallSprite& ball, int index, EnemySprite& enemy, PlayerSprite& player,
                       const eng::Rect& table) override;
    [[nodiscard]] bool isMatchOver() const override { return getIsGameOver(); }

    static const StoryRally::Layout& rallyLayout();

    StoryRally rally{rallyLayout()};
    bool isGameOver = false;
    int stageNumber = 1;
    bool touchTaken = false;
    long long moveIndex = 0;
    float shotSpeed = 1.f;
    DragStage stage;
    bool serveReported = false;
    eng::Vec2 lastTouchPoint;
    float holdTimer = 0.f;
    bool tintArmed = false;
    eng::Color3B savedBallColor;
    bool swingUsed = false;
    // The set-up has run: entering the stage again builds nothing twice.
    bool built = false;
};
