// A story stage file through the game's checked reader.
#include "FuzzSupport.h"
#include "Match/StageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::writeInput("stage_fuzz.plist", data, size);
    const StageFile stage = readStageFile("stage_fuzz.plist", "fuzz");
    // What a match does with it: one speed per shot, hit points to count down.
    volatile float sink = stage.enemyHp;
    for (std::size_t i = 0; i < stage.moves.size() && i < stage.speeds.size(); ++i) sink = sink + stage.speeds[i];
    return 0;
}
