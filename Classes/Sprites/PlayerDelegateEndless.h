#pragma once
// Reports of the endless player. The player only stores its delegate, so these run only when a
// layer calls them itself.
class PlayerDelegateEndless {
public:
    virtual void playerAfterHit() = 0;
    virtual void playerAfterLose() = 0;

protected:
    ~PlayerDelegateEndless() = default;
};
