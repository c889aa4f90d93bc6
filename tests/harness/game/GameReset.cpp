// Linked into every game suite: each engine harness starts and ends without the game's singletons,
// so a case run after others in one process sees what it would see in a process of its own.
#include "Utils/DataHelper.h"
#include "Utils/GameViewHelper.h"
#include "Utils/SoundManager.h"
#include "harness/EngineHarness.h"

namespace {

void resetGame() {
    SoundManager::destroyInstance();
    DataHelper::destroyInstance();
    GameViewHelper::resetCachedScales();
}

const bool registered = (eng::test::EngineHarness::addResetHook(&resetGame), true);

}  // namespace
