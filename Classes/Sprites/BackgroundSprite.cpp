/*
 * Shows one stage group's backdrop, set to its first frame and then looped by an endless
 * animation.
 */
#include "Sprites/BackgroundSprite.h"

#include <cstdio>
#include <string>

#include "Utils/AnimateCreator.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"

BackgroundSprite* BackgroundSprite::create(int type) {
    auto* background = new (std::nothrow) BackgroundSprite();
    return eng::finishCreate(background, background && background->init(type));
}

bool BackgroundSprite::init(int type) {
    char first[48];
    std::snprintf(first, sizeof first, "main_back_%d_1.png", type);
    if (!initWithSpriteFrameName(first)) {
        eng::log("BackgroundSprite: no frame \"%s\"", first);
        return false;
    }
    // Must precede startAction, which reads the type for both the frame names and the frame count.
    setType(type);
    startAction();
    return true;
}

void BackgroundSprite::startAction() {
    // Only the group number is formatted into the name, so one field is left for the frame.
    char base[32];
    std::snprintf(base, sizeof base, "main_back_%d", getType());
    // Type 8 gives "main_back_8_%d.png"; the remaining %d is filled in for each frame.
    const std::string pattern = std::string(base) + "_%d.png";
    runAction(eng::RepeatForever::create(AnimateCreator::createAnimate(pattern.c_str(), 1, frameCount(getType()), 0.3f)));
}
