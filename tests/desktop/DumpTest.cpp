/*
 * Checks the JSON dump of the scene tree and of the settings against small states built by hand. A
 * scene test builds its nodes, runs the scene for one step and reads the result of dumpAll, while
 * the settings test writes to the store and reads dumpSettings. Children are checked by index, so
 * the order in which the dump lists them matters. The last test takes the float conversion alone,
 * without an engine.
 */
#include "desktop/Dump.h"

#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/storage/UserDefault.h"
#include "harness/EngineHarness.h"

// Game classes live at global scope; the dump must name them, not their engine bases.
class ResultPanel : public eng::Layer {
public:
    // Layer's own create would make a plain Layer, so the class needs this one. The panel is
    // handed to autorelease, and the caller adds it to a parent instead of deleting it.
    static ResultPanel* create() {
        auto* panel = new ResultPanel();
        panel->init();
        panel->autorelease();
        return panel;
    }
};

namespace desktop {
namespace {

using nlohmann::json;

class DumpTest : public ::testing::Test {
protected:
    eng::test::EngineHarness engine;
};

TEST_F(DumpTest, SceneTreeCarriesEachKindOfNodesFields) {
    auto* scene = eng::Scene::create();
    // A null texture is enough here, as the dump needs only the frame's name and the sprite's
    // size.
    auto* frame = eng::SpriteFrame::create("title_title.png", nullptr, eng::Rect(0, 0, 80, 40), false, eng::Vec2(),
                                           eng::Size(80, 40));
    auto* sprite = eng::Sprite::createWithSpriteFrame(frame);
    sprite->setPosition(160.1f, 0.3f);
    sprite->setOpacity(128);
    sprite->setVisible(false);
    // The children are added in rising z (-2, 1, 3), so the indices used below hold for both
    // insertion order and drawing order.
    scene->addChild(sprite, -2, 7);
    auto* label = eng::Label::createWithTTF("ツイート", "fonts/none.ttf", 20);
    scene->addChild(label, 1);
    auto* item = eng::MenuItem::create();
    // Only the item is disabled. The menu stays enabled, which shows that each reports its own
    // state.
    item->setEnabled(false);
    auto* menu = eng::Menu::create(item);
    scene->addChild(menu, 3);
    eng::Director::getInstance()->runWithScene(scene);
    engine.step();

    const json dump = dumpAll();
    // References such as this one point into `dump`, which therefore has to stay alive. On a const
    // object a missing key may not be read with [], so absent fields are tested with contains.
    const json& root = dump["scene"];
    EXPECT_EQ(root["class"], "Scene");
    EXPECT_FALSE(root.contains("frame"));
    EXPECT_FALSE(root.contains("text"));
    EXPECT_FALSE(root.contains("enabled"));
    ASSERT_EQ(root["children"].size(), 3u);

    const json& s = root["children"][0];
    EXPECT_EQ(s["class"], "Sprite");
    EXPECT_EQ(s["tag"], 7);
    EXPECT_EQ(s["z"], -2);
    EXPECT_EQ(s["position"], json::parse("[160.1, 0.3]"));  // floats dump as written, not widened
    EXPECT_EQ(s["size"], json::parse("[40.0, 20.0]"));      // pixels / content scale 2
    EXPECT_EQ(s["visible"], false);
    EXPECT_EQ(s["opacity"], 128);
    EXPECT_EQ(s["frame"], "title_title.png");
    EXPECT_EQ(s["children"], json::array());

    const json& l = root["children"][1];
    EXPECT_EQ(l["class"], "Label");
    EXPECT_EQ(l["text"], "ツイート");

    const json& m = root["children"][2];
    EXPECT_EQ(m["class"], "Menu");
    EXPECT_EQ(m["enabled"], true);
    ASSERT_EQ(m["children"].size(), 1u);
    EXPECT_EQ(m["children"][0]["class"], "MenuItem");
    EXPECT_EQ(m["children"][0]["enabled"], false);
}

TEST_F(DumpTest, SubclassesDumpTheirOwnClassName) {
    auto* scene = eng::Scene::create();
    scene->addChild(ResultPanel::create());
    scene->addChild(eng::Layer::create());
    eng::Director::getInstance()->runWithScene(scene);
    engine.step();

    // Copied out, because the object dumpAll returns is gone at the end of this statement.
    const json children = dumpAll()["scene"]["children"];
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]["class"], "ResultPanel");
    EXPECT_EQ(children[1]["class"], "Layer");
}

