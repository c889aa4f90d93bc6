/*
 * Swaps the running scene for the next one, preferring a fade but never requiring it.
 */
#include "Utils/SceneChange.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"

bool fadeToScene(eng::Scene* next, float seconds, const char* owner) {
    // Checked before the director is touched, so a failed build leaves the running scene in place.
    if (!next) {
        eng::log("%s: the next screen could not be built, staying", owner);
        return false;
    }
    eng::Director* director = eng::Director::getInstance();
    if (auto* fade = eng::TransitionFade::create(seconds, next)) {
        director->replaceScene(fade);
    } else {
        director->replaceScene(next);
    }
    return true;
}
