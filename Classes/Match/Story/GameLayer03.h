#pragma once
// The story match layer. It builds the rally from the stage number and "maps/stage_%d.plist",
// keeps the fixed pools of 15 real and 6 fake balls, applies the power item chosen on the map and
// serves when the scene starts play. Every frame it judges the visible balls against the player
// (a hit returns the ball and damages the opponent through the scene, a ball past the miss line
// loses); the player is dragged sideways by touch. When the match is decided a result panel pays
// the diamond reward, may offer a rewarded video, and hands over to the chance game at 30 or more.
#include <string>
#include <vector>

#include "Input/InputLayer.h"
#include "Match/MatchLayer.h"
#include "Match/StageFile.h"
#include "Match/Story/ResultPanel.h"
#include "Match/Story/StoryRally.h"
#include "Sprites/BallDelegate.h"
#include "Sprites/BallSprite.h"
#include "Sprites/EnemyDelegate.h"
#include "Input/TouchDelegate.h"
#include "engine/base/Types.h"
#include "engine/nodes/Node.h"

class AuraSprite;
class MenuItemSpriteFrame;
class EnemySprite;
class GameScene;
class PlayerSprite;
class PowerEffectSprite;

namespace eng {
class EventCustom;
class EventListenerCustom;
class Label;
class LayerColor;
class Menu;
class Ref;
class Sprite;
}  // namespace eng

// A story stage as played.
using StoryStage = StageFile;

// Reads "maps/stage_<n>.plist". A missing file or key, a wrong type or a short speed list is
// logged once and filled in with the defaults of StageFile.
[[nodiscard]] StoryStage readStoryStage(int stage);

