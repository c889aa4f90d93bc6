// The help viewer: the single-page build, paging with several pages, and closing.
#include "Screens/HelpLayer.h"
#include "Utils/VisibleRect.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "game/title/TitleFixture.h"

namespace {

using title_test::TitleTest;

// Runs the help viewer on a bare scene, so no title takes part in what is checked. SetUp makes
// host the running scene, show hangs a viewer on it under tag and z-order 22, and showPages adds a
// callback that counts closes in closed. The tests turn pages or close the viewer, let harness
// time pass, then read positions, opacity and host's children. Once a viewer has closed, the
// checks go through host and closed, not through the old pointer.
class HelpTest : public TitleTest {
protected:
    void SetUp() override {
        host = eng::Scene::create();
        eng::Director::getInstance()->replaceScene(host);
        boot.step();
    }
    // A null viewer is handed back without being added, so the caller's ASSERT_NE reports the
    // failed creation.
    HelpLayer* show(HelpLayer* help) {
        if (help) host->addChild(help, 22, 22);
        boot.step();
        return help;
    }
    HelpLayer* showPages(int count) {
        return show(HelpLayer::createWithPages(std::vector<std::string>(static_cast<std::size_t>(count), "help_help.png"),
                                               [this] { ++closed; }));
    }
    static float width() { return VisibleRect::getVisibleRect().size.width; }

    eng::Scene* host = nullptr;
    int closed = 0;
};

TEST_F(HelpTest, SinglePageHasNoArrowsOrPointsAndTurnsNowhere) {
    auto* help = show(HelpLayer::create([this] { ++closed; }));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getPageCount(), 1);
    EXPECT_EQ(help->getChildrenCount(), 2u);  // the backdrop menu and the page
    EXPECT_EQ(help->getPagePointMarker(), nullptr);
    auto* page = help->getPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_FLOAT_EQ(page->getPositionX(), VisibleRect::center().x);
    // Index 0 is the page already shown; 1 and -1 lie just outside a one-page viewer.
    for (int index : {0, 1, -1}) help->moveHelpTo(index);
    boot.harness().advance(0.6f);
    EXPECT_EQ(help->getCurrentPage(), 0);
    EXPECT_FLOAT_EQ(page->getPositionX(), VisibleRect::center().x);
}

TEST_F(HelpTest, PagesTurnByVisibleWidthsAndIgnoreTurnsPastEitherEnd) {
    auto* help = showPages(3);
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->getPagePointMarker(), nullptr);
    ASSERT_NE(help->getPagePointMenu(), nullptr);
    const float x0 = VisibleRect::center().x;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(help->getPage(i)->getPositionX(), x0 + width() * i);

    help->moveLeft(nullptr);
    EXPECT_EQ(help->getCurrentPage(), 0);

    // A point two pages away: one move of two widths.
    help->moveByNavigation(help->getPagePointMenu()->getChildByTag(2));
    EXPECT_EQ(help->getCurrentPage(), 2);
    boot.harness().advance(0.6f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(help->getPage(i)->getPositionX(), x0 + width() * (i - 2), 0.01f);
    // A point's position is relative to its menu, so the menu's own position is added before the
    // marker is compared with it.
    const eng::Vec2 pointTwo =
        help->getPagePointMenu()->getPosition() + help->getPagePointMenu()->getChildByTag(2)->getPosition();
    EXPECT_NEAR(help->getPagePointMarker()->getPositionX(), pointTwo.x, 0.01f);

    help->moveRight(nullptr);
    help->moveByNavigation(help->getPagePointMenu()->getChildByTag(2));
    EXPECT_EQ(help->getCurrentPage(), 2);

    // Quick turns add up to the right place.
    help->moveLeft(nullptr);
    // Three frames are 0.05 s, far less than the 0.6 s allowed for the earlier turn. The second
    // turn must still bring every page exactly one more width along.
    boot.step(3);
    help->moveLeft(nullptr);
    boot.harness().advance(0.7f);
    EXPECT_EQ(help->getCurrentPage(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(help->getPage(i)->getPositionX(), x0 + width() * i, 0.01f);
}

TEST_F(HelpTest, BackdropTapClosesOnceAfterThePageFades) {
    auto* help = showPages(1);
    ASSERT_NE(help, nullptr);
    auto* backdropMenu = help->getChildByTag<eng::Menu*>(HelpLayer::kBackdropTag);
    ASSERT_NE(backdropMenu, nullptr);
    auto* backdrop = dynamic_cast<eng::MenuItem*>(backdropMenu->getChildren().front());
    tapItem(backdrop);
    EXPECT_FALSE(backdrop->isEnabled());
    // This tap falls on the item the first tap disabled; a second close started here would raise
    // closed to 2.
    tapItem(backdrop);
    boot.harness().advance(0.2f);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(help->getPage(0)->getOpacity(), 0);
    boot.harness().advance(0.2f);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(host->getChildByTag(22), nullptr);
    boot.harness().advance(0.5f);
    EXPECT_EQ(closed, 1);
}

TEST_F(HelpTest, ClosingWithoutACallbackStillRemovesTheViewer) {
    ASSERT_NE(show(HelpLayer::create({})), nullptr);
    // The cast result can be used directly because the assertion above proved that show added a
    // viewer under tag 22.
    dynamic_cast<HelpLayer*>(host->getChildByTag(22))->closeHelp(nullptr);
    boot.harness().advance(0.4f);
    EXPECT_EQ(host->getChildByTag(22), nullptr);
}

}  // namespace
