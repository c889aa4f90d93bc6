#pragma once
// Mesa's software rasteriser (llvmpipe, where there is no GPU) starts a thread for every core and
// wakes them all for each frame: at the game's frame sizes four rasterise a frame nearly as fast as
// fifteen for much less CPU, and fewer still leave room for other programs drawing at the same
// time (a test suite, CI). An LP_NUM_THREADS already set wins. Call before the first context.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

namespace eng::render {

inline void limitRasteriserThreads() {
    if (std::getenv("LP_NUM_THREADS")) return;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    ::setenv("LP_NUM_THREADS", std::to_string(std::min(4u, cores)).c_str(), 0);
}

}  // namespace eng::render
