/*
 * Loads a row's sheets strictly one after another. loadNext requests a texture or skips a missing
 * one, and addFrames registers the frames, advances the position and calls loadNext again until
 * the row ends. The state lives in a shared RowLoad object that each pending callback keeps alive.
 */
#include "Utils/StageSheetLoader.h"

#include <memory>
#include <string>
#include <utility>

#include "Utils/StageResources.h"
#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

namespace {

// Lives as long as a pending texture callback holds it.
struct RowLoad : std::enable_shared_from_this<RowLoad> {
    int row = 0;
    std::size_t next = 0;
    StageSheetLoader::Progress progress;
    StageSheetLoader::Done done;

    // The object must be owned by a shared_ptr, as loadRow arranges, or shared_from_this throws.
    void loadNext() {
        const std::size_t total = StageResources::getRowLength(row);
        if (next >= total) {
            if (done) done();
            return;
        }
        const std::string& base = StageResources::getEntry(row, next);
        const std::string image = base + ".png";
        if (!eng::FileUtils::getInstance()->isFileExist(image)) {
            eng::log("StageSheetLoader: %s is not shipped, skipped", image.c_str());
            addFrames(base, nullptr);
            return;
        }
        // loadRow drops its own pointer on return, so this captured copy is what keeps the load
        // alive until the texture arrives.
        auto self = shared_from_this();
        eng::TextureCache::getInstance()->addImageAsync(
            image, [self, base](eng::Texture2D* texture) { self->addFrames(base, texture); });
    }

    void addFrames(const std::string& base, eng::Texture2D* texture) {
        const std::string plist = base + ".plist";
        if (eng::FileUtils::getInstance()->isFileExist(plist)) {
            auto* frames = eng::SpriteFrameCache::getInstance();
            if (texture)
                frames->addSpriteFramesWithFile(plist, texture);
            else
                frames->addSpriteFramesWithFile(plist);
        } else {
            eng::log("StageSheetLoader: %s is not shipped, skipped", plist.c_str());
        }
        // Counted before reporting and reported before going on: a row of two sheets gives (1, 2),
        // (2, 2), then done.
        ++next;
        if (progress) progress(next, StageResources::getRowLength(row));
        loadNext();
    }
};

}  // namespace

void StageSheetLoader::loadRow(int row, Progress progress, Done done) {
    auto load = std::make_shared<RowLoad>();
    load->row = row;
    load->progress = std::move(progress);
    load->done = std::move(done);
    load->loadNext();
}
