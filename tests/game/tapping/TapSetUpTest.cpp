// The tap-timing layer hosted in a match scene: what entering the stage builds from the stage
// file, what a damaged stage file plays, and what its destruction unloads (the stage each mode
// plays is in game/rally).
#include "TapFixture.h"

#include "engine/resources/FileUtils.h"

namespace {

using tap_test::TapLayerFixture;

// Checks the layer as it stands before the first tap: everything is built and wired to its
// delegates, but the line, zones and balls are hidden and no update is running.
TEST_F(TapLayerFixture, EnteringTheStageBuildsTheTableZonesActorsAndBallPools) {
    host();
    EXPECT_EQ(layer->getContentSize(), harness.director()->getWinSize());
    InputLayer* input = layer->getInputLayer();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input, layer->getChildByTag(14));
    EXPECT_EQ(input->getLocalZOrder(), 14);
    EXPECT_TRUE(input->isTouchEnabled());
    EXPECT_EQ(input->getTouchDelegate(), static_cast<TouchDelegate*>(layer));
    EXPECT_EQ(scene->getInputLayer(), input);
    EXPECT_EQ(layer->getGameScene(), scene);

    // Each of these children uses its tag as its z order too, so renumbering a tag also changes
    // what is drawn in front.
    for (int tag : {1, 2, 3, 4, 5, 6, 10, 11, 12}) {
        const eng::Node* child = layer->getChildByTag(tag);
        ASSERT_NE(child, nullptr) << tag;
        EXPECT_EQ(child->getLocalZOrder(), tag);
    }
    EXPECT_EQ(line->getOpacity(), 0);
    EXPECT_EQ(opponent->getDelegate(), static_cast<EnemyDelegate*>(layer));

    // One centre for the three zones, zone 1's bottom a fixed share up the table.
    const eng::Rect tableBox = table->getBoundingBox();
    const eng::Vec2 centre = layer->getChildByTag(4)->getPosition();
    // This puts the zones' lower edge at 19.73% of the table's height, just above the 18.25% line
    // where a ball counts as missed.
    EXPECT_FLOAT_EQ(zoneBox(4).getMinY(), tableBox.getMinY() + 0.1973f * tableBox.size.height);
    for (int tag : {4, 5, 6}) {
        const eng::Node* zone = layer->getChildByTag(tag);
        EXPECT_EQ(zone->getPosition(), centre);
        // Only the starting scale: each flight replaces it with the scale of its move.
        EXPECT_FLOAT_EQ(zone->getScaleY(), 0.7f);
        EXPECT_EQ(zone->getOpacity(), 0);
    }
    EXPECT_FLOAT_EQ(centre.x, VisibleRect::center().x);
    // On a table 960 points high with its bottom at 0, a player 100 points tall would stand at 303
    // - 15 = 288.
    EXPECT_FLOAT_EQ(player->getPositionY(), tableBox.getMinY() + tableBox.size.height * 303.f / 960.f -
                                                player->getBoundingBox().size.height * 0.15f);
    EXPECT_FLOAT_EQ(opponent->getPositionY(), tableBox.getMaxY() + opponent->getBoundingBox().size.height / 6.f);
    const eng::Node* shadow = layer->getChildByTag(11);
    EXPECT_EQ(shadow->getPosition(), eng::Vec2(player->getPositionX(), player->getBoundingBox().getMinY()));

    ASSERT_EQ(layer->getRealBalls().size(), 15u);
    ASSERT_EQ(layer->getFakeBalls().size(), 6u);
    // A ball's ID equals its index in the pool, so a ball can be looked up by the ID it carries.
    for (int id = 0; id < 15; ++id) {
        BallSprite* b = ball(id);
        EXPECT_EQ(b->getID(), id);
        EXPECT_EQ(b->getDelegate(), static_cast<BallDelegate*>(layer));
        EXPECT_FALSE(b->isVisible());
        EXPECT_EQ(b->getLocalZOrder(), 9);
        EXPECT_EQ(b->getShadow()->getLocalZOrder(), 7);
        // The shadow is a child of the layer and not of the ball, which lets it have its own z
        // order, below all the balls.
        EXPECT_EQ(b->getShadow()->getParent(), layer);
        // Every landing lies on the zones' common centre line.
        for (int p = 0; p < BallSprite::kLandingPointCount; ++p)
            EXPECT_FLOAT_EQ(b->getLandingPoint(p).y, centre.y);
    }
    // Fake balls are drawn at half opacity and have no delegate, so their flights cannot call back
    // into the layer.
    for (BallSprite* fake : layer->getFakeBalls()) {
        EXPECT_EQ(fake->getOpacity(), 128);
        EXPECT_EQ(fake->getDelegate(), nullptr);
        EXPECT_FALSE(fake->isVisible());
    }
    EXPECT_FALSE(updating());
}

// Zero hit points and empty lists must not stop the match: the opponent gets 1 hit point, and
// speed and zone scale both fall back to 1.
TEST_F(TapLayerFixture, AStageFileWithEmptyListsStillPlaysThePlainFlight) {
    // A stage file of the same name under a resource root ahead of the shipped ones.
    const std::string root = harness.writableDir() + "/override";
    const std::string dir = root + "/data/";
    eng::FileUtils* files = eng::FileUtils::getInstance();
    ASSERT_TRUE(files->createDirectory(dir));
    eng::ValueMap broken{{"enemy_hp", eng::Value(0)},
                         {"move_list", eng::Value(eng::ValueVector{})},
                         {"speed_list", eng::Value(eng::ValueVector{})}};
    ASSERT_TRUE(files->writeValueMapToFile(broken, dir + "stage_1.plist"));
    // The override goes in front because the first root holding the file wins, and it has to be in
    // place before host() loads the stage.
    std::vector<std::string> roots = files->getResourceRoots();
    roots.insert(roots.begin(), root);
    files->setResourceRoots(roots);
    host();
    EXPECT_TRUE(harness.logs().contains("unusable"));
    EXPECT_EQ(scene->getEnemyHp(), 1);
    startRally();
    EXPECT_TRUE(harness.logs().contains("Ball 0 fly"));
    EXPECT_FLOAT_EQ(ball(0)->getSpeedFactor(), 1.f);
    EXPECT_FLOAT_EQ(layer->getZoneScale(), 1.f);
}

// Stage sheets must leave the frame cache together with the layer, while a shared one such as the
// table's stays for whatever comes next.
TEST_F(TapLayerFixture, DestructionUnloadsEveryStagesSheetsAndKeepsTheShared) {
    host(6);
    auto* cache = eng::SpriteFrameCache::getInstance();
    // Replacing the scene is what destroys the layer, and the frames stepped next let that happen
    // before the cache is checked. The fixture's pointers into the old scene must not be used
    // after this.
    harness.director()->replaceScene(eng::Scene::create());
    harness.step(3);
    EXPECT_EQ(cache->getSpriteFrameByName("main_enemy_2_1_stay_1.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("main_back_2_1.png"), nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("main_table.png"), nullptr);
}

}  // namespace
