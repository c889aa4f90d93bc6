#pragma once
// A running scene with the game's sheets loaded, and helpers to press at a node's centre.
#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/resources/SpriteFrameCache.h"
#include "harness/EngineHarness.h"

namespace widget_test {

class WidgetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("main_gameimage2.plist");
        scene = eng::Scene::create();
        harness.director()->runWithScene(scene);
    }

    // The world position of a node's centre.
    static eng::Vec2 centreOf(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(size.width / 2.f, size.height / 2.f));
    }

    eng::test::EngineHarness harness;
    eng::Scene* scene = nullptr;
};

}  // namespace widget_test
