// Menu layout and the rules by which a menu claims and tracks a touch.
#include <string>
#include <vector>

#include "NodesFixture.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

using eng::Menu;
using eng::MenuItem;
using eng::Node;
using eng::Vec2;

namespace nodes_test {
namespace {

// Tests how a menu places its items and how it decides which touches belong to it. The touch tests
// call the menu's handlers directly through began, moved and ended, which first move one shared
// touch to a new point. RecordingItem appends its calls to an event list owned by the fixture, so
// a test can compare the complete order in one assertion. Plain nodes of a given size take the
// place of artwork, since layout and hit testing depend on size alone here.
Node* image(float w, float h) {
    Node* n = Node::create();
    n->setContentSize({w, h});
    return n;
}

// Records the menu's calls, in order, across items.
class RecordingItem : public eng::MenuItemSprite {
public:
    // The event list is borrowed and must outlive the item. The callback writes its own entry,
    // apart from the activate override, so a tap shows both "activate left" and "callback left".
    // The item is autoreleased, so a parent has to hold it before the pool is next cleared.
    static RecordingItem* create(const std::string& name, std::vector<std::string>* events, float w = 40,
                                 float h = 20) {
        auto* item = new RecordingItem();
        item->initWithNormalSprite(image(w, h), image(w, h), nullptr, [events, name](eng::Ref*) {
            events->push_back("callback " + name);
        });
        item->setName(name);
        // Has to be set before a touch can reach the item, because the overrides dereference it
        // unchecked.
        item->_events = events;
        item->autorelease();
        return item;
    }
    void selected() override {
        _events->push_back("selected " + getName());
        MenuItemSprite::selected();
    }
    void unselected() override {
        _events->push_back("unselected " + getName());
        MenuItemSprite::unselected();
    }
    // The entry is written before the base call because the base runs the callback; the other way
    // round, "callback" would come ahead of "activate".
    void activate() override {
        _events->push_back("activate " + getName());
        MenuItemSprite::activate();
    }

private:
    std::vector<std::string>* _events = nullptr;
};

using MenuLayout = NodesTest;

// The default position is half the 320 x 480 window, so items are laid out around the window's
// centre.
TEST_F(MenuLayout, DefaultsCoverTheWindowFromItsCentre) {
    Menu* menu = Menu::create();
    EXPECT_EQ(menu->getPosition(), Vec2(160, 240));
    EXPECT_EQ(menu->getContentSize(), eng::Size(320, 480));
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(MenuLayout, ItemListsMayEndInANullTerminator) {
    auto* a = MenuItem::create();
    auto* b = MenuItem::create();
    Menu* menu = Menu::create(a, b, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getChildrenCount(), 2u);
    auto* toggle = eng::MenuItemToggle::createWithCallback(nullptr, MenuItem::create(), MenuItem::create(), nullptr);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->getSubItems().size(), 2u);
    EXPECT_TRUE(logs.lines().empty());  // a terminator is not a mistake
    // Positions count from zero, so a null between two items is reported as position 1. This call
    // comes after the check for an empty log, which its message would otherwise spoil.
    Menu::create(MenuItem::create(), nullptr, MenuItem::create());
    EXPECT_TRUE(logs.contains("null item at position 1"));
}

struct RowCase {
    const char* name;
    bool horizontal;
    float padding;
    // One item is built per scale, and expected is read with the same index, so both lists need
    // the same length.
    std::vector<float> scales;
    std::vector<float> expected;  // x (row) or y (column) of each item
};

class MenuAlignment : public NodesTest, public ::testing::WithParamInterface<RowCase> {};

// Items are 40 x 20 before scaling. The test checks the centres along the layout axis, a zero on
// the other axis, and then that the outer edges mirror each other, which catches a layout that is
// spaced correctly but shifted as a whole.
TEST_P(MenuAlignment, CentresScaledItemsOnTheMenuOrigin) {
    const RowCase& c = GetParam();
    std::vector<MenuItem*> items;
    for (float s : c.scales) {
        auto* item = eng::MenuItemSprite::create(image(40, 20), nullptr);
        item->setScale(s);
        items.push_back(item);
    }
    Menu* menu = Menu::createWithArray(items);
    if (c.horizontal)
        menu->alignItemsHorizontallyWithPadding(c.padding);
    else
        menu->alignItemsVerticallyWithPadding(c.padding);
    for (std::size_t i = 0; i < items.size(); ++i) {
        Vec2 p = items[i]->getPosition();
        EXPECT_FLOAT_EQ(c.horizontal ? p.x : p.y, c.expected[i]) << "item " << i;
        EXPECT_FLOAT_EQ(c.horizontal ? p.y : p.x, 0.f) << "item " << i;
    }
    // The outer edges are symmetric about the origin.
    Node* first = items.front();
    Node* last = items.back();
    // A row runs left to right and a column top to bottom, so the first item supplies the left
    // edge in a row and the top edge in a column.
    if (c.horizontal)
        EXPECT_FLOAT_EQ(first->getBoundingBox().getMinX(), -last->getBoundingBox().getMaxX());
    else
        EXPECT_FLOAT_EQ(first->getBoundingBox().getMaxY(), -last->getBoundingBox().getMinY());
}

// Scaled sizes and gaps are summed and the total is centred on 0. MixedScalesNoPadding has widths
// 40 and 20, so it runs from -30 to 30 with centres at -10 and 20. ColumnPadding10 has heights 20,
// 10 and 20 plus two gaps of 10, 70 in all, so it starts at 35 and the centres fall at 25, 0 and
// -25.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MenuAlignment,
    ::testing::Values(RowCase{"TwoItemsPadding15", true, 15, {1, 1}, {-27.5f, 27.5f}},
                      // Three items scaled 0.75: width 30 each, gaps 25.
                      RowCase{"ThreeScaledPadding25", true, 25, {0.75f, 0.75f, 0.75f}, {-55, 0, 55}},
                      RowCase{"MixedScalesNoPadding", true, 0, {1, 0.5f}, {-10, 20}},
                      RowCase{"ColumnPadding10", false, 10, {1, 0.5f, 1}, {25, 0, -25}},
                      RowCase{"SingleItem", true, 20, {2}, {0}}),
    [](const auto& row) { return std::string(row.param.name); });

// A menu at the origin of a scene holding two items side by side.
class MenuTouch : public NodesTest {
protected:
    // The base goes first because the scene and menu take their size from its window. The Director
    // does not run this scene, so the fixture retains and enters it by hand, and TearDown exits
    // and releases it before the base clears the pool.
    void SetUp() override {
        NodesTest::SetUp();
        scene = eng::Scene::create();
        scene->retain();
        left = RecordingItem::create("left", &events);
        right = RecordingItem::create("right", &events);
        menu = Menu::create(left, right);
        // With the menu at the origin, item positions equal window coordinates, so touch points
        // can be read straight against the boxes noted below.
        menu->setPosition(0, 0);
        left->setPosition(100, 100);   // box 80..120 x 90..110
        right->setPosition(200, 100);  // box 180..220 x 90..110
        scene->addChild(menu);
        scene->onEnter();
    }
    void TearDown() override {
        scene->onExit();
        scene->release();
        NodesTest::TearDown();
    }
    // Keeps the touch's ID and changes its point alone, so the three helpers act as one finger
    // across a press.
    bool began(Vec2 at) {
        touch.setTouchInfo(touch.getID(), at);
        return menu->onTouchBegan(&touch, nullptr);
    }
    void moved(Vec2 at) {
        touch.setTouchInfo(touch.getID(), at);
        menu->onTouchMoved(&touch, nullptr);
    }
    void ended(Vec2 at) {
        touch.setTouchInfo(touch.getID(), at);
        menu->onTouchEnded(&touch, nullptr);
    }

