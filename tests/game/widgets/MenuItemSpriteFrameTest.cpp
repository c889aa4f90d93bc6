// Press feedback of the game's button through real menu touches: the selected colour while
// pressed, the saved scale and colour restored on release inside or outside, nothing at all for a
// disabled item, and no ratcheting on quick repeated presses.
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "Widgets/MenuItemSpriteFrame.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"

namespace {

// Two colours that differ from white and from each other, so a test can tell a restored saved
// colour from a plain reset to white.
const eng::Color3B kGrey(166, 166, 166);
const eng::Color3B kTint(200, 120, 40);

// Puts one button in a menu in the middle of the window and counts its clicks. Touches go through
// the harness, so the menu decides what is selected and the item only reacts.
class MenuItemSpriteFrameTest : public widget_test::WidgetFixture {
protected:
    void SetUp() override {
        // The base set-up must come first, since the scene used below is its work.
        WidgetFixture::SetUp();
        item = MenuItemSpriteFrame::create("main_btn_pause.png", "main_btn_pause.png", [this](eng::Ref* sender) {
            ++clicks;
            lastSender = sender;
        });
        menu = eng::Menu::create(item);
        menu->setPosition(eng::Vec2(160.f, 240.f));
        // The item sits at the menu's own position, (160, 240), which keeps it well away from the
        // point (10, 10) used as outside.
        item->setPosition(eng::Vec2::ZERO);
        scene->addChild(menu, 9);
        // One frame runs with the menu on stage before a test sends its first touch.
        harness.step();
    }

    eng::Vec2 onItem() const { return centreOf(item); }
    static eng::Vec2 offItem() { return {10.f, 10.f}; }
    // Reads the displayed colour, which includes what the item passes down, and not the colour set
    // on the image itself.
    eng::Color3B imageColor() const { return item->getNormalImage()->getDisplayedColor(); }

