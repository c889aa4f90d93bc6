// The modal layer through real touch dispatch: it takes every touch from what lies beneath while
// on stage, lets its own menu work, and gives touches back once it has left.
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "Widgets/MenuItemSpriteFrame.h"
#include "Widgets/ModalLayer.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Menu.h"

namespace {

class TestModal : public ModalLayer {
public:
    static TestModal* create() { return eng::createAutoreleased<TestModal>(); }
};

// A full-window layer beneath that counts the touches it sees.
class Beneath : public eng::Layer {
public:
    static Beneath* create() { return eng::createAutoreleased<Beneath>(); }
    bool init() override {
        if (!eng::Layer::init()) return false;
        setTouchMode(TouchMode::ONE_BY_ONE);
        setTouchEnabled(true);
        return true;
    }
    bool onTouchBegan(eng::Touch*, eng::Event*) override { ++began; return true; }
    void onTouchEnded(eng::Touch*, eng::Event*) override { ++ended; }
    int began = 0;
    int ended = 0;
};

class ModalLayerTest : public widget_test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        beneath = Beneath::create();
        scene->addChild(beneath, 1);
        modal = TestModal::create();
        close = MenuItemSpriteFrame::create("main_btn_pause.png", "main_btn_pause.png",
                                            [this](eng::Ref* sender) { modal->menuCloseCallBack(sender); ++closes; });
        auto* menu = eng::Menu::create(close);
        menu->setPosition(eng::Vec2(60.f, 400.f));
        close->setPosition(eng::Vec2::ZERO);
        modal->addChild(menu, 7);
        scene->addChild(modal, 305, 305);
        harness.step();
    }

    Beneath* beneath = nullptr;
    TestModal* modal = nullptr;
    MenuItemSpriteFrame* close = nullptr;
    int closes = 0;
};

TEST_F(ModalLayerTest, TouchesAnywhereOutsideItsMenuReachNothingBeneath) {
    for (const eng::Vec2& p : {eng::Vec2(160.f, 240.f), eng::Vec2(1.f, 1.f), eng::Vec2(319.f, 479.f)}) {
        harness.tap(p);
        harness.step();
    }
    EXPECT_EQ(beneath->began, 0);
    EXPECT_EQ(closes, 0);
}

TEST_F(ModalLayerTest, ItsOwnMenuWorksAndClosingGivesTouchesBack) {
    harness.tap(centreOf(close));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(scene->getChildByTag(305), nullptr);  // and gone: nothing else held it
    harness.step();
    harness.tap(eng::Vec2(160.f, 240.f));
    EXPECT_EQ(beneath->began, 1);
    EXPECT_EQ(beneath->ended, 1);
}

// Leaving drops the layer's own listener only: its menu keeps its listener and works again when
// the layer comes back, and the layer blocks again.
TEST_F(ModalLayerTest, LeavingRemovesOnlyItsOwnListener) {
    auto* dispatcher = harness.director()->getEventDispatcher();
    const std::size_t withModal = dispatcher->listenerCount();
    modal->retain();
    modal->removeFromParentAndCleanup(false);
    EXPECT_EQ(dispatcher->listenerCount(), withModal - 1);
    harness.step();
    harness.tap(eng::Vec2(160.f, 240.f));
    EXPECT_EQ(beneath->began, 1);

    scene->addChild(modal, 305);
    modal->release();
    harness.step();
    EXPECT_EQ(dispatcher->listenerCount(), withModal);
    harness.tap(eng::Vec2(160.f, 240.f));
    EXPECT_EQ(beneath->began, 1);
    harness.tap(centreOf(close));
    EXPECT_EQ(closes, 1);
}

TEST_F(ModalLayerTest, CloseStopsItsActionsAndSchedules) {
    modal->scheduleOnce([](float) {}, 5.f, "later");
    modal->retain();
    modal->menuCloseCallBack(nullptr);
    EXPECT_FALSE(modal->isScheduled("later"));
    EXPECT_EQ(modal->getParent(), nullptr);
    modal->release();
}

}  // namespace
