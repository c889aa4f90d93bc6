#pragma once
// Receives the pause overlay's button choices; every choice defaults to nothing.
class PauseDelegate {
public:
    virtual void restartTouched() {}
    virtual void titleTouched() {}
    virtual void moreAppsTouched() {}
    virtual void playTouched() {}

protected:
    // Never deleted through the interface: the implementer is the match scene.
    ~PauseDelegate() = default;
};
