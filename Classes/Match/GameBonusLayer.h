#pragma once
// The chance game: a bonus played over the match scene after a story match. Three gift boxes
// stand on the table; the player taps one of three buttons, the ball is returned onto the chosen
// box, the box opens and the player wins a power-up or a power-down item. The match scene adds it
// as its child tag 304 and closes it when asked, five seconds after the pick.
//
// The price and the prize are stored together at the pick, so leaving the game at any moment
// either costs nothing or has already paid the prize; the rest of the five seconds only shows it.
#include "engine/base/Types.h"
#include "engine/nodes/Node.h"

namespace eng {
class Ref;
class Scene;
}  // namespace eng

class GiftBoxSprite;

class GameBonusLayer : public eng::Node {
public:
    // Children: tag equals z order.
    static constexpr int kTagBackground = 0;
    static constexpr int kTagTable = 1;  // the table and the logo
    static constexpr int kTagBox = 2;    // the boxes and the prize icon
    static constexpr int kTagBall = 3;
    static constexpr int kTagPlayer = 4;  // the player, then its shadow
    static constexpr int kTagMenu = 5;
    static constexpr int kTagText = 6;  // the prompt, later the prize text
    static constexpr int kTagFinger = 7;
    static constexpr int kTagFlash = 8;
    // Menu items: the tag tells the pick.
    static constexpr int kButtonLeft = 1;
    static constexpr int kButtonCenter = 2;
    static constexpr int kButtonRight = 3;

    static constexpr int kPrice = 30;

    static GameBonusLayer* create();
    // A scene holding a new chance game; with no match scene around it, it cannot close itself.
    static eng::Scene* scene();
    bool init() override;

    // The buttons' callback: pays, draws and stores the prize, and starts the sequence.
    void selectGift(eng::Ref* sender);

    void onEnter() override;

    [[nodiscard]] GiftBoxSprite* getLeftBox() const { return leftBox; }
    [[nodiscard]] GiftBoxSprite* getCenterBox() const { return centerBox; }
    [[nodiscard]] GiftBoxSprite* getRightBox() const { return rightBox; }
    [[nodiscard]] const eng::Vec2& getSelectedBoxPosition() const { return selectedBoxPosition; }

    // r above 49 of 0..100 wins a power-up, else a power-down.
    [[nodiscard]] static bool isPowerUp(int roll) { return roll > 49; }

protected:
    GameBonusLayer() = default;

private:
    void openChosenBox(GiftBoxSprite* box, bool centre);
    void flash(GiftBoxSprite* box, bool centre);
    void award(GiftBoxSprite* box);
    // Asks the match scene to close the game.
    void close();

    GiftBoxSprite* leftBox = nullptr;
    GiftBoxSprite* centerBox = nullptr;
    GiftBoxSprite* rightBox = nullptr;
    eng::Vec2 selectedBoxPosition{0.f, 0.f};

    bool smallScreen = false;
    bool picked = false;
    bool powerUp = false;
};
