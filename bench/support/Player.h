#pragma once
// Scripted players: each acts before every frame, as a finger on the screen would. A benchmark
// calls beforeFrame() and then steps the frame.
#include "engine/base/Types.h"

namespace bench {

class HeadlessGame;

class Player {
public:
    virtual ~Player() = default;
    virtual void beforeFrame(HeadlessGame& game) = 0;
};

// One finger held down on the stage map, beside the stage buttons, sweeping up and down so that
// the map scrolls both ways and keeps meeting the ends of its reach.
class MapDragger final : public Player {
public:
    explicit MapDragger(eng::Vec2 centre = {30.f, 300.f}, float reach = 150.f, float stepRadians = 0.1f)
        : _centre(centre), _reach(reach), _step(stepRadians) {}
    void press(HeadlessGame& game);
    void beforeFrame(HeadlessGame& game) override;
    void release(HeadlessGame& game);

private:
    [[nodiscard]] eng::Vec2 point() const;

    eng::Vec2 _centre;
    float _reach;
    float _step;
    long _moves = 0;
    bool _down = false;
};

}  // namespace bench
