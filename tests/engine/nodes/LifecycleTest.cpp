// Enter / exit / clean-up order, and edits of the tree from inside those hooks.
#include <algorithm>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "NodesFixture.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

using eng::Node;

namespace nodes_test {
namespace {

// Records the order of enter, finish, exit, cleanup and destroy calls as nodes join and leave a
// tree. Probes write a line to this shared list from each hook, and from their destructor, before
// the base class does its work. Tests build a tree under a retained root, drive it through the
// root's hooks or through add and remove calls, and compare the lines taken since the last look.
// Several tests edit the tree from inside a hook, and many clear the autorelease pool first so
// that only the tree keeps a node alive.
std::vector<std::string> g_events;

class Probe : public eng::Scene {
public:
    // The new probe belongs to the autorelease pool, so after a clear it lives on only if a parent
    // or a retain() holds it.
    static Probe* create(const std::string& name) {
        auto* p = new Probe();
        p->init();
        p->setName(name);
        p->autorelease();
        return p;
    }
    ~Probe() override { g_events.push_back("destroy " + getName()); }

    void onEnter() override {
        g_events.push_back("enter " + getName());
        // The base hook walks the children, so logging before it puts a parent's line ahead of
        // theirs, and afterEnter runs once the existing children have entered.
        Scene::onEnter();
        if (afterEnter) afterEnter(this);
    }
    void onEnterTransitionDidFinish() override {
        g_events.push_back("finish " + getName());
        Scene::onEnterTransitionDidFinish();
    }
    void onExit() override {
        g_events.push_back("exit " + getName());
        Scene::onExit();
        // Runs after the children have left, and may remove nodes from the tree that is being
        // walked.
        if (afterExit) afterExit(this);
    }
    void cleanup() override {
        g_events.push_back("cleanup " + getName());
        Scene::cleanup();
    }

    std::function<void(Probe*)> afterEnter;
    std::function<void(Probe*)> afterExit;
};

class Lifecycle : public NodesTest {
protected:
    void SetUp() override {
        NodesTest::SetUp();
        g_events.clear();
        root = Probe::create("root");
        // Keeps the root alive when a test clears the pool; TearDown() gives this reference back.
        root->retain();
    }
    void TearDown() override {
        root->release();
        NodesTest::TearDown();
    }
    // Puts the root on stage and drops the lines this caused, so that a test sees only its own
    // events.
    void enterStage() {
        root->onEnter();
        root->onEnterTransitionDidFinish();
        g_events.clear();
    }
    // Reads and empties the list in one step, so each call returns just the events since the
    // previous one.
    std::vector<std::string> take() { return std::exchange(g_events, {}); }

