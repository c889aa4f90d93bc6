#pragma once
// The demon-ball and fake-ball series state that the story and the endless opponent share, and the
// speed factor their switches set: a demon series plays at the speed it is given and shows the
// aura; a fake series plays at 0.4 and draws where its real ball hides among the decoys; outside a
// series a fast shot plays at 0.5, any other at 1. While one series runs the other's switch is
// recorded but changes nothing else.
namespace eng {
class Sprite;
}

struct OpponentSeries {
    static constexpr float kNormalSpeed = 1.f;
    static constexpr float kFastSpeed = 0.5f;
    static constexpr float kFakeSpeed = 0.4f;
    static constexpr int kFakeSeriesLength = 4;

    // Demon mode on or off at `speed`; `aura` (may be null) shows while it is on.
    void setDemonMode(bool on, float speed, eng::Sprite* aura);
    // Fake mode on (a new series: counts cleared, the real ball's place drawn) or off.
    void setFakeMode(bool on);
    void setFast(bool fast);

    bool inDemonMode = false;
    bool inFakeMode = false;
    int demonBallsHit = 0;
    int maxDemonBallsHit = 0;
    int currentFakeBallIndex = 0;
    int fakeBallsHit = 0;
    int maxFakeBallsHit = 0;
    int realBallOrder = 0;
    float speedFactor = kNormalSpeed;
};
