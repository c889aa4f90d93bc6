// A story stage file through the game's checked reader.
#include <cstdlib>

#include "FuzzSupport.h"
#include "Match/StageFile.h"
#include "engine/base/Saturating.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::writeInput("stage_fuzz.plist", data, size);
    const StageFile stage = readStageFile("stage_fuzz.plist", "fuzz");
    // What a match does with it: hit points to count down, one speed per shot as a duration.
    if (!(stage.enemyHp >= 1.f) || eng::saturatingCast<int>(stage.enemyHp) < 1) std::abort();
    if (stage.moves.empty() || stage.speeds.size() < stage.moves.size()) std::abort();
    for (float speed : stage.speeds)
        if (!(speed >= 0.1f && speed <= 10.f)) std::abort();
    fuzz::endInput();
    return 0;
}
