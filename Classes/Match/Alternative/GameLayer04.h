#pragma once
// A story match whose opponent plays the endless score ramp. The player drags the character
// sideways; every frame the layer judges returns and misses. Each stroke of the opponent draws
// its shot from the ramp by the match scene's score and launches it with the story ball's fixed
// endless timings. There is no final blow: the match ends when a ball gets past the player.
// Nothing in the game selects this layer: a host scene adds it as its match layer (tag 1) and
// calls gameStart when play begins.
#include <cstdint>
#include <functional>

#include "Match/Endless/EndlessDecks.h"
#include "Match/MatchLayer.h"
#include "Match/Story/ResultPanel.h"
#include "Match/Story/StoryRally.h"
#include "Sprites/BallDelegate.h"
#include "Sprites/BallSprite.h"
#include "Sprites/EnemyDelegate.h"
#include "Input/TouchDelegate.h"
#include "engine/base/Types.h"
#include "engine/base/Value.h"
#include "engine/nodes/Node.h"

class EnemySprite;
class GameScene;
class InputLayer;
class PlayerSprite;
class PowerEffectSprite;

namespace eng {
class EventListenerCustom;
class Label;
class LayerColor;
class Menu;
class MenuItem;
class Ref;
class Sprite;
}  // namespace eng

// What this layer reads of "maps/stage_<n>.plist", already checked: hit points of at least 1;
// the two lists as found (empty when missing), kept but not played.
struct RampStage {
    float enemyHp = 1.f;
    eng::ValueVector moves;
    eng::ValueVector speeds;
};

// Read by the story stages' reader (readStageFile): a missing file or key, a wrong type or a number
// out of range is logged once, and the hit points filled in with the default above.
[[nodiscard]] RampStage readRampStage(int stage);

// The shot of the story opponent's next stroke at score `score` under the standard ramp; fills
// the decks at a band start and switches the opponent's demon mode. In fake mode: the plain shot.
[[nodiscard]] int drawRampShot(EndlessDecks& decks, EnemySprite& opponent, long long score);

