// The pick made through the buttons: which box it opens, the price and the prize stored together
// at that moment, no second pick, and the cases with too few diamonds.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/nodes/Scene.h"
#include "game/chance/ChanceFixture.h"

namespace chance_test {
namespace {

struct Button {
    const char* name;
    int tag;
};
void PrintTo(const Button& value, std::ostream* os) { *os << value.name; }

class ButtonTest : public ::testing::TestWithParam<Button>, public ChanceWorld {};

TEST_P(ButtonTest, OpensItsOwnBoxAndFadesTheOthers) {
    GameBonusLayer* gacha = open(30);
    ASSERT_NE(gacha, nullptr);
    GiftBoxSprite* boxes[] = {gacha->getLeftBox(), gacha->getCenterBox(), gacha->getRightBox()};
    for (GiftBoxSprite* box : boxes) ASSERT_NE(box, nullptr);
    GiftBoxSprite* chosen = boxes[GetParam().tag - 1];

    tapAt(centreOf(button(GetParam().tag)));
    EXPECT_EQ(gacha->getSelectedBoxPosition(), chosen->getPosition());
    EXPECT_EQ(gacha->getChildByTag(GameBonusLayer::kTagFinger), nullptr);
    EXPECT_EQ(gacha->getChildByTag(GameBonusLayer::kTagText), nullptr);
    auto* menu = gacha->getChildByTag<eng::Menu*>(GameBonusLayer::kTagMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isEnabled());

    harness.advance(0.2f, kDt);
    EXPECT_EQ(menu->getOpacity(), 0);
    for (GiftBoxSprite* box : boxes) EXPECT_EQ(box->getOpacity(), box == chosen ? 255 : 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonTest,
                         ::testing::Values(Button{"Left", GameBonusLayer::kButtonLeft},
                                           Button{"Centre", GameBonusLayer::kButtonCenter},
                                           Button{"Right", GameBonusLayer::kButtonRight}),
                         [](const ::testing::TestParamInfo<Button>& row) { return std::string(row.param.name); });

struct Payment {
    const char* name;
    int roll;
    int diamonds;
    int diamondsLeft;
    bool powerUp;
};
void PrintTo(const Payment& value, std::ostream* os) { *os << value.name; }

class PaymentTest : public ::testing::TestWithParam<Payment>, public ChanceWorld {};

// Price and prize reach the store together at the pick, in one transaction, so a crash or a kill
// at any moment either costs nothing or has already paid the prize.
TEST_P(PaymentTest, PriceAndPrizeAreStoredTogetherAtThePick) {
    const Payment& p = GetParam();
    GameBonusLayer* gacha = open(p.diamonds);
    ASSERT_NE(gacha, nullptr);
    scriptRoll(p.roll);
    harness.advance(1.f, kDt);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), p.diamonds);
    EXPECT_EQ(items(), 0);

    const std::size_t flushes = eng::UserDefault::getInstance()->flushCount();
    harness.tap(centreOf(button(GameBonusLayer::kButtonLeft)));
    EXPECT_EQ(eng::UserDefault::getInstance()->flushCount(), flushes + 1) << "one flush for price and prize";
    eng::UserDefault::getInstance()->simulateCrashLosingUnflushed();
    EXPECT_EQ(PrivateUserDefault::getDiamond(), p.diamondsLeft);
    EXPECT_EQ(PrivateUserDefault::getPowerUp(), p.powerUp ? 1 : 0);
    EXPECT_EQ(PrivateUserDefault::getPowerDown(), p.powerUp ? 0 : 1);

    // The prize shown at 2 s is the one stored.
    harness.advance(2.f, kDt);
    eng::Node* text = gacha->getChildByTag(GameBonusLayer::kTagText);
    EXPECT_TRUE(showsFrame(text, p.powerUp ? "chanse_text_2.png" : "chanse_text_3.png"));
    bool iconShown = false;
    for (eng::Node* child : gacha->getChildren())
        iconShown |= showsFrame(child, p.powerUp ? "main_select_frame_item_icon_2.png"
                                                 : "main_select_frame_item_icon_1.png");
    EXPECT_TRUE(iconShown);
    EXPECT_EQ(items(), 1);
}

INSTANTIATE_TEST_SUITE_P(Rolls, PaymentTest,
                         ::testing::Values(Payment{"Roll0PowerDown", 0, 30, 0, false},
                                           Payment{"Roll49PowerDown", 49, 47, 17, false},
                                           Payment{"Roll50PowerUp", 50, 30, 0, true},
                                           Payment{"Roll100PowerUp", 100, 31, 1, true}),
                         [](const ::testing::TestParamInfo<Payment>& row) { return std::string(row.param.name); });

TEST_F(ChanceTest, LeavingBeforeThePickCostsNothing) {
    ASSERT_NE(open(35), nullptr);
    scene->removeGacha();
    harness.advance(0.5f, kDt);
    EXPECT_EQ(scene->gacha(), nullptr);
    EXPECT_EQ(scene->layer()->gachaReturns, 1);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 35);
    EXPECT_EQ(items(), 0);
}

// Closed by the scene half-way (the pause overlay's way back to the title): the prize is kept and
// no later step of the sequence runs.
TEST_F(ChanceTest, ClosedMidSequenceKeepsThePrizeAndRunsNoFurtherStep) {
    ASSERT_NE(open(30), nullptr);
    scriptRoll(80);
    tapAt(centreOf(button(GameBonusLayer::kButtonRight)));
    harness.advance(1.2f, kDt);
    scene->removeGacha();
    harness.advance(5.f, kDt);
    EXPECT_EQ(scene->gacha(), nullptr);
    EXPECT_EQ(scene->removeCalls, 1);
    EXPECT_EQ(scene->layer()->gachaReturns, 1);
    EXPECT_EQ(effectCount("SE_ITEMget.mp3"), 0u);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 0);
    EXPECT_EQ(PrivateUserDefault::getPowerUp(), 1);
}

