#pragma once
// What an endless ball reports to its match layer.
class BallDelegateEndless {
public:
    // The serve hop has ended.
    virtual void ballAfterServe(int ballId) = 0;

protected:
    ~BallDelegateEndless() = default;
};
