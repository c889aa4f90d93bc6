/*
 * Builds one piece of the stage map, either from the picture of its level or as a blank sprite
 * that carries only the level number.
 */
#include "Screens/StageSprite.h"

#include <new>
#include <string>

#include "Utils/AnimateCreator.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/NodeCreate.h"

namespace {
constexpr int kAnimatedLevel = 8;
constexpr float kAnimationDelay = 0.3f;
}  // namespace

StageSprite* StageSprite::create(int level) {
    auto* piece = new (std::nothrow) StageSprite();
    // A failed allocation skips the init and reaches finishCreate as false.
    return eng::finishCreate(piece, piece && piece->initWithLevel(level));
}

StageSprite* StageSprite::createEmpty(int level) {
    auto* piece = new (std::nothrow) StageSprite();
    const bool ok = piece && piece->eng::Sprite::init();
    if (ok) piece->setLevel(level);
    return eng::finishCreate(piece, ok);
}

bool StageSprite::initWithLevel(int value) {
    // Level 8 starts on frame 1 of its loop, so its name has a second number; level 3 gives
    // select_back_3.png.
    const std::string frame =
        value == kAnimatedLevel ? std::string("select_back_8_1.png") : "select_back_" + std::to_string(value) + ".png";
    if (!initWithSpriteFrameName(frame)) return false;
    setLevel(value);
    if (value == kAnimatedLevel) {
        runAction(eng::RepeatForever::create(AnimateCreator::createAnimate("select_back_8_%d.png", 1, 2, kAnimationDelay)));
    }
    return true;
}
