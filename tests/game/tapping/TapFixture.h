#pragma once
// Hosts the tap-timing layer in a match scene that records its end instead of leaving for the
// next screen, with the sheets a story stage needs loaded (see game/rally/RallyFixture.h).
#include <gtest/gtest.h>

#include <string>

#include "Input/InputLayer.h"
#include "Match/Alternative/GameLayer.h"
#include "Match/StageFile.h"
#include "Sprites/BallSprite.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/PlayerSprite.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/VisibleRect.h"
#include "engine/director/Director.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/scheduler/Scheduler.h"
#include "game/rally/RallyFixture.h"
#include "harness/EngineHarness.h"

namespace tap_test {

class TapLayerFixture : public rally_test::RallyFixture<rally_test::TapTraits> {
protected:
    // Builds the layer for story stage `stage` (or the endless stage under selection mode 5).
    void host(int stage = 1, int mode = 0, int endlessStage = 1) {
        PrivateUserDefault::setSelectionMode(mode);
        PrivateUserDefault::setCurrentEndlessStage(endlessStage);
        RallyFixture::host(stage);
        if (HasFatalFailure()) return;
        table = layer->getChildByTag(GameLayer::kTagTable);
        line = layer->getChildByTag(GameLayer::kTagLine);
        ASSERT_NE(table, nullptr);
        ASSERT_NE(line, nullptr);
    }

    // A tap anywhere with the timing line held at height y.
    void tapWithLineAt(float y) {
        // The sweep is not stopped here, so a frame run before the tap could carry the line away
        // from y.
        line->setPositionY(y);
        harness.tap({40.f, 400.f}, 1);
    }

    [[nodiscard]] eng::Rect zoneBox(int tag) const { return layer->getChildByTag(tag)->getBoundingBox(); }
    [[nodiscard]] bool updating() const {
        return harness.director()->getScheduler()->isUpdateScheduled(static_cast<eng::Node*>(layer));
    }
    // An empty string stands for no banner as well as for a banner without a frame.
    [[nodiscard]] std::string bannerFrame() const {
        auto* banner = layer->getChildByTag<eng::Sprite*>(GameLayer::kTagBanner);
        return banner && banner->getSpriteFrame() ? banner->getSpriteFrame()->getName() : std::string();
    }

    eng::Node* table = nullptr;
    eng::Node* line = nullptr;
};

}  // namespace tap_test