// A node's box is where its content lies on screen: through every ancestor's position, scale,
// anchor and rotation, as the axis-aligned bounds of the turned rectangle.
TEST_F(DumpTest, BoxIsTheContentsWorldBoundsThroughEveryAncestor) {
    auto* scene = eng::Scene::create();
    auto* parent = eng::Node::create();
    parent->setPosition(100.f, 50.f);
    parent->setScale(2.f);
    auto* turned = eng::Node::create();
    turned->setContentSize({40.f, 20.f});
    turned->setAnchorPoint({0.5f, 0.5f});
    turned->setPosition(10.f, 10.f);
    turned->setRotation(90.f);
    auto* inner = eng::Node::create();
    inner->setContentSize({10.f, 10.f});
    turned->addChild(inner);
    parent->addChild(turned);
    scene->addChild(parent);
    eng::Director::getInstance()->runWithScene(scene);
    engine.step();

    const json p = dumpAll()["scene"]["children"][0];
    // The parent has no content size, so its box is a point at its own position.
    EXPECT_EQ(p["box"], json::parse("[100.0, 50.0, 0.0, 0.0]"));
    const json& t = p["children"][0];
    // The centre lies at 100 + 2 * 10 = 120 and 50 + 2 * 10 = 70. A quarter turn makes 40 x 20
    // into 20 x 40, and the parent's scale makes that 40 x 80, so the corner is at 120 - 20 = 100
    // and 70 - 40 = 30.
    EXPECT_EQ(t["box"], json::parse("[100.0, 30.0, 40.0, 80.0]"));
    // Positive rotation is clockwise: the inner square, at the lower left before the turn, ends at
    // the upper left. Turning the other way would put it at 120, 30.
    EXPECT_EQ(t["children"][0]["box"], json::parse("[100.0, 90.0, 20.0, 20.0]"));
}

TEST_F(DumpTest, SettingsKeepTheirTypes) {
    auto* store = eng::UserDefault::getInstance();
    store->setBoolForKey("sound", false);
    store->setIntegerForKey("best", -12);
    store->setFloatForKey("timer", 0.1f);
    store->setDoubleForKey("ratio", 2.5);
    store->setStringForKey("name", "ヒント");
    store->flush();
    store->setIntegerForKey("pending", 3);  // not flushed yet, still a key the game reads

    // The whole object is compared, so a missing or extra key fails too, as would a bool stored as
    // a number.
    EXPECT_EQ(dumpSettings(), json::parse(R"({"sound": false, "best": -12, "timer": 0.1, "ratio": 2.5,
                                               "name": "ヒント", "pending": 3})"));
}

TEST_F(DumpTest, NoRunningSceneDumpsNull) {
    const json dump = dumpAll();
    EXPECT_TRUE(dump["scene"].is_null());
    EXPECT_TRUE(dump["settings"].is_object());
}

TEST(JsonFloat, ShortestDecimalThatReadsBackAsTheFloat) {
    // The comparison is exact on purpose: 0.1f merely widened to double is about 0.1000000015,
    // which is not equal to 0.1.
    EXPECT_EQ(jsonFloat(0.1f), 0.1);
    EXPECT_EQ(jsonFloat(426.66666f), 426.66666);
    EXPECT_EQ(jsonFloat(-3.f), -3.0);
    EXPECT_EQ(jsonFloat(1e30f), 1e30);
    // JSON has no way to write NaN, so a number has to stand in for it.
    EXPECT_EQ(jsonFloat(std::numeric_limits<float>::quiet_NaN()), 0.0);
}

}  // namespace
}  // namespace desktop
