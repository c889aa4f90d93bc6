// Bounding boxes, anchors, ignore-anchor, rotation and space conversion.
#include <functional>
#include <string>

#include "NodesFixture.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

using eng::Node;
using eng::Rect;
using eng::Size;
using eng::Vec2;

namespace nodes_test {
namespace {

// Checks how a node's content size becomes a box in its parent's space, and how points pass
// between node and world space. BoundingBox sets up each node from scratch, while TransformCache
// reads the box first and then changes one property, so a stale cached transform would be noticed.
// The remaining tests cover rotation, layers and nested nodes. Coordinates are compared within
// 1e-3, because rotation and fractional scales leave rounding errors.
void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3f);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3f);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3f);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3f);
}

void expectPoint(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

struct BoxCase {
    const char* name;
    Size content;
    Vec2 anchor;
    Vec2 position;
    float scaleX, scaleY;
    Rect expected;
};

class BoundingBox : public NodesTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoundingBox, MapsContentThroughAnchorPositionAndScale) {
    const BoxCase& c = GetParam();
    Node* node = Node::create();
    node->setContentSize(c.content);
    node->setAnchorPoint(c.anchor);
    node->setPosition(c.position);
    node->setScale(c.scaleX, c.scaleY);
    expectRect(node->getBoundingBox(), c.expected);
    node->setVisible(false);  // hidden nodes keep their box
    expectRect(node->getBoundingBox(), c.expected);
}

// The origin is position minus anchor x content x scale. MiddleRightScaleY gives x = 100 - 40 = 60
// and y = 100 - 0.5 x 20 x 0.7 = 93, with height 14. A zero scale leaves a flat box, not an empty
// one. NegativeScaleX spans -40..0 and is reported from its lower edge with a positive width of
// 40.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundingBox,
    ::testing::Values(BoxCase{"BottomLeft", {40, 20}, {0, 0}, {10, 5}, 1, 1, {10, 5, 40, 20}},
                      BoxCase{"Centre", {40, 20}, {0.5f, 0.5f}, {100, 100}, 1, 1, {80, 90, 40, 20}},
                      BoxCase{"TopRight", {40, 20}, {1, 1}, {100, 100}, 1, 1, {60, 80, 40, 20}},
                      BoxCase{"CentreHalfScale", {40, 20}, {0.5f, 0.5f}, {100, 100}, 0.5f, 0.5f, {90, 95, 20, 10}},
                      BoxCase{"MiddleRightScaleY", {40, 20}, {1, 0.5f}, {100, 100}, 1, 0.7f, {60, 93, 40, 14}},
                      BoxCase{"FlatY", {40, 20}, {0.5f, 0.5f}, {0, 0}, 1, 0, {-20, 0, 40, 0}},
                      BoxCase{"NegativeScaleX", {40, 20}, {0, 0}, {0, 0}, -1, 1, {-40, 0, 40, 20}}),
    [](const auto& row) { return std::string(row.param.name); });

// Every setter must invalidate the cached transform.
struct MutationCase {
    const char* name;
    std::function<void(Node*)> mutate;
    Rect expected;
};

class TransformCache : public NodesTest, public ::testing::WithParamInterface<MutationCase> {};

TEST_P(TransformCache, SetterAfterAReadChangesTheBox) {
    Node* node = Node::create();
    node->setContentSize({40, 20});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(100, 100);
    // This read matters beyond its own check: it makes the node compute its transform, so a setter
    // that failed to invalidate it would return this old box below.
    expectRect(node->getBoundingBox(), {80, 90, 40, 20});
    GetParam().mutate(node);
    expectRect(node->getBoundingBox(), GetParam().expected);
}