TEST_F(ChanceTest, ASecondTapPicksNothing) {
    GameBonusLayer* gacha = open(70);
    ASSERT_NE(gacha, nullptr);
    const eng::Vec2 right = centreOf(button(GameBonusLayer::kButtonRight));
    tapAt(centreOf(button(GameBonusLayer::kButtonLeft)));
    tapAt(right);
    harness.advance(0.5f, kDt);
    tapAt(right);
    // Even a direct call, as a re-enabled menu would make, is refused.
    gacha->selectGift(button(GameBonusLayer::kButtonRight));

    EXPECT_EQ(gacha->getSelectedBoxPosition(), gacha->getLeftBox()->getPosition());
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 40);
    EXPECT_EQ(items(), 1);
    EXPECT_EQ(effectCount("SE_Enter.mp3"), 1u);
    EXPECT_EQ(gacha->getRightBox()->getOpacity(), 0);
}

struct Shortfall {
    const char* name;
    int atOpen;
    int atPick;  // the balance when the button is tapped; -1: no tap, the game closes first
};
void PrintTo(const Shortfall& value, std::ostream* os) { *os << value.name; }

class ShortfallTest : public ::testing::TestWithParam<Shortfall>, public ChanceWorld {};

// With fewer than 30 diamonds nothing is charged or won and the game closes through the scene.
TEST_P(ShortfallTest, ClosesAtOnceWithoutChargeOrPrize) {
    const Shortfall& s = GetParam();
    GameBonusLayer* gacha = open(s.atOpen);
    ASSERT_NE(gacha, nullptr);
    if (s.atPick >= 0) {
        PrivateUserDefault::setDiamond(s.atPick);
        tapAt(centreOf(button(GameBonusLayer::kButtonCenter)));
    } else {
        harness.step(1, kDt);
    }
    EXPECT_EQ(scene->removeCalls, 1);
    harness.advance(3.f, kDt);
    EXPECT_EQ(scene->gacha(), nullptr);
    EXPECT_EQ(scene->layer()->gachaReturns, 1);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), s.atPick >= 0 ? s.atPick : s.atOpen);
    EXPECT_EQ(items(), 0);
    EXPECT_TRUE(harness.logs().contains("fewer than 30"));
}

INSTANTIATE_TEST_SUITE_P(Balances, ShortfallTest,
                         ::testing::Values(Shortfall{"OpenedWith29", 29, -1}, Shortfall{"OpenedWith0", 0, -1},
                                           Shortfall{"SpentElsewhereBeforeThePick", 35, 5}),
                         [](const ::testing::TestParamInfo<Shortfall>& row) { return std::string(row.param.name); });

// A second chance game beside the scene's own (two openers racing) can charge only what is left,
// and closes itself rather than the scene's game.
TEST_F(ChanceTest, TwoChanceGamesChargeOnce) {
    GameBonusLayer* first = open(35);
    ASSERT_NE(first, nullptr);
    GameBonusLayer* second = GameBonusLayer::create();
    ASSERT_NE(second, nullptr);
    scene->addChild(second, GameScene::kTagGacha, GameScene::kTagGacha + 1);
    harness.step(1, kDt);

    first->selectGift(button(GameBonusLayer::kButtonLeft));
    auto* secondMenu = second->getChildByTag<eng::Menu*>(GameBonusLayer::kTagMenu);
    ASSERT_NE(secondMenu, nullptr);
    second->selectGift(secondMenu->getChildByTag(GameBonusLayer::kButtonRight));
    harness.step(1, kDt);

    EXPECT_EQ(PrivateUserDefault::getDiamond(), 5);
    EXPECT_EQ(items(), 1);
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagGacha + 1), nullptr);
    EXPECT_EQ(scene->gacha(), first);
    EXPECT_EQ(scene->removeCalls, 0);
    harness.advance(5.5f, kDt);
    EXPECT_EQ(scene->gacha(), nullptr);
    EXPECT_EQ(scene->layer()->gachaReturns, 1);
}

// Not under a match scene (the stand-alone scene), the game still ends: it removes itself.
TEST_F(ChanceTest, OutsideAMatchSceneItRemovesItself) {
    PrivateUserDefault::setDiamond(30);
    eng::Scene* alone = GameBonusLayer::scene();
    ASSERT_NE(alone, nullptr);
    harness.director()->runWithScene(alone);
    harness.step(1, kDt);
    ASSERT_EQ(alone->getChildrenCount(), 1u);
    auto* gacha = dynamic_cast<GameBonusLayer*>(alone->getChildren().front());
    ASSERT_NE(gacha, nullptr);
    auto* menu = gacha->getChildByTag<eng::Menu*>(GameBonusLayer::kTagMenu);
    ASSERT_NE(menu, nullptr);
    tapAt(centreOf(menu->getChildByTag(GameBonusLayer::kButtonCenter)));
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 0);
    harness.advance(5.1f, kDt);
    EXPECT_EQ(alone->getChildrenCount(), 0u);
    EXPECT_TRUE(harness.logs().contains("removing itself"));
}

}  // namespace
}  // namespace chance_test
