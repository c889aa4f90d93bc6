#pragma once
// A bar gauge: the gauge picture with a bar (child tag 1) that fills from its left edge by a
// percentage clamped to 0..100. The opponent's hit-point bar and the pause overlay's progress bar.
#include "engine/nodes/Sprite.h"

namespace eng {
class ProgressTimer;
}

class MeterSprite : public eng::Sprite {
public:
    static constexpr int kTagProgress = 1;

    // Null (logged) for a null name or a frame that is not in the sprite-frame cache.
    static MeterSprite* create(const char* frameName, const char* barFrameName);
    virtual bool initWithFrameNames(const char* frameName, const char* barFrameName);

    [[nodiscard]] eng::ProgressTimer* getProgress() const;
    void setPercentage(float percentage);
    // 0 when there is no bar.
    [[nodiscard]] float getPercentage() const;

protected:
    MeterSprite() = default;
};
