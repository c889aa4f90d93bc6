// Child order, tag look-up, guards against bad hierarchy edits, class names.
#include <string>
#include <vector>

#include "NodesFixture.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrame.h"

using eng::Node;

namespace nodes_test {

// Lives outside the eng namespace so that the class-name test can show which prefix getClassName()
// keeps. Its create() hands the object to the autorelease pool, so a caller that needs it after
// the pool is cleared must retain it.
class ProbeScene : public eng::Scene {
public:
    static ProbeScene* create() {
        auto* s = new ProbeScene();
        s->init();
        s->autorelease();
        return s;
    }
};

namespace {

// Copies the order getChildren() reports without sorting here, so expectations on the result test
// the order that the parent itself keeps.
std::vector<std::string> childNames(const Node* parent) {
    std::vector<std::string> names;
    for (const Node* c : parent->getChildren()) names.push_back(c->getName());
    return names;
}

// The result is not retained: it lives on its pool reference until a parent takes it or TearDown
// clears the pool.
Node* named(const std::string& name, int tag = Node::INVALID_TAG) {
    Node* n = Node::create();
    n->setName(name);
    n->setTag(tag);
    return n;
}

using NodeTree = NodesTest;

TEST_F(NodeTree, ChildrenSortByZThenArrivalAndStayStableOnReorder) {
    Node* parent = Node::create();
    parent->addChild(named("a"), 2);
    parent->addChild(named("b"), -1);
    parent->addChild(named("c"), 2);
    parent->addChild(named("d"), 0);
    parent->addChild(named("e"), -1);
    // Ascending z gives the groups -1, 0 and 2. Inside a group arrival decides, so b comes before
    // e and a before c.
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "e", "d", "a", "c"}));

    // A re-ordered child joins the end of its new z group.
    parent->getChildByName("b")->setLocalZOrder(2);
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"e", "d", "a", "c", "b"}));
    // The z value is already 2, yet the call still counts as a new arrival: a moves from the
    // middle of the list to behind c and b.
    parent->reorderChild(parent->getChildByName("a"), 2);
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
}