class GameLayer03 : public eng::Node,
                    public TouchDelegate,
                    public BallDelegate,
                    public EnemyDelegate,
                    public MatchLayer,
                    private StoryRally::Rules {
public:
    // Child tags; each is also the child's z order unless named as a z.
    static constexpr int kTagBackground = 1;
    static constexpr int kTagOpponent = 2;
    static constexpr int kTagPowerDown = 3;
    static constexpr int kTagTable = 4;
    static constexpr int kTagZone1 = 5;
    static constexpr int kTagZone2 = 6;
    static constexpr int kTagZone3 = 7;
    static constexpr int kZShadow = 8;
    static constexpr int kTagAura = 9;
    static constexpr int kZBall = 10;
    static constexpr int kTagLine = 11;
    static constexpr int kTagPlayerShadow = 12;
    static constexpr int kTagPlayer = 13;
    static constexpr int kTagPlayerMarker = 14;
    static constexpr int kTagPowerUp = 15;
    static constexpr int kTagResult = ResultPanel::kTagPicture;
    static constexpr int kTagInputLayer = 18;
    static constexpr int kTagResultMenu = ResultPanel::kTagMenu;
    static constexpr int kTagChanceBanner = ResultPanel::kTagChanceBanner;
    static constexpr int kChancePrice = ResultPanel::kChancePrice;
    // Play time after which the panel offers a rewarded video.
    static constexpr float kVideoOfferAfter = ResultPanel::kVideoOfferAfter;
    static constexpr int kVideoReward = ResultPanel::kVideoReward;
    static constexpr int kRealBallCount = StoryRally::kRealBallCount;
    static constexpr int kFakeBallCount = StoryRally::kFakeBallCount;
    static constexpr float kWalkSpeed = StoryRally::kWalkSpeed;

    static GameLayer03* create();
    bool init() override;
    ~GameLayer03() override;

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
    // The move index: the stage-file entry of the next shot (not the score shown).
    [[nodiscard]] virtual long long getScore() const { return moveIndex; }
    virtual void setScore(long long index) { moveIndex = index; }

    // The child with tag 18, or nullptr.
    [[nodiscard]] InputLayer* getInputLayer() const override;
    // Applies the chosen power item and serves the first idle ball after 1 s (3 s with an item).
    void gameStart() override;
    void removeGacha() override;
    // The rally has decided the match: counts the play and slides in the result panel.
    virtual void gameEnd(bool won);
    // Play count + 1, stored, reported and sent with the interstitial request.
    virtual void showInterstitialAd();
    // The close button: stores a reward still counting up, then ends the match through the scene.
    void onMapTouch(eng::Ref* sender);
    // The video button: one offer per panel, also when no video starts.
    void onShowVideo(eng::Ref* sender);
    // True when the host started a rewarded video.
    bool showVideoAd();
    // "Video_Completed": pays only a finished video, and once per offer.
    void onRewardVideoComplete(eng::EventCustom* event);
    // The video's reward with its count-up.
    virtual void onVideoComplete();
    // The parent as a GameScene, or nullptr.
    [[nodiscard]] GameScene* getGameScene() const;

    void playSoundCheer() {}
    void nodeRemoveFromParentAndCleanup(eng::Node* node);
    eng::LayerColor* showDebugView(const eng::Rect& rect, const eng::Color4B& colour, int tag);

    [[nodiscard]] const BallSprite::FakeBalls& getRealBalls() const { return rally.realBalls; }
    [[nodiscard]] const BallSprite::FakeBalls& getFakeBalls() const { return rally.fakeBalls; }
    [[nodiscard]] int getStageNumber() const { return stageNumber; }
    [[nodiscard]] const StoryStage& getStage() const { return stage; }
    [[nodiscard]] float getCurrentSpeed() const { return currentSpeed; }
    [[nodiscard]] const eng::Vec2& getHitPoint() const { return rally.hitPoint; }
    [[nodiscard]] bool getIsMissed() const { return rally.missed; }
    [[nodiscard]] bool getIsStarted() const { return isStarted; }
    [[nodiscard]] bool getIsTouching() const { return isTouching; }
    [[nodiscard]] bool getIsBallReturned() const { return isBallReturned; }
    [[nodiscard]] bool getIsEnemyWalking() const { return rally.walking; }
    [[nodiscard]] const eng::Vec2& getWalkTarget() const { return rally.walkTarget; }
    [[nodiscard]] PowerEffectSprite* getPowerEffect() const { return powerEffect; }
    [[nodiscard]] AuraSprite* getAura() const { return rally.aura; }
    [[nodiscard]] eng::Label* getPlusLabel() const { return panel.getPlusLabel(); }
    [[nodiscard]] eng::Label* getDiamondLabel() const { return panel.getDiamondLabel(); }
    [[nodiscard]] eng::Sprite* getMovieSprite() const { return panel.getMovieSprite(); }
    [[nodiscard]] eng::Menu* getResultMenu() const;
    [[nodiscard]] MenuItemSpriteFrame* getCloseButton() const { return panel.getCloseButton(); }
    [[nodiscard]] MenuItemSpriteFrame* getVideoButton() const { return panel.getVideoButton(); }
    // The match reward not yet stored by its count-up (0 once stored).
    [[nodiscard]] int getPendingReward() const { return panel.getPendingReward(); }
    // The outcome handed on by gameEnd: -1 before the match is decided, else 0 lost, 1 won.
    [[nodiscard]] int getEndedWith() const { return endedWith; }

protected:
    GameLayer03() = default;

    // The rally's questions of each frame.
    void beforeStep(float dt) override;
    void followActors(EnemySprite& enemy, PlayerSprite& player) override;
    void judgeBeforeFlights(EnemySprite& enemy, PlayerSprite& player, const eng::Rect& table, float dt) override;
    [[nodiscard]] bool isMatchOver() const override { return getIsGameOver(); }
    // The tutorial match is not play time and offers no video; the story match is and does.
    [[nodiscard]] virtual bool countsPlayTime() const { return true; }

    void initObjects();
    void initBackground(int group);

    // Protected so that the tutorial variant plays the same match around its script.
    [[nodiscard]] EnemySprite* opponent() const;
    [[nodiscard]] PlayerSprite* player() const;
    [[nodiscard]] eng::Node* table() const;
    [[nodiscard]] eng::Rect boxOf(int tag) const;
    [[nodiscard]] BallSprite* realBall(int index) const;
    [[nodiscard]] bool powerUpInUse() const;
    void launchShot(EnemySprite* enemy, BallSprite* ball, int flyType);
    // A ball in the player's reach: scored, then smashed (the final blow) or returned.
    void returnBall(BallSprite& ball) override;
    void missBall(BallSprite& ball) override;
    void finalBlow(BallSprite& ball);
    void showCount(int diamonds);
    void chanceCheck();

    static const StoryRally::Layout& rallyLayout();

    StoryRally rally{rallyLayout()};
    bool isGameOver = false;
    int stageNumber = 1;
    bool isTouching = false;
    long long moveIndex = 0;
    float currentSpeed = 1.f;
    StoryStage stage;
    eng::Vec2 lastTouch;
    bool isBallReturned = false;
    bool isStarted = false;
    float musicVolume = 1.f;
    PowerEffectSprite* powerEffect = nullptr;
    ResultPanel panel;
    int endedWith = -1;
    // The set-up has run: entering the stage again builds nothing twice.
    bool built = false;
    // The tutorial variant keeps its sheet cached when it goes (set before destruction starts).
    bool keepsTutorialSheet = false;
};
