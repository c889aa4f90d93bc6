// Opacity and colour cascades, and which node kinds cascade by default.
#include "NodesFixture.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Node.h"

using eng::Color3B;
using eng::Node;

namespace nodes_test {
namespace {

using Cascade = NodesTest;

// Follows opacity and colour down small node trees and compares each node's own value with the
// displayed one. A displayed value is the node's own times the parent's displayed value over 255
// when the parent cascades, and simply its own when it does not. The tests switch cascading on and
// off, add and remove children, and then check what layers, sprite items, menus and labels do
// without being told. A node's own value must survive all of this, since it is what the node
// returns to.
TEST_F(Cascade, OpacityStaysLocalUntilTheParentCascades) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    child->setOpacity(128);

    parent->setOpacity(100);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);

    parent->setCascadeOpacityEnabled(true);
    // Integer division: 12800 / 255 is 50.
    EXPECT_EQ(child->getDisplayedOpacity(), 128 * 100 / 255);
    EXPECT_EQ(child->getOpacity(), 128);                // the real value is kept
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // the child itself does not cascade

    child->setCascadeOpacityEnabled(true);
    // The grandchild's own opacity is 255, so it shows exactly what its parent shows, 255 * 50 /
    // 255 = 50.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128 * 100 / 255);

    parent->setOpacity(0);  // a fade-out reaches the whole cascading chain
    EXPECT_EQ(child->getDisplayedOpacity(), 0);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 0);

    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    // The child still cascades, so the grandchild now follows the child's own 128 and not 255.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
}

TEST_F(Cascade, ChildrenPickUpTheCascadeWhenAddedAndDropItWhenRemoved) {
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    parent->setOpacity(51);
    parent->setColor(Color3B(255, 0, 128));

    Node* child = Node::create();
    child->setColor(Color3B(100, 200, 255));
    parent->addChild(child);
    EXPECT_EQ(child->getDisplayedOpacity(), 51);
    // Each channel is scaled by itself: 100 * 255 / 255 = 100, 200 * 0 / 255 = 0 and 255 * 128 /
    // 255 = 128.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(100, 0, 128));
    EXPECT_EQ(child->getColor(), Color3B(100, 200, 255));

    child->setOpacity(200);  // a child's own change still honours the parent
    EXPECT_EQ(child->getDisplayedOpacity(), 200 * 51 / 255);

    // Removal drops the parent's reference; this one keeps the child valid for the checks that
    // follow, and release() pairs with it.
    child->retain();
    child->removeFromParent();
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(100, 200, 255));
    child->release();
}

TEST_F(Cascade, ColourLayersTakeColourAndAlphaButDoNotCascade) {
    eng::LayerColor* dimmer = eng::LayerColor::create(eng::Color4B(0, 0, 0, 128));
    EXPECT_EQ(dimmer->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(dimmer->getOpacity(), 128);
    // No size was passed, so the layer takes 320 x 480; the box further down passes its own.
    EXPECT_EQ(dimmer->getContentSize(), eng::Size(320, 480));
    EXPECT_FALSE(dimmer->isCascadeOpacityEnabled());
    Node* child = Node::create();
    dimmer->addChild(child);
    dimmer->setOpacity(0);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);

    eng::LayerColor* box = eng::LayerColor::create(eng::Color4B(255, 255, 255, 0), 30, 40);
    EXPECT_EQ(box->getContentSize(), eng::Size(30, 40));
    box->changeWidth(50);
    box->changeHeight(60);
    EXPECT_EQ(box->getContentSize(), eng::Size(50, 60));
}

TEST_F(Cascade, SpriteMenuItemsTintAndFadeTheirImages) {
    Node* normal = Node::create();
    Node* pressed = Node::create();
    auto* item = eng::MenuItemSprite::create(normal, pressed);
    item->setColor(Color3B::GRAY);
    item->setOpacity(0);
    // The pressed image must carry the tint as well, although it is not the one on show until a
    // press.
    for (Node* image : {normal, pressed}) {
        EXPECT_EQ(image->getDisplayedColor(), Color3B::GRAY);
        EXPECT_EQ(image->getDisplayedOpacity(), 0);
    }
    EXPECT_EQ(item->getColor(), Color3B::GRAY);  // read back on the item itself
}

// Fading a menu out fades the pictures of its items; a label fades whatever sits on it.
TEST_F(Cascade, MenusAndLabelsCascadeByDefault) {
    Node* picture = Node::create();
    auto* item = eng::MenuItemSprite::create(picture, nullptr);
    auto* menu = eng::Menu::create(item);
    menu->setOpacity(0);
    EXPECT_EQ(item->getDisplayedOpacity(), 0);
    EXPECT_EQ(picture->getDisplayedOpacity(), 0);
    menu->setColor(Color3B::GRAY);
    EXPECT_EQ(picture->getDisplayedColor(), Color3B::GRAY);

    // An unreadable font still yields a label, which is all the cascade needs.
    eng::Label* label = eng::Label::createWithTTF("12", "missing.ttf", 20.f);
    ASSERT_NE(label, nullptr);
    Node* mark = Node::create();
    label->addChild(mark);
    label->setOpacity(51);
    EXPECT_EQ(mark->getDisplayedOpacity(), 51);
}

}  // namespace
}  // namespace nodes_test
