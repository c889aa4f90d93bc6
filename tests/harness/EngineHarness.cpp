#include "harness/EngineHarness.h"

#include <cstdlib>
#include <filesystem>

#include "engine/base/Ref.h"

namespace eng::test {

EngineHarness::EngineHarness(Size) {
    char pattern[] = "/tmp/bm_test_XXXXXX";
    if (char* dir = mkdtemp(pattern)) _writableDir = dir;
}

EngineHarness::~EngineHarness() {
    AutoreleasePool::getInstance().clear();
    std::error_code ec;
    if (!_writableDir.empty()) std::filesystem::remove_all(_writableDir, ec);
}

void EngineHarness::step(int frames, float) {
    for (int i = 0; i < frames; ++i) AutoreleasePool::getInstance().clear();
}

}  // namespace eng::test
