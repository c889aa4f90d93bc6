// A sprite sheet's frame list, with and without its picture.
#include "FuzzSupport.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::writeInput("sheet_fuzz.plist", data, size);
    auto* cache = eng::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("sheet_fuzz.plist");
    // An input that yields no frames leaves nothing to loop over, and the run goes straight on to
    // the teardown.
    for (const auto& name : cache->getSpriteFrameNames()) {
        eng::SpriteFrame* f = cache->getSpriteFrameByName(name);
        if (f) (void)f->getRect();
    }
    // One process is fed many inputs, so frames and textures go before the next input can find
    // them.
    cache->removeSpriteFrames();
    eng::SpriteFrameCache::destroyInstance();
    eng::TextureCache::destroyInstance();
    fuzz::endInput();
    return 0;
}
