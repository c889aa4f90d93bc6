/*
 * Holds a list of sprite frames with their timing and turns an action's progress into the frame a
 * sprite shows. Animate takes its length from the Animation at init, looks up the sprite and saves
 * its current frame on start, then picks a frame index in update(). stop() may put the saved frame
 * back, while forgetTarget() drops it without touching the sprite.
 */
#include "engine/actions/Animation.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrame.h"

namespace eng {

// --- Animation --------------------------------------------------------------------------------

Animation* Animation::create() { return createAutoreleased<Animation>(); }

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    return createAutoreleased<Animation>(frames, delayPerUnit, loops);
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    for (SpriteFrame* frame : frames) addSpriteFrame(frame);
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        // The number counts kept frames only: {A, null, null, B} logs frame 2 twice.
        log("Animation: missing sprite frame skipped (frame %zu)", _frames.size() + 1);
        return;
    }
    _frames.pushBack(frame);
}

float Animation::getDuration() const {
    return static_cast<float>(_frames.size()) * _delayPerUnit * static_cast<float>(_loops);
}

Animation* Animation::clone() const {
    // The copy has its own list but retains the same SpriteFrame objects.
    auto* copy = createWithSpriteFrames({_frames.begin(), _frames.end()}, _delayPerUnit, _loops);
    if (copy) copy->setRestoreOriginalFrame(_restoreOriginalFrame);
    return copy;
}

// --- Animate ----------------------------------------------------------------------------------

Animate* Animate::create(Animation* animation) { return createAutoreleased<Animate>(animation); }

bool Animate::init(Animation* animation) {
    if (!animation) {
        log("Animate: null animation");
        return false;
    }
    if (animation->getFrameCount() == 0) log("Animate: the animation has no frames; it shows nothing");
    _animation = animation;
    return initWithDuration(animation->getDuration());
}

Animate::~Animate() = default;

Animate* Animate::clone() const { return Animate::create(_animation->clone()); }

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // -1 matches no index, so the first update sets a frame, also after a restart.
    _currentIndex = -1;
    _sprite = dynamic_cast<Sprite*>(target);
    if (!_sprite && target) log("Animate: the target is not a sprite (%s); nothing is shown", target->getClassName().c_str());
    _originalFrame.reset();
    if (_sprite && _animation->getRestoreOriginalFrame()) _originalFrame = _sprite->getSpriteFrame();
}

void Animate::stop() {
    // The flag is read again here: switched off during play, it leaves the last frame; switched on
    // after the start, it finds nothing saved.
    if (_sprite && _originalFrame && _animation->getRestoreOriginalFrame())
        _sprite->setSpriteFrame(_originalFrame.get());
    _originalFrame.reset();
    _sprite = nullptr;
    ActionInterval::stop();
}

void Animate::forgetTarget() {
    _sprite = nullptr;
    _originalFrame.reset();
    ActionInterval::forgetTarget();
}

void Animate::update(float t) {
    const std::size_t count = _animation->getFrameCount();
    if (!_sprite || count == 0) return;
    const double delay = _animation->getDelayPerUnit();
    const double units = static_cast<double>(count) * _animation->getLoops();
    std::size_t index = count - 1;
    // At t = 1, or with no delay, the last frame stands.
    if (t < 1.f && delay > 0.0) {
        // Three frames, delay 0.1, two loops last 0.6; t = 0.5 gives unit 3, and 3 % 3 is index 0
        // of the second loop. The epsilon keeps rounding from flooring a boundary to the frame
        // before.
        const double unit = std::floor((static_cast<double>(t) * _duration + TIME_EPSILON) / delay);
        if (unit < units) index = static_cast<std::size_t>(unit) % count;
    }
    if (static_cast<int>(index) == _currentIndex) return;
    _currentIndex = static_cast<int>(index);
    _sprite->setSpriteFrame(_animation->getFrame(index));
}

}  // namespace eng
