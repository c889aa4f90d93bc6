#pragma once
// The scene that hosts every match, story or endless: one match layer (child tag 1), the HUD
// around it, the tap-to-start prompt, the boss cut-in, the chance game and the pause overlay, and
// the end of the match (records, progress and the next screen). It owns the match state that
// outlives a rally: started, over, score and the opponent's hit points.
#include "Input/InputHost.h"
#include "Match/GameMode.h"
#include "Match/PauseDelegate.h"
#include "engine/nodes/Scene.h"

namespace eng {
class Label;
class Menu;
class Node;
class Ref;
}  // namespace eng

class GameLayer02;
class GameLayer03;
class GameLayerEndless;
class GameLayerEndlessTutorial;
class InputLayer;
class MeterSprite;

class MatchLayer;

class GameScene : public eng::Scene, public PauseDelegate, public InputHost {
public:
    // Child tags, each equal to the child's z order.
    static constexpr int kTagMatchLayer = 1;
    static constexpr int kTagGaugeFrame = 6;
    static constexpr int kTagScore = 7;
    static constexpr int kTagBestBanner = 8;
    static constexpr int kTagPauseMenu = 9;
    static constexpr int kTagTapStart = 10;
    static constexpr int kTagTapStartPulse = 200;
    static constexpr int kTagCutIn = 303;
    static constexpr int kTagGacha = 304;
    static constexpr int kTagPause = 305;

    // A bare scene with no match, HUD or prompt; what a match built elsewhere starts from.
    static GameScene* create();
    static GameScene* sceneWithGameMode(GameMode mode);
    static GameScene* createWithGameMode(GameMode mode);
    GameScene() = default;
    ~GameScene() override = default;
    bool init() override;
    virtual bool initWithGameMode(GameMode mode);
    virtual bool initWithEndlessMode();

    [[nodiscard]] virtual GameMode getGameMode() const { return gameMode; }
    void restartTouched() override;
    void titleTouched() override;
    void moreAppsTouched() override;
    [[nodiscard]] virtual long long getScore() const { return score; }
    virtual void setScore(long long value) { score = value; }
    // The player has tapped to start.
    [[nodiscard]] bool getIsGameStart() const override { return isGameStart; }
    virtual void setIsGameStart(bool started) { isGameStart = started; }
    // The match has ended (records taken, or left for the title).
    [[nodiscard]] bool getIsGameOver() const override { return isGameOver; }
    virtual void setIsGameOver(bool over) { isGameOver = over; }
    [[nodiscard]] virtual int getEnemyHp() const { return enemyHp; }
    virtual void setEnemyHp(int hp) { enemyHp = hp; }
    [[nodiscard]] virtual int getEnemyHpBase() const { return enemyHpBase; }
    virtual void setEnemyHpBase(int base) { enemyHpBase = base; }
    // Both from a stage file's hit points, as a count (saturated at INT_MAX).
    void setEnemyHpFromStage(float stageHp);

    // A match layer reports that the rally has decided the match (final blow or last miss) while
    // its ending still runs: from then on the match can no longer be paused, so it cannot be
    // abandoned for the title before its records are taken. The over flag stays for gameEnd.
    virtual void setMatchDecided();
    [[nodiscard]] bool getIsMatchDecided() const { return matchDecided; }

    void onEnter() override;
    void update(float dt) override;

    // Shows the prompt and starts the music, or the boss cut-in; run once on the first frame.
    virtual void gameTapStart();
    // Shows only the tap-to-start prompt (the end of a tutorial).
    virtual void gameTapStartTutorial();
    // The first touch-up of the input layer starts play.
    void gameStart() override;
    void clockUpdate(float dt);
    virtual void showCutIn();
    // One scored hit: points in endless mode, the opponent's hit points in the story.
    virtual void addScore(long long n);

    virtual void showGacha();
    virtual void removeGacha();

    // Puts up the pause overlay and freezes the match; `prepare` is handed to the overlay.
    virtual void pauseGame(bool prepare);
    void pauseTouched(eng::Ref* sender);

    // Ends the match once, however often it is called; the flag is not read.
    virtual void gameEnd(bool flag);
    virtual void gameClear();
    [[nodiscard]] static long long getBestPoint(GameMode mode, int rank);
    static void setBestPoint(GameMode mode, int rank, long long value);

    // The match layer (child tag 1) through what the scene asks of it; nullptr without one.
    [[nodiscard]] MatchLayer* getMatchLayer() const;
    // The match layer's input layer; nullptr without a match layer.
    [[nodiscard]] InputLayer* getInputLayer() const;
    [[nodiscard]] GameLayer02* getGameLayer2() const;
    [[nodiscard]] GameLayer03* getGameLayer3() const;
    [[nodiscard]] GameLayerEndless* getGameLayerEndless() const;
    [[nodiscard]] GameLayerEndlessTutorial* getGameLayerEndlessTutorial() const;
    [[nodiscard]] MeterSprite* getScoreLabel() const;
    [[nodiscard]] eng::Label* getScoreEndlessLabel() const;
    [[nodiscard]] eng::Menu* getPauseMenu() const;

protected:
    // The match layer for the mode and the pending tutorial.
    virtual eng::Node* createMatchLayer();
    // The chance game; nullptr when it cannot be built.
    virtual eng::Node* createGachaLayer();
    // Sends a score to a leaderboard of the host.
    virtual void reportScore(long long value, int board);

    bool isGameStart = false;
    bool isGameOver = false;

private:
    void addPauseMenu(float midY);
    void runTapStartOnFirstFrame();
    void setPauseMenuEnabled(bool enabled);
    void setInputTouchEnabled(bool enabled);
    void endCutIn(eng::Node* banner);

    GameMode gameMode = GameModeStory;
    long long score = 0;
    eng::Vec2 bannerHome;
    bool bannerShown = false;
    int enemyHp = 0;
    int enemyHpBase = 0;
    bool matchDecided = false;
};