    MenuItemSpriteFrame* item = nullptr;
    eng::Menu* menu = nullptr;
    int clicks = 0;
    eng::Ref* lastSender = nullptr;
};

// These defaults are neutral: with ratio 1 and white, a press shows nothing until a caller sets
// something else. Created from two names, the item has no disabled image.
TEST_F(MenuItemSpriteFrameTest, StartsWithRatioOneAndWhite) {
    EXPECT_FLOAT_EQ(item->getSelectedScaleRatio(), 1.f);
    EXPECT_EQ(item->getSelectedColor(), eng::Color3B::WHITE);
    ASSERT_NE(item->getNormalImage(), nullptr);
    ASSERT_NE(item->getSelectedImage(), nullptr);
    EXPECT_EQ(item->getDisabledImage(), nullptr);
}

TEST_F(MenuItemSpriteFrameTest, GreyWhilePressedAndBackOnReleaseInside) {
    // A tint other than white is set before the press, so the release has to bring back the saved
    // colour.
    item->setColor(kTint);
    item->setSelectedColor(kGrey);
    harness.touchDown(0, onItem());
    // The colour changes with the touch itself, before any frame has run, and the steps that
    // follow must not undo it.
    EXPECT_EQ(item->getColor(), kGrey);
    harness.step(3);
    EXPECT_EQ(item->getColor(), kGrey);
    harness.touchUp(0, onItem());
    EXPECT_EQ(item->getColor(), kTint);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(lastSender, item);
}

TEST_F(MenuItemSpriteFrameTest, ReleaseOutsideRestoresWithoutAClick) {
    item->setSelectedColor(kGrey);
    harness.touchDown(0, onItem());
    harness.touchMove(0, offItem());
    // Sliding off already restores the colour, before the finger is lifted; the later release adds
    // neither a change nor a click.
    EXPECT_EQ(item->getColor(), eng::Color3B::WHITE);
    harness.touchUp(0, offItem());
    harness.step(10);
    EXPECT_EQ(item->getColor(), eng::Color3B::WHITE);
    EXPECT_FLOAT_EQ(item->getScale(), 1.f);
    EXPECT_EQ(clicks, 0);
}

TEST_F(MenuItemSpriteFrameTest, WhiteSelectedColourShowsNoChange) {
    harness.touchDown(0, onItem());
    harness.step(10);
    EXPECT_EQ(item->getColor(), eng::Color3B::WHITE);
    EXPECT_EQ(imageColor(), eng::Color3B::WHITE);
    EXPECT_FLOAT_EQ(item->getScale(), 1.f);
    harness.touchUp(0, onItem());
    EXPECT_EQ(clicks, 1);
}

TEST_F(MenuItemSpriteFrameTest, ColourReachesTheImages) {
    item->setSelectedColor(kGrey);
    harness.touchDown(0, onItem());
    EXPECT_EQ(imageColor(), kGrey);
    harness.touchUp(0, onItem());
    EXPECT_EQ(imageColor(), eng::Color3B::WHITE);
}

// The direct calls show that the item's own hooks respect the disabled state, not just the menu.
// The scale of 0.75 would give away any reset to 1.
TEST_F(MenuItemSpriteFrameTest, DisabledItemChangesNothingAndDoesNotClick) {
    item->setSelectedColor(kGrey);
    item->setScale(0.75f);
    item->setEnabled(false);
    // Straight through the hooks as well as through the menu, which does not claim the touch.
    item->selected();
    item->unselected();
    item->activate();
    harness.touchDown(0, onItem());
    harness.step(10);
    harness.touchUp(0, onItem());
    EXPECT_EQ(item->getColor(), eng::Color3B::WHITE);
    EXPECT_FLOAT_EQ(item->getScale(), 0.75f);
    // No feedback action may have been started, not even one that would end at the same scale.
    EXPECT_EQ(item->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(clicks, 0);
}

TEST_F(MenuItemSpriteFrameTest, ScalesByTheRatioAndRestoresTheSavedScale) {
    item->setScale(0.75f);
    item->setSelectedScaleRatio(1.2f);
    harness.touchDown(0, onItem());
    EXPECT_NE(item->getActionByTag(MenuItemSpriteFrame::kFeedbackActionTag), nullptr);
    harness.advance(0.2f);
    // The ratio applies to the item's own scale: 0.75 * 1.2 = 0.9. The 0.2 seconds let the
    // feedback action finish first.
    EXPECT_NEAR(item->getScaleX(), 0.9f, 1e-5f);
    EXPECT_NEAR(item->getScaleY(), 0.9f, 1e-5f);
    harness.touchUp(0, onItem());
    // On a release inside, the saved scale is back at once and the action is gone; no time is
    // advanced before these checks.
    EXPECT_FLOAT_EQ(item->getScaleX(), 0.75f);
    EXPECT_FLOAT_EQ(item->getScaleY(), 0.75f);
    EXPECT_EQ(item->getActionByTag(MenuItemSpriteFrame::kFeedbackActionTag), nullptr);
}

TEST_F(MenuItemSpriteFrameTest, ReleaseOutsideScalesBackOverTheFeedbackTime) {
    item->setScale(0.75f);
    item->setSelectedScaleRatio(1.2f);
    harness.touchDown(0, onItem());
    harness.advance(0.2f);
    harness.touchMove(0, offItem());
    harness.touchUp(0, offItem());
    // Unlike a release inside, leaving the item scales it back over time, so the clock must run
    // before the scale is read.
    harness.advance(0.2f);
    EXPECT_NEAR(item->getScale(), 0.75f, 1e-5f);
    EXPECT_EQ(clicks, 0);
}

// A press during the running feedback keeps the first saved values, so quick taps never ratchet.
TEST_F(MenuItemSpriteFrameTest, QuickRepeatedPressesKeepTheFirstSavedScaleAndColour) {
    item->setScale(0.75f);
    item->setColor(kTint);
    item->setSelectedScaleRatio(1.2f);
    item->setSelectedColor(kGrey);
    // Each round runs only three frames, so the next press arrives while the scale is still
    // moving. If a press saved the scale of that moment, the item would come to rest above 0.75
    // and grow with every tap.
    for (int i = 0; i < 4; ++i) {
        harness.touchDown(0, onItem());
        harness.step(2);
        harness.touchMove(0, offItem());
        harness.touchUp(0, offItem());
        harness.step(1);
    }
    // Longer than the 0.2 seconds the other tests give the feedback, so the last scale back has
    // ended.
    harness.advance(0.3f);
    EXPECT_NEAR(item->getScale(), 0.75f, 1e-5f);
    EXPECT_EQ(item->getColor(), kTint);
}

// Neither an empty name nor an unknown one stops the item from being made; just that image stays
// null.
TEST_F(MenuItemSpriteFrameTest, EmptyAndUnknownNamesGiveNoImage) {
    MenuItemSpriteFrame* three = MenuItemSpriteFrame::create("main_btn_pause.png", "", "no_such_frame.png");
    ASSERT_NE(three, nullptr);
    EXPECT_NE(three->getNormalImage(), nullptr);
    EXPECT_EQ(three->getSelectedImage(), nullptr);
    EXPECT_EQ(three->getDisabledImage(), nullptr);
}

TEST_F(MenuItemSpriteFrameTest, TargetAndSelectorFormCallsTheMember) {
    // A plain struct is enough as a target: it need not derive from an engine class.
    struct Screen {
        void buttonTouched(eng::Ref* sender) { pressed = sender; }
        eng::Ref* pressed = nullptr;
    } screen;
    MenuItemSpriteFrame* button =
        MenuItemSpriteFrame::create("main_btn_pause.png", "main_btn_pause.png", &screen, &Screen::buttonTouched);
    // Activated directly, without a menu or a touch, as only the link from the item to the member
    // function matters here.
    button->activate();
    EXPECT_EQ(screen.pressed, button);
}

}  // namespace