TEST_F(NodeTree, TagLookUpReturnsFirstChildInDrawOrderAmongDuplicates) {
    Node* parent = Node::create();
    // Added first but with the highest z, so a look-up by arrival would return this node, while
    // one by draw order must pass it over for the nodes at z 4.
    parent->addChild(named("late-high-z"), 5, 4);
    parent->addChild(named("player"), 4, 4);
    parent->addChild(named("shadow"), 4, 4);
    parent->addChild(named("other"), 0, 7);
    ASSERT_NE(parent->getChildByTag(4), nullptr);
    EXPECT_EQ(parent->getChildByTag(4)->getName(), "player");
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
    EXPECT_EQ(parent->getChildByTag(Node::INVALID_TAG), nullptr);
    EXPECT_EQ(parent->getChildByTag<eng::Sprite*>(4), nullptr);  // typed look-up checks the class

    parent->removeChildByTag(4);
    // Removal by tag takes just the first match. With player gone, shadow is next in draw order,
    // and late-high-z still carries tag 4 behind it; those two and other make the three counted
    // below.
    EXPECT_EQ(parent->getChildByTag(4)->getName(), "shadow");
    parent->removeChildByTag(99);  // missing tag: nothing happens, nothing logged
    EXPECT_EQ(parent->getChildrenCount(), 3u);
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(NodeTree, BadEditsLogAndLeaveTheTreeAlone) {
    Node* first = Node::create();
    Node* second = Node::create();
    Node* child = Node::create();
    first->addChild(child);

    // The child still belongs to first, so the add is refused instead of moving it across. A node
    // has to leave its old parent before it can join another.
    second->addChild(child);
    EXPECT_EQ(child->getParent(), first);
    EXPECT_EQ(second->getChildrenCount(), 0u);

    second->addChild(nullptr);
    child->addChild(first);  // would be a cycle
    EXPECT_EQ(first->getParent(), nullptr);
    child->addChild(child);
    second->removeChild(child);  // not its child
    EXPECT_EQ(child->getParent(), first);
    second->removeChild(nullptr);
    second->removeFromParent();  // no parent
    // The seven are: adding a child that has a parent, adding null, adding an ancestor, adding a
    // node to itself, removing another parent's child, removing null, and leaving a parent that
    // does not exist.
    EXPECT_EQ(logs.lines().size(), 7u);  // one line per bad edit
}

TEST_F(NodeTree, RemovedChildIsReleasedAndHasNoParent) {
    Node* parent = Node::create();
    Node* child = Node::create();
    child->retain();
    parent->addChild(child);
    EXPECT_EQ(child->getReferenceCount(), 3u);  // create, our retain, parent
    child->removeFromParent();
    EXPECT_EQ(child->getParent(), nullptr);
    // Removal gives back just the parent's reference, 3 to 2. The pool's reference stays until
    // TearDown.
    EXPECT_EQ(child->getReferenceCount(), 2u);
    child->release();
}

TEST_F(NodeTree, ParentDestructionClearsChildrensParent) {
    Node* parent = Node::create();
    Node* child = Node::create();
    // Clearing the pool drops the child's own pool reference, and the dying parent drops another.
    // Without this retain the child would be destroyed too, and the checks after it would read
    // freed memory.
    child->retain();
    parent->addChild(child);
    eng::AutoreleasePool::getInstance().clear();  // parent goes away
    EXPECT_EQ(child->getParent(), nullptr);
    child->removeFromParent();  // logs, does not touch the dead parent
    EXPECT_TRUE(logs.contains("no parent"));
    child->release();
}

TEST_F(NodeTree, ClassNamesDropTheEngineNamespace) {
    EXPECT_EQ(Node::create()->getClassName(), "Node");
    EXPECT_EQ(eng::Sprite::create()->getClassName(), "Sprite");
    EXPECT_EQ(eng::Layer::create()->getClassName(), "Layer");
    ProbeScene* scene = ProbeScene::create();
    EXPECT_EQ(scene->getClassName(), "nodes_test::ProbeScene");

    Node* leaf = Node::create();
    Node* middle = Node::create();
    middle->addChild(leaf);
    // No scene stands above middle yet, so the answer is null. Once the scene takes middle, leaf
    // finds it two levels up without being added again itself.
    EXPECT_EQ(leaf->getScene(), nullptr);
    scene->addChild(middle);
    EXPECT_EQ(leaf->getScene(), scene);
}

TEST_F(NodeTree, VisitNumbersNegativeZChildrenBeforeTheirParent) {
    Node* root = named("root");
    Node* back = named("back");
    Node* front = named("front");
    Node* frontChild = named("frontChild");
    Node* hidden = named("hidden");
    root->addChild(front, 1);
    root->addChild(back, -1);
    root->addChild(hidden, 0);
    front->addChild(frontChild, -5);
    hidden->setVisible(false);
    std::uint64_t counter = 0;
    // The numbering runs back, root, hidden, frontChild, front: a node comes after its negative-z
    // children and before its others. A hidden node is numbered too, which is why the counter
    // reaches 5.
    root->visit(counter);
    EXPECT_EQ(counter, 5u);
    EXPECT_LT(back->getDrawOrder(), root->getDrawOrder());
    EXPECT_LT(root->getDrawOrder(), hidden->getDrawOrder());
    EXPECT_LT(hidden->getDrawOrder(), frontChild->getDrawOrder());
    EXPECT_LT(frontChild->getDrawOrder(), front->getDrawOrder());
    EXPECT_FALSE(hidden->isVisibleInTree());
    root->setVisible(false);
    // The node's own flag was never cleared; hiding root, two levels up, is enough.
    EXPECT_FALSE(frontChild->isVisibleInTree());
}

}  // namespace
}  // namespace nodes_test

namespace {

// Game sprites override init() and build themselves from a frame inside it.
class FramedSprite : public eng::Sprite {
public:
    bool init() override {
        ++inits;
        auto* frame = eng::SpriteFrame::create("probe.png", nullptr, eng::Rect(0, 0, 40, 20), false, eng::Vec2::ZERO,
                                               eng::Size(40, 20));
        // This must not lead back into the virtual init(): the override would call itself again
        // without end, and inits would pass 1.
        return initWithSpriteFrame(frame);
    }
    int inits = 0;
};

}  // namespace

TEST(SpriteSubclass, InitBuildingFromAFrameRunsOnce) {
    auto* sprite = new FramedSprite();
    ASSERT_TRUE(sprite->init());
    EXPECT_EQ(sprite->inits, 1);
    EXPECT_EQ(sprite->getSpriteFrame()->getName(), "probe.png");
    sprite->release();
    // This test does without the NodesTest fixture, whose TearDown would otherwise clear the pool.
    eng::AutoreleasePool::getInstance().clear();
}
