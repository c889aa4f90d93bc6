#pragma once
// Frame animations. An Animation is the data (sprite frames, each shown for the delay per unit,
// a loop count); an Animate plays one on a sprite. Frames missing from the list (null) are
// skipped with a log line.
#include <cstddef>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"

namespace eng {

class Sprite;
class SpriteFrame;

class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0.f,
                                             unsigned loops = 1);
    bool init() { return true; }
    bool init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops);

    void addSpriteFrame(SpriteFrame* frame);
    // Retained, in play order.
    [[nodiscard]] const Vector<SpriteFrame>& getFrames() const { return _frames; }
    [[nodiscard]] SpriteFrame* getFrame(std::size_t index) const { return _frames.at(index); }
    [[nodiscard]] std::size_t getFrameCount() const { return _frames.size(); }

    [[nodiscard]] float getDelayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float delay) { _delayPerUnit = delay; }
    [[nodiscard]] unsigned getLoops() const { return _loops; }
    void setLoops(unsigned loops) { _loops = loops; }
    // Off by default: the last frame stays when the animation ends.
    [[nodiscard]] bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    // frames x delay x loops.
    [[nodiscard]] float getDuration() const;

    [[nodiscard]] Animation* clone() const;

private:
    Vector<SpriteFrame> _frames;
    float _delayPerUnit = 0.f;
    unsigned _loops = 1;
    bool _restoreOriginalFrame = false;
};

// Plays an animation on a Sprite target (other nodes: a log line, then nothing). Frame 1 shows
// from the first step, frame k from (k - 1) x delay on, and the last frame stays at the end
// unless the animation restores the frame the sprite showed before. Restartable.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    ~Animate() override;

    [[nodiscard]] Animate* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void forgetTarget() override;

    [[nodiscard]] Animation* getAnimation() const { return _animation.get(); }
    // The index of the frame shown last, or -1 before the first update.
    [[nodiscard]] int getCurrentFrameIndex() const { return _currentIndex; }

private:
    RefPtr<Animation> _animation;
    Sprite* _sprite = nullptr;
    RefPtr<SpriteFrame> _originalFrame;
    int _currentIndex = -1;
};

}  // namespace eng
