#pragma once
// The burst shown when a power-up or power-down item takes effect, followed by its looping icon.
// The burst plays once and fades out; the icon then loops until the owner removes the effect.
#include "engine/nodes/Sprite.h"

class PowerEffectSprite : public eng::Sprite {
public:
    // Null (logged) when the burst's first frame is not in the cache.
    static PowerEffectSprite* create(bool up);
    using eng::Sprite::init;
    virtual bool init(bool up);

    virtual bool getIsPowerUp() const { return IsPowerUp; }
    virtual void setIsPowerUp(bool up) { IsPowerUp = up; }

    // Called by init; nothing else needs to.
    void startAction(bool up);
    // The icon child, null until the burst has ended (or when its frame is missing).
    [[nodiscard]] eng::Sprite* getIcon() const;

    static constexpr int kIconTag = 1;

protected:
    PowerEffectSprite() = default;

private:
    void addIcon(bool up);

    bool IsPowerUp = false;
};
