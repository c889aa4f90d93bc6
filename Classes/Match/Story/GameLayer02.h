#pragma once
// The first-play story layer: the story match of GameLayer03 wrapped in a nine-step script. Steps 1
// to 5 explain the game before the first serve (cards, a demonstration ball the player is dragged
// under, a scripted return), step 6 is the match, steps 7 to 9 run over the result panel (a card,
// a gift of 30 diamonds, the hand-over to the chance game). The layer shows no advertisement,
// offers no video and keeps no play time.
#include "Match/Story/GameLayer03.h"

namespace eng {
class FiniteTimeAction;
class Sprite;
}  // namespace eng

class GameLayer02 : public GameLayer03 {
public:
    static constexpr int kTagDemoBall = 10;
    static constexpr int kTagCardBack = 22;
    static constexpr int kTagCardText = 23;
    static constexpr int kTagFinger = 24;
    static constexpr int kTutorialReward = 30;

    static GameLayer02* create();
    bool init() override;

    // The first call (steps up to 4) starts the script; the one after the tap-to-start prompt
    // starts play.
    void gameStart() override;
    void enemyAfterHit() override;
    void moveLineAfterFly(float duration, float startY, float endY) override;
    void touchBegan(const eng::Vec2& point) override;
    void touchMoved(const eng::Vec2& point) override;
    void touchEnded(const eng::Vec2& point) override;
    void gameEnd(bool won) override;
    // The tutorial match counts no play and shows no advertisement.
    void showInterstitialAd() override {}

    // Presents the step held in the step counter; 6 and anything outside 1..9 show nothing.
    void showTutorial();
    // The tutorial gift of 30 diamonds, counted up on the result panel.
    void onVideoComplete() override;

    [[nodiscard]] int getTutorialStep() const { return tutorialStep; }
    [[nodiscard]] bool getIsTutorialBusy() const { return isTutorialBusy; }

protected:
    GameLayer02() { keepsTutorialSheet = true; }
    [[nodiscard]] bool countsPlayTime() const override { return false; }

private:
    [[nodiscard]] bool demoBallLanded() const;
    void removeCard(bool withDemoBall);
    // A card picture placed right of the screen at height y, moved in to the centre after `wait`.
    eng::Sprite* slideIn(const char* frame, int tag, float y, float wait, eng::FiniteTimeAction* then = nullptr);
    void showCard(const char* back, const char* text, float y, float wait, eng::FiniteTimeAction* then);
    void addFinger(bool sweep);
    void step1();
    void step2();
    void step3();
    void step4();
    void step5();
    void step7();
    void step8();
    void step9();

    bool isTutorialBusy = false;
    int tutorialStep = 0;
    eng::Sprite* demoBall = nullptr;
};