    // The items hold this vector's address. TearDown drops the scene and clears the pool before
    // the vector is destroyed.
    std::vector<std::string> events;
    eng::Scene* scene = nullptr;
    // This pointer and the two items below are borrowed from the scene's tree, so they must not be
    // used once a test has removed the node and cleared the pool.
    Menu* menu = nullptr;
    RecordingItem* left = nullptr;
    RecordingItem* right = nullptr;
    eng::Touch touch;
};

using Events = std::vector<std::string>;

TEST_F(MenuTouch, ListensOneByOneAndSwallows) {
    ASSERT_NE(menu->getTouchListener(), nullptr);
    EXPECT_EQ(menu->getTouchListener()->getType(), eng::EventListener::Type::TOUCH_ONE_BY_ONE);
    EXPECT_TRUE(menu->isSwallowsTouches());
}

TEST_F(MenuTouch, TapOnAnItemSelectsThenUnselectsThenActivates) {
    EXPECT_TRUE(began({120, 110}));  // the corner counts as inside
    ended({119, 109});
    EXPECT_EQ(events, (Events{"selected left", "unselected left", "activate left", "callback left"}));
    // The finished press leaves no selection behind for the next one.
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
}

// At x = 150 the touch lies between the boxes, which end at 120 and start at 180, so left is
// unselected and nothing takes its place. The press stays claimed all the same and selects right
// on reaching 200.
TEST_F(MenuTouch, SlidingBetweenItemsMovesTheSelection) {
    ASSERT_TRUE(began({100, 100}));
    moved({150, 100});  // between the items
    moved({200, 100});
    ended({200, 100});
    EXPECT_EQ(events, (Events{"selected left", "unselected left", "selected right", "unselected right",
                              "activate right", "callback right"}));
}

// No move precedes the release, so the end handler has to test the final point itself instead of
// trusting the item selected last.
TEST_F(MenuTouch, ReleaseOffTheItemDoesNotActivate) {
    ASSERT_TRUE(began({100, 100}));
    ended({150, 100});
    EXPECT_EQ(events, (Events{"selected left", "unselected left"}));
}

struct ClaimCase {
    const char* name;
    // Receives the menu and its left item. A plain function pointer is enough because the lambdas
    // in the table capture nothing.
    void (*setup)(Menu*, MenuItem*);
};

class MenuClaim : public MenuTouch, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(MenuClaim, TouchFallsThrough) {
    // Shows that the point hits left before the rule is applied, so the refusal afterwards can
    // come from the rule alone.
    EXPECT_EQ(menu->getItemForLocation({85, 95}), left);
    GetParam().setup(menu, left);
    EXPECT_FALSE(began({85, 95}));
    EXPECT_TRUE(events.empty());
}

// The touch point (85, 95) sits near the corner of left's box on purpose: ItemScaledAway shrinks
// the box to 98..102 x 99..101, which the item's centre would still hit. MenuScrolledAway lifts
// the box to y 390..410.
INSTANTIATE_TEST_SUITE_P(
    Rules, MenuClaim,
    ::testing::Values(ClaimCase{"DisabledMenu", [](Menu* m, MenuItem*) { m->setEnabled(false); }},
                      ClaimCase{"HiddenMenu", [](Menu* m, MenuItem*) { m->setVisible(false); }},
                      ClaimCase{"HiddenAncestor", [](Menu* m, MenuItem*) { m->getParent()->setVisible(false); }},
                      ClaimCase{"DisabledItem", [](Menu*, MenuItem* i) { i->setEnabled(false); }},
                      ClaimCase{"HiddenItem", [](Menu*, MenuItem* i) { i->setVisible(false); }},
                      ClaimCase{"ItemScaledAway", [](Menu*, MenuItem* i) { i->setScale(0.1f); }},
                      ClaimCase{"MenuScrolledAway", [](Menu* m, MenuItem*) { m->setPosition(0, 300); }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MenuTouch, HitTestFollowsTheMenusPositionAndScale) {
    menu->setPosition(0, -50);  // left item now spans y 40..60
    EXPECT_TRUE(began({100, 50}));
    // Ends the first press, so the next one starts on a menu that is not tracking a touch.
    ended({100, 50});
    events.clear();
    left->setScale(2);  // 60..140 x 30..70
    EXPECT_TRUE(began({135, 65}));
}

// Opacity and visibility differ for hit testing: a hidden item lets the touch fall through, a
// fully transparent one still claims it.
TEST_F(MenuTouch, OpacityZeroItemsStillTakeTouches) {
    left->setOpacity(0);
    EXPECT_TRUE(began({100, 100}));
}

TEST_F(MenuTouch, OnlyOneTouchIsTrackedAtATime) {
    ASSERT_TRUE(began({100, 100}));
    eng::Touch second;
    // The second touch lands on the free right item and is refused all the same. Its own ID sets
    // it apart from the fixture's touch, so its release must not end the press on left.
    second.setTouchInfo(7, {200, 100});
    EXPECT_FALSE(menu->onTouchBegan(&second, nullptr));
    menu->onTouchEnded(&second, nullptr);  // not ours: ignored
    ended({100, 100});
    EXPECT_EQ(events, (Events{"selected left", "unselected left", "activate left", "callback left"}));
}

// Whether the item is enabled is tested again at release, not just at the press. The unselect
// still happens, so the item does not stay in its pressed state.
TEST_F(MenuTouch, ItemDisabledDuringThePressIsNotActivated) {
    ASSERT_TRUE(began({100, 100}));
    left->setEnabled(false);
    ended({100, 100});
    EXPECT_EQ(events, (Events{"selected left", "unselected left"}));
}

TEST_F(MenuTouch, ItemRemovedDuringThePressIsUnselectedAndNeverActivated) {
    ASSERT_TRUE(began({100, 100}));
    left->removeFromParent();
    // Drops the item's creation reference, which would otherwise keep it alive and hide a stale
    // pointer in the menu. The menu itself survives because the retained scene holds it. After
    // this line the test must not use left.
    eng::AutoreleasePool::getInstance().clear();  // the menu's press keeps nothing alive now
    ended({100, 100});
    EXPECT_EQ(events, (Events{"selected left", "unselected left"}));
    EXPECT_TRUE(began({200, 100}));  // the menu is ready for the next press
}

TEST_F(MenuTouch, CallbackMayRemoveTheWholeMenu) {
    menu->retain();
    // The pool's creation reference would keep the menu alive through the callback and make the
    // test pass for the wrong reason, so it is dropped first.
    eng::AutoreleasePool::getInstance().clear();
    menu->release();  // only the scene holds the menu now
    left->setCallback([this](eng::Ref* sender) {
        events.push_back(std::string("sender ") + static_cast<Node*>(sender)->getName());
        // Removes the last holder of the menu while its own onTouchEnded is still on the stack, so
        // that handler must cope with the removal. The menu and left pointers are not used after
        // the tap.
        menu->removeFromParent();
    });
    ASSERT_TRUE(began({100, 100}));
    ended({100, 100});
    EXPECT_EQ(events, (Events{"selected left", "unselected left", "activate left", "sender left"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// The touch is still over left when it is cancelled, so being inside the box is not enough to
// activate an item.
TEST_F(MenuTouch, CancelUnselectsWithoutActivating) {
    ASSERT_TRUE(began({100, 100}));
    menu->onTouchCancelled(&touch, nullptr);
    EXPECT_EQ(events, (Events{"selected left", "unselected left"}));
}

TEST_F(MenuTouch, SpriteItemShowsTheImageForItsState) {
    Node* disabled = image(40, 20);
    // RecordingItem is created without a disabled image, so one is added here for the third state.
    left->setDisabledImage(disabled);
    Node* normal = left->getNormalImage();
    Node* pressed = left->getSelectedImage();
    EXPECT_EQ(left->getContentSize(), eng::Size(40, 20));
    // Flags in the order normal, pressed, disabled; each expectation below has exactly one of them
    // true.
    auto shown = [&] {
        return std::vector<bool>{normal->isVisible(), pressed->isVisible(), disabled->isVisible()};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    ASSERT_TRUE(began({100, 100}));
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    ended({100, 100});
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    left->setEnabled(false);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
}

// Runs without the fixture, as no window is needed, so it silences the log and clears the pool
// itself. From index 1 the first activation wraps to 0 and the second gives 1. The handler records
// the new index each time, which proves that the switch comes first.
TEST(MenuToggle, TapSwitchesStateBeforeTheHandlerRuns) {
    eng::setLogToStderr(false);
    std::vector<unsigned> seen;
    auto* on = MenuItem::create();
    auto* off = MenuItem::create();
    auto* toggle = eng::MenuItemToggle::createWithCallback(
        [&seen](eng::Ref* sender) {
            auto* t = dynamic_cast<eng::MenuItemToggle*>(sender);
            // 99 is no valid index for two items, so a sender of the wrong type shows up in the
            // comparison.
            seen.push_back(t ? t->getSelectedIndex() : 99u);
        },
        on, off);
    toggle->setSelectedIndex(1);
    toggle->activate();
    toggle->activate();
    EXPECT_EQ(seen, (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(toggle->getSelectedItem(), off);
    eng::AutoreleasePool::getInstance().clear();
}

}  // namespace
}  // namespace nodes_test