// Scaling and resizing keep the anchor at (100, 100): ScaleX 0.5 gives width 20 and x = 100 - 10 =
// 90. Rotation by 90 swaps the sides to 20 x 40 about the same point. Anchor {0, 0} and
// IgnoreAnchor both put the bottom left corner on the position.
INSTANTIATE_TEST_SUITE_P(
    Setters, TransformCache,
    ::testing::Values(MutationCase{"PositionX", [](Node* n) { n->setPositionX(0); }, {-20, 90, 40, 20}},
                      MutationCase{"PositionY", [](Node* n) { n->setPositionY(0); }, {80, -10, 40, 20}},
                      MutationCase{"Anchor", [](Node* n) { n->setAnchorPoint({0, 0}); }, {100, 100, 40, 20}},
                      MutationCase{"ContentSize", [](Node* n) { n->setContentSize({20, 20}); }, {90, 90, 20, 20}},
                      MutationCase{"Scale", [](Node* n) { n->setScale(2); }, {60, 80, 80, 40}},
                      MutationCase{"ScaleX", [](Node* n) { n->setScaleX(0.5f); }, {90, 90, 20, 20}},
                      MutationCase{"ScaleY", [](Node* n) { n->setScaleY(0.5f); }, {80, 95, 40, 10}},
                      MutationCase{"Rotation", [](Node* n) { n->setRotation(90); }, {90, 80, 20, 40}},
                      MutationCase{"IgnoreAnchor", [](Node* n) { n->setIgnoreAnchorPointForPosition(true); },
                                   {100, 100, 40, 20}}),
    [](const auto& row) { return std::string(row.param.name); });

using Transform = NodesTest;

TEST_F(Transform, RotationIsClockwiseAboutTheAnchor) {
    Node* node = Node::create();
    node->setContentSize({10, 10});
    node->setAnchorPoint({0, 0});
    node->setRotation(90);
    // The node's up direction turns to the right on screen.
    expectPoint(node->convertToWorldSpace({0, 10}), {10, 0});
    // With y pointing up, the node's right side turns down; a counter-clockwise turn would give
    // (0, 10).
    expectPoint(node->convertToWorldSpace({10, 0}), {0, -10});
}

TEST_F(Transform, LayersAndScenesArePlacedFromTheirBottomLeftAndScaleAboutTheirCentre) {
    eng::Layer* layer = eng::Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(320, 480));
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    layer->setPosition(10, 20);
    expectRect(layer->getBoundingBox(), {10, 20, 320, 480});
    layer->setPosition(0, 0);
    // The position ignores the anchor but scaling still uses it. The centre (160, 240) stays put
    // while the size halves to 160 x 240, so the corner moves to 160 - 80 = 80 and 240 - 120 =
    // 120.
    layer->setScale(0.5f);
    expectRect(layer->getBoundingBox(), {80, 120, 160, 240});

    eng::Scene* scene = eng::Scene::create();
    EXPECT_EQ(scene->getContentSize(), Size(320, 480));
    expectRect(scene->getBoundingBox(), {0, 0, 320, 480});
}

TEST_F(Transform, ChildBoxesAreInTheParentsSpaceAndWorldConversionComposesScales) {
    Node* root = Node::create();
    Node* map = Node::create();
    Node* button = Node::create();
    root->addChild(map);
    map->addChild(button);
    // The map has no content size, so its anchor shifts nothing and its position is where its own
    // origin lands.
    map->setPosition(50, -100);  // scrolled
    map->setScale(2);
    button->setContentSize({20, 10});
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(10, 60);
    button->setScale(0.5f);

    // The box stays in the map's own space, whatever the map's scale.
    expectRect(button->getBoundingBox(), {5, 57.5f, 10, 5});
    // A child's position is in the map's space: 50 + 2 x 10 = 70 and -100 + 2 x 60 = 20.
    expectPoint(map->convertToWorldSpace(button->getPosition()), {70, 20});
    // The button's corner is (5, 57.5) in the map, hence 50 + 10 = 60 and -100 + 115 = 15 in the
    // world.
    expectPoint(button->convertToWorldSpace({0, 0}), {60, 15});
    expectPoint(button->convertToNodeSpace({60, 15}), {0, 0});
    // The scales 2 and 0.5 cancel out, so 20 x 10 in the world is also 20 x 10 in the button: its
    // top right corner.
    expectPoint(button->convertToNodeSpace({80, 25}), {20, 10});

    eng::Touch touch;
    // This point is the button's centre, so it reads as half the content size in the button and as
    // the button's position in the map.
    touch.setTouchInfo(1, {70, 20});
    expectPoint(button->convertTouchToNodeSpace(&touch), {10, 5});
    expectPoint(map->convertTouchToNodeSpace(&touch), {10, 60});

    // Moving an ancestor moves the world position without touching the child.
    map->setPositionY(0);
    // The map rose by 100, so y goes from 15 to 115. A world transform cached in the button alone
    // would still give 15.
    expectPoint(button->convertToWorldSpace({0, 0}), {60, 115});
}

}  // namespace
}  // namespace nodes_test
