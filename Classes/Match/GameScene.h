#pragma once
// The match scene: hosts one match layer and decides when a match is running. The lifecycle
// handlers pause a started, unfinished match when the app goes to the background.
#include "engine/nodes/Scene.h"

class GameScene : public eng::Scene {
public:
    static GameScene* create();
    GameScene() = default;
    bool init() override;

    // The player has tapped to start.
    [[nodiscard]] bool getIsGameStart() const { return isGameStart; }
    // The match has ended (result taken or left for the title).
    [[nodiscard]] bool getIsGameOver() const { return isGameOver; }
    // The first touch-up of the input layer starts play. The match layers' rally start joins this
    // when the match itself is built.
    virtual void gameStart();
    // Puts up the pause overlay and freezes the match. `prepare` is handed to the overlay (its
    // prepare mode); the pause button and the background handler both pass false.
    virtual void pauseGame(bool prepare);
    [[nodiscard]] bool getIsGamePaused() const { return isGamePaused; }

protected:
    bool isGameStart = false;
    bool isGameOver = false;
    bool isGamePaused = false;
};