class GameLayer04 : public eng::Node,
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
    static constexpr int kZShadow = 8;
    static constexpr int kZBall = 10;
    static constexpr int kTagPlayerShadow = 12;
    static constexpr int kTagPlayer = 13;
    static constexpr int kTagPowerUp = 15;
    static constexpr int kTagInputLayer = 18;
    static constexpr int kTagPanelPicture = ResultPanel::kTagPicture;
    static constexpr int kTagResultMenu = ResultPanel::kTagMenu;
    static constexpr int kTagChanceBanner = ResultPanel::kTagChanceBanner;
    static constexpr int kVideoReward = ResultPanel::kVideoReward;
    static constexpr int kChancePrice = ResultPanel::kChancePrice;
    static constexpr float kVideoOfferAfter = ResultPanel::kVideoOfferAfter;
    static constexpr int kRealBallCount = StoryRally::kRealBallCount;
    static constexpr int kFakeBallCount = StoryRally::kFakeBallCount;
    static constexpr float kWalkSpeed = StoryRally::kWalkSpeed;
    // The wait before a fake series goes on by itself after a decoy.
    static constexpr float kFakeSeriesWait = 0.5f;

    static GameLayer04* create();
    bool init() override;
    ~GameLayer04() override;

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
    // The move index; nothing in this layer advances it.
    [[nodiscard]] virtual long long getScore() const { return moveIndex; }
    virtual void setScore(long long index) { moveIndex = index; }

    // The child with tag 18, or nullptr.
    [[nodiscard]] InputLayer* getInputLayer() const override;
    // Applies the chosen item, serves the first idle ball and starts the per-frame step.
    void gameStart() override;
    // Shows the result panel: the end's diamonds with their count-up, the close button and, after
    // enough play time, the rewarded-video offer. Called 2 s after the miss.
    virtual void gameEnd(bool won);
    // The close button: stores a reward still counting and leaves the match through the scene.
    void onMapTouch(eng::Ref* sender);
    // The video button: the offer is taken once, whether or not a video starts.
    void onShowVideo(eng::Ref* sender);
    // True when the host started a rewarded video.
    virtual bool showVideoAd();
    void onRewardVideoComplete();
    // The video's reward with its count-up.
    void onVideoComplete();
    // The chance game has closed: input, the result menu and the stored diamonds come back.
    void removeGacha() override;
    // Counts the play and asks the host for an interstitial.
    static void showInterstitialAd();
    // The parent as a GameScene, or nullptr.
    [[nodiscard]] GameScene* getGameScene() const;

    void playSoundCheer() {}
    void nodeRemoveFromParentAndCleanup(eng::Node* node);
    eng::LayerColor* showDebugView(const eng::Rect& rect, const eng::Color4B& colour, int tag);
    eng::LayerColor* showDebugView(const eng::Rect& rect, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                   std::uint8_t a, int tag);

    [[nodiscard]] const BallSprite::FakeBalls& getRealBalls() const { return rally.realBalls; }
    [[nodiscard]] const BallSprite::FakeBalls& getFakeBalls() const { return rally.fakeBalls; }
    [[nodiscard]] EndlessDecks& getDecks() { return decks; }
    [[nodiscard]] int getStageNumber() const { return stageNumber; }
    [[nodiscard]] const RampStage& getStage() const { return stage; }
    [[nodiscard]] const eng::Vec2& getHitPoint() const { return rally.hitPoint; }
    [[nodiscard]] bool getIsMissed() const { return rally.missed; }
    [[nodiscard]] bool getIsStarted() const { return started; }
    [[nodiscard]] bool getIsReturned() const { return returned; }
    [[nodiscard]] bool getIsTouching() const { return touching; }
    [[nodiscard]] bool getIsEnemyWalking() const { return rally.walking; }
    [[nodiscard]] const eng::Vec2& getEnemyWalkTarget() const { return rally.walkTarget; }
    [[nodiscard]] float getFadeVolume() const { return fadeVolume; }
    [[nodiscard]] PowerEffectSprite* getPowerEffect() const { return powerEffect; }
    [[nodiscard]] eng::Label* getPlusLabel() const { return panel.getPlusLabel(); }
    [[nodiscard]] eng::Label* getDiamondLabel() const { return panel.getDiamondLabel(); }
    [[nodiscard]] eng::Menu* getResultMenu() const;
    [[nodiscard]] eng::MenuItem* getCloseButton() const;
    [[nodiscard]] eng::MenuItem* getVideoButton() const;
    [[nodiscard]] eng::Sprite* getVideoPicture() const { return panel.getMovieSprite(); }

protected:
    GameLayer04() = default;

    void initObjects();
    void initBackground(int group);

private:
    [[nodiscard]] EnemySprite* opponent() const;
    [[nodiscard]] PlayerSprite* player() const;
    [[nodiscard]] eng::Node* table() const;
    [[nodiscard]] eng::Rect boxOf(int tag) const;
    [[nodiscard]] BallSprite* fakeBall(int index) const;
    [[nodiscard]] bool powerUpActive() const;
    [[nodiscard]] bool powerDownActive() const;
    void startFlight(BallSprite* ball, int shot, EnemySprite* enemy);
    void scheduleFakeSeriesStep(float delay);
    // The rally's questions of each frame.
    void beforeStep(float dt) override;
    void followActors(EnemySprite& enemy, PlayerSprite& player) override;
    void judgeBeforeFlights(EnemySprite& enemy, PlayerSprite& player, const eng::Rect& table, float dt) override;
    [[nodiscard]] bool isMatchOver() const override { return getIsGameOver(); }
    void missBall(BallSprite& ball) override;
    // A ball in the player's reach: scored and sent back (this layer has no final blow).
    void returnBall(BallSprite& ball) override;

    static const StoryRally::Layout& rallyLayout();

    StoryRally rally{rallyLayout()};
    EndlessDecks decks;
    bool isGameOver = false;
    int stageNumber = 1;
    bool touching = false;
    long long moveIndex = 0;
    float speedField = 0.f;
    RampStage stage;
    eng::Vec2 lastTouch;
    bool returned = false;
    bool started = false;
    float fadeVolume = 1.f;
    PowerEffectSprite* powerEffect = nullptr;
    bool built = false;
    ResultPanel panel;
    bool panelShown = false;
};