    Probe* root = nullptr;
};

using Events = std::vector<std::string>;

TEST_F(Lifecycle, ParentsEnterAndExitBeforeTheirChildrenInChildOrder) {
    Probe* a = Probe::create("a");
    Probe* b = Probe::create("b");
    // Added first but with the higher order, so finding a ahead of b below shows that the walk
    // goes by order and not by time of adding.
    root->addChild(b, 2);
    root->addChild(a, 1);
    a->addChild(Probe::create("a1"));
    EXPECT_TRUE(take().empty());  // nothing runs off stage

    root->onEnter();
    root->onEnterTransitionDidFinish();
    // The extra parentheses are needed: the macro would otherwise split its arguments at the
    // commas inside the braces.
    EXPECT_EQ(take(), (Events{"enter root", "enter a", "enter a1", "enter b", "finish root", "finish a", "finish a1",
                              "finish b"}));
    EXPECT_TRUE(a->isRunning());

    root->onExit();
    EXPECT_EQ(take(), (Events{"exit root", "exit a", "exit a1", "exit b"}));
    EXPECT_FALSE(a->isRunning());
}

TEST_F(Lifecycle, AddingToARunningParentEntersTheSubtreeAtOnce) {
    enterStage();
    Probe* c = Probe::create("c");
    c->addChild(Probe::create("c1"));
    root->addChild(c);
    EXPECT_EQ(take(), (Events{"enter c", "enter c1", "finish c", "finish c1"}));
    EXPECT_TRUE(c->isRunning());
    EXPECT_TRUE(c->getChildren()[0]->isRunning());
}

TEST_F(Lifecycle, ChildrenBuiltInsideTheEnterHookEnterExactlyOnce) {
    Probe* builder = Probe::create("builder");
    builder->afterEnter = [](Probe* self) { self->addChild(Probe::create("built")); };
    root->addChild(builder);
    root->onEnter();
    // There are no finish lines because only onEnter() was sent to the root.
    EXPECT_EQ(take(), (Events{"enter root", "enter builder", "enter built"}));
}

TEST_F(Lifecycle, RemovalExitsThenCleansUpOnlyWhenAsked) {
    enterStage();
    Probe* kept = Probe::create("kept");
    kept->retain();
    root->addChild(kept);
    kept->addChild(Probe::create("inner"));
    take();

    // False leaves out the cleanup step, so the node and its subtree can go back into the tree.
    kept->removeFromParentAndCleanup(false);
    EXPECT_EQ(take(), (Events{"exit kept", "exit inner"}));
    root->addChild(kept);  // re-added to the running tree: enters again
    EXPECT_EQ(take(), (Events{"enter kept", "enter inner", "finish kept", "finish inner"}));

    kept->removeFromParent();
    EXPECT_EQ(take(), (Events{"exit kept", "exit inner", "cleanup kept", "cleanup inner"}));
    kept->release();
    // The pool still holds the references from create(), so release() alone destroys nothing; this
    // clear does.
    eng::AutoreleasePool::getInstance().clear();
    EXPECT_EQ(take(), (Events{"destroy kept", "destroy inner"}));
}

TEST_F(Lifecycle, NodeMayRemoveItselfFromItsOwnEnterHook) {
    Probe* quitter = Probe::create("quitter");
    quitter->afterEnter = [](Probe* self) { self->removeFromParent(); };
    root->addChild(quitter, 1);
    root->addChild(Probe::create("next"), 2);
    eng::AutoreleasePool::getInstance().clear();  // only the tree holds the quitter now

    root->onEnter();
    // Kept alive until the parent's walk is past it.
    EXPECT_EQ(take(), (Events{"enter root", "enter quitter", "exit quitter", "cleanup quitter", "enter next",
                              "destroy quitter"}));
    EXPECT_EQ(root->getChildrenCount(), 1u);
}

TEST_F(Lifecycle, NodeMayRemoveASiblingFromItsExitHook) {
    Probe* first = Probe::create("first");
    Probe* second = Probe::create("second");
    // The raw pointer is good for as long as the root holds the sibling, and the hook uses it only
    // once, to end that hold.
    first->afterExit = [second](Probe*) { second->removeFromParent(); };
    root->addChild(first, 1);
    root->addChild(second, 2);
    eng::AutoreleasePool::getInstance().clear();
    enterStage();

    root->onExit();
    // The sibling leaves before the parent's walk reaches it, so it exits once.
    EXPECT_EQ(take(), (Events{"exit root", "exit first", "exit second", "cleanup second", "destroy second"}));
    EXPECT_EQ(root->getChildrenCount(), 1u);
}

// An exit hook that removes its own node before the base hook runs.
class EagerQuitter : public Probe {
public:
    static EagerQuitter* create() {
        auto* q = new EagerQuitter();
        q->init();
        q->setName("eager");
        q->autorelease();
        return q;
    }
    void onExit() override {
        // The exit hook is itself reached through a removal, so this asks for a second one while
        // the first is under way. The check skips the request once the node has no parent.
        if (getParent()) removeFromParent();
        Probe::onExit();
    }
};

TEST_F(Lifecycle, RemovalFromInsideTheNodesOwnExitHookRunsOnce) {
    enterStage();
    root->addChild(EagerQuitter::create());
    // From here only the root holds the node, so the removal must also destroy it.
    eng::AutoreleasePool::getInstance().clear();
    take();
    root->removeChildByTag(Node::INVALID_TAG);  // no such tag: nothing
    root->getChildren()[0]->removeFromParent();
    EXPECT_EQ(take(), (Events{"exit eager", "cleanup eager", "destroy eager"}));
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST_F(Lifecycle, RemovingEveryChildFromInsideARemovalIsSafe) {
    enterStage();
    Probe* a = Probe::create("a");
    Probe* b = Probe::create("b");
    // Empties the root again while the outer removeAllChildren() is still busy with a.
    a->afterExit = [this](Probe*) { root->removeAllChildren(); };
    root->addChild(a, 1);
    root->addChild(b, 2);
    eng::AutoreleasePool::getInstance().clear();
    take();

    root->removeAllChildren();
    EXPECT_EQ(root->getChildrenCount(), 0u);
    Events events = take();
    // Counts are compared instead of a full sequence: what matters is that each node leaves and
    // dies once, whichever of the two nested calls gets to it.
    EXPECT_EQ(std::count(events.begin(), events.end(), "destroy a"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "destroy b"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "exit b"), 1);
}

}  // namespace
}  // namespace nodes_test
