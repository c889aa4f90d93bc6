#pragma once
// Scripted players: each acts before every frame, as a finger on the screen would. A benchmark or
// a test calls beforeFrame() and then steps the frame. Touches go through the running director's
// view at design points, as the platform sends them, so the players need no harness of their own
// (the steady-frame tests play with them too).
#include "engine/base/Types.h"

class GameScene;

namespace bench {

void touchDown(int id, const eng::Vec2& designPoint);
void touchMove(int id, const eng::Vec2& designPoint);
void touchUp(int id, const eng::Vec2& designPoint);

class Player {
public:
    virtual ~Player() = default;
    virtual void beforeFrame() = 0;
};

// One finger held down on the stage map, beside the stage buttons, sweeping up and down so that
// the map scrolls both ways and keeps meeting the ends of its reach.
class MapDragger final : public Player {
public:
    explicit MapDragger(eng::Vec2 centre = {30.f, 300.f}, float reach = 150.f, float stepRadians = 0.1f)
        : _centre(centre), _reach(reach), _step(stepRadians) {}
    void press();
    void beforeFrame() override;
    void release();

private:
    [[nodiscard]] eng::Vec2 point() const;

    eng::Vec2 _centre;
    float _reach;
    float _step;
    long _moves = 0;
    bool _down = false;
};

// Plays a match scene to keep its rally going: taps to start once the prompt is up, then holds one
// finger down and drags the player under the lowest real ball coming its way, so every ball is
// returned. The story player is dragged by the finger's moves, the endless player follows the
// finger once it is grabbed. Nothing is done while no match scene runs (during a fade).
class Returner final : public Player {
public:
    void beforeFrame() override;
    // Lifts the finger (before the match is left).
    void release();
    [[nodiscard]] bool isHolding() const { return _down; }

private:
    void playStory(GameScene& scene);
    void playEndless(GameScene& scene);
    void press(const eng::Vec2& at);
    void moveTo(const eng::Vec2& at);

    const GameScene* _scene = nullptr;
    long _frames = 0;  // of this match scene
    eng::Vec2 _finger;
    bool _down = false;
};

}  // namespace bench
