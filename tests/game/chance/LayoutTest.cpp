// Where everything stands on the usual 480-high view and on the small 427-high screen, and a game
// built without its pictures.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Sprites/PlayerSprite.h"
#include "engine/nodes/Sprite.h"
#include "game/chance/ChanceFixture.h"

namespace chance_test {
namespace {

// Opens the chance game at two frame sizes and compares each part with a row of expected values in
// points, half the frame's pixels: 854 gives the 427-high view. The layout is checked first,
// because the pick at the end changes what is on screen. The second test empties the sprite frame
// cache before opening the game and follows one pick through to the close.
struct Screen {
    const char* name;
    eng::Size frame;
    float buttonScale;
    eng::Vec2 menu;
    // Indexed by button tag minus one, so the three tags must stay 1, 2 and 3 from left to right.
    float buttonX[3];  // left, centre, right
    float promptY;
    eng::Vec2 fingerFirst;  // where the sweep jumps first
    float tableY;
    // In both rows this is tableY plus 180: 235 + 180 = 415 and 138.5 + 180 = 318.5.
    float boxY;  // the table's top edge
    float playerY;
    // 40 below the player in both rows.
    float shadowY;
    // 20 below the top of the view: 480 - 20 = 460 and 427 - 20 = 407.
    float logoY;
    // Not one fixed proportion: 320 is two thirds of 480, while 213.5 is half of 427.
    eng::Vec2 prizeText;
};
void PrintTo(const Screen& screen, std::ostream* os) { *os << screen.name; }

class LayoutTest : public ::testing::TestWithParam<Screen>, public ChanceWorld {
protected:
    // The frame size must reach ChanceWorld's constructor, which starts the engine with it.
    LayoutTest() : ChanceWorld(GetParam().frame) {}
};

// Finds a part by the picture it shows. Only direct children are searched, the first match wins,
// and null means that none shows the frame.
eng::Node* childShowing(const eng::Node* parent, const char* frame) {
    for (eng::Node* child : parent->getChildren())
        if (ChanceWorld::showsFrame(child, frame)) return child;
    return nullptr;
}

TEST_P(LayoutTest, PlacesEveryPartForTheScreen) {
    const Screen& s = GetParam();
    GameBonusLayer* gacha = open(30);
    ASSERT_NE(gacha, nullptr);

    eng::Node* menu = gacha->getChildByTag(GameBonusLayer::kTagMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getPosition(), s.menu);
    for (int tag : {GameBonusLayer::kButtonLeft, GameBonusLayer::kButtonCenter, GameBonusLayer::kButtonRight}) {
        eng::MenuItem* item = button(tag);
        ASSERT_NE(item, nullptr);
        EXPECT_FLOAT_EQ(item->getScale(), s.buttonScale);
        // Compares world positions, so the menu's own offset is included.
        EXPECT_EQ(centreOf(item), eng::Vec2(s.buttonX[tag - 1], s.menu.y)) << "button " << tag;
    }

    eng::Node* prompt = gacha->getChildByTag(GameBonusLayer::kTagText);
    ASSERT_NE(prompt, nullptr);
    EXPECT_FLOAT_EQ(prompt->getScale(), s.buttonScale);
    EXPECT_EQ(prompt->getPosition(), eng::Vec2(160.f, s.promptY));
    eng::Node* finger = gacha->getChildByTag(GameBonusLayer::kTagFinger);
    ASSERT_NE(finger, nullptr);
    EXPECT_EQ(finger->getPosition(), s.fingerFirst);

    eng::Node* table = childShowing(gacha, "main_table.png");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getPosition(), eng::Vec2(160.f, s.tableY));
    EXPECT_EQ(gacha->getCenterBox()->getPosition(), eng::Vec2(160.f, s.boxY));
    // One and a half box widths (36 points) either side of the centre.
    EXPECT_EQ(gacha->getRightBox()->getPosition(), eng::Vec2(214.f, s.boxY));
    // One and a half times 36 is 54, which gives 160 + 54 = 214 and 160 - 54 = 106.
    EXPECT_EQ(gacha->getLeftBox()->getPosition(), eng::Vec2(106.f, s.boxY));

    // The player is the first child with tag 4, its shadow the second.
    auto* player = gacha->getChildByTag<PlayerSprite*>(GameBonusLayer::kTagPlayer);
    ASSERT_NE(player, nullptr);
    EXPECT_FLOAT_EQ(player->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(player->getPositionY(), s.playerY);
    eng::Node* shadow = childShowing(gacha, "main_player_shadow.png");
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getPosition(), eng::Vec2(160.f, s.shadowY));

    eng::Node* logo = childShowing(gacha, "chanse_logo.png");
    ASSERT_NE(logo, nullptr);
    EXPECT_NEAR(logo->getPositionY(), s.logoY, 1.f);  // already bobbing

    tapAt(centreOf(button(GameBonusLayer::kButtonCenter)));
    harness.advance(2.f, kDt);
    // The prize text is found under the same tag as the prompt checked earlier, so this lookup is
    // only meaningful after the pick and the two seconds that follow it.
    eng::Node* text = gacha->getChildByTag(GameBonusLayer::kTagText);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getPosition(), s.prizeText);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LayoutTest,
    ::testing::Values(Screen{"Usual480", {640.f, 960.f}, 1.f, {160.f, 80.f}, {55.f, 160.f, 265.f}, 140.f,
                             {235.f, 60.f}, 235.f, 415.f, 148.625f, 108.625f, 460.f, {160.f, 320.f}},
                      Screen{"Small427", {640.f, 854.f}, 0.75f, {160.f, 60.f}, {75.f, 160.f, 245.f}, 105.f,
                             {235.f, 40.f}, 138.5f, 318.5f, 52.125f, 12.125f, 407.f, {160.f, 213.5f}}),
    [](const ::testing::TestParamInfo<Screen>& row) { return std::string(row.param.name); });

// Without the shared sheets the game still builds, pays, and closes through the scene on time.
TEST_F(ChanceTest, WithoutItsPicturesItStillClosesOnTime) {
    // The fixture's constructor has already loaded the sheets, so they are removed before the game
    // is opened.
    eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    EXPECT_EQ(GiftBoxSprite::create(), nullptr);
    EXPECT_TRUE(harness.logs().contains("chanse_box_1.png"));

    GameBonusLayer* gacha = open(30);
    ASSERT_NE(gacha, nullptr);
    EXPECT_EQ(gacha->getCenterBox(), nullptr);
    // A bare node carrying the centre button's tag takes the place of a touch, so the pick does
    // not depend on a button having been built.
    eng::Node* sender = eng::Node::create();
    ASSERT_NE(sender, nullptr);
    sender->setTag(GameBonusLayer::kButtonCenter);
    gacha->selectGift(sender);
    // The 30 diamonds are taken and the item is stored within the pick itself, before any frame
    // runs.
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 0);
    EXPECT_EQ(items(), 1);
    // Brackets the closing time: still open after 4.9 seconds, gone by 5.4.
    harness.advance(4.9f, kDt);
    EXPECT_EQ(scene->removeCalls, 0);
    harness.advance(0.5f, kDt);
    EXPECT_EQ(scene->gacha(), nullptr);
    // Exactly one hand-back must reach the match layer.
    EXPECT_EQ(scene->layer()->gachaReturns, 1);
}

}  // namespace
}  // namespace chance_test
