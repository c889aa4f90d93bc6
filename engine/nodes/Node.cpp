/*
 * Implements the scene tree: ownership and order of children, cached transforms, inherited colour
 * and opacity, and the enter, exit and clean-up hooks. Children stay sorted by z order and then by
 * arrival, and both drawing and draw-order numbering rely on that. Entering the stage resumes a
 * node's actions, timers and listeners, leaving it pauses them, and clean-up removes them for
 * good. Hooks may change the tree while it is being walked, so the life-cycle walks go over a
 * snapshot that holds references, and parent links are checked again where a hook may have changed
 * them.
 */
#include "engine/nodes/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <typeinfo>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/ScratchVector.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/Scene.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Renderer.h"
#include "engine/scheduler/Scheduler.h"

namespace eng {

namespace {

// Shared by every node so that re-sorting keeps arrival order across parents and re-orders.
std::uint64_t g_nextOrderOfArrival = 1;

}  // namespace

// The three services are fetched once here; later methods use the stored pointers and test them
// for null before use.
Node::Node() {
    Director* director = Director::getInstance();
    _scheduler = director->getScheduler();
    _actionManager = director->getActionManager();
    _eventDispatcher = director->getEventDispatcher();
}

Node* Node::create() {
    auto* node = new (std::nothrow) Node();
    return finishCreate(node, node && node->init());
}

bool Node::init() { return true; }

Node::~Node() {
    // The list is emptied before the releases begin, so code run by a child's destructor finds no
    // half-destroyed list here.
    auto children = std::move(_children);
    _children.clear();
    for (Node* child : children) {
        // A child held elsewhere outlives this node, so its link must be cut before the release or
        // it would point at freed memory. No exit hook is called on this path.
        child->_parent = nullptr;
        child->release();
    }
    if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
    if (_scheduler) _scheduler->unscheduleAllForTarget(this);
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
}

// --- hierarchy -------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChildHelper(child, child ? child->_localZOrder : 0, INVALID_TAG, false); }

void Node::addChild(Node* child, int localZOrder) { addChildHelper(child, localZOrder, INVALID_TAG, false); }

// Of the three overloads this one alone changes the tag; the other two leave the child's existing
// tag as it was.
void Node::addChild(Node* child, int localZOrder, int tag) { addChildHelper(child, localZOrder, tag, true); }

// The refusals come before any change, so a rejected call leaves parent and child as they were.
// The order after that matters: link the child, give it inherited colour and opacity, then let it
// enter.
void Node::addChildHelper(Node* child, int localZOrder, int tag, bool setTag) {
    if (!child) {
        log("Node::addChild: null child ignored (parent %s)", getClassName().c_str());
        return;
    }
    if (child->_parent) {
        log("Node::addChild: %s already has a parent; not added again", child->getClassName().c_str());
        return;
    }
    // The walk starts at this node, so adding a node to itself is refused as well as adding an
    // ancestor. A cycle would make the loops that climb parent links run forever.
    for (const Node* n = this; n; n = n->_parent) {
        if (n == child) {
            log("Node::addChild: adding %s would make a cycle; ignored", child->getClassName().c_str());
            return;
        }
    }
    if (setTag) child->setTag(tag);
    insertChild(child, localZOrder);

    if (_cascadeOpacityEnabled) child->updateDisplayedOpacity(_displayedOpacity);
    if (_cascadeColorEnabled) child->updateDisplayedColor(_displayedColor);

    // Under a parent that is off stage the child waits for the parent's onEnter. The extra
    // reference is needed because onEnter may remove the child again, and the second hook is sent
    // only if it is still here and running.
    if (_running) {
        RefPtr<Node> keep(child);
        child->onEnter();
        if (_transitionFinished && child->_parent == this && child->_running) child->onEnterTransitionDidFinish();
    }
}

// Takes the parent's reference to the child and puts it straight into its sorted place. Its
// arrival number is the newest, so it lands behind its equals in the list: with z values 0, 0, 5,
// a new child at 0 goes to index 2 and is drawn over the other two zeros.
void Node::insertChild(Node* child, int z) {
    child->retain();
    child->_parent = this;
    child->_localZOrder = z;
    child->_orderOfArrival = g_nextOrderOfArrival++;
    auto pos = std::upper_bound(_children.begin(), _children.end(), child, [](const Node* a, const Node* b) {
        if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
        return a->_orderOfArrival < b->_orderOfArrival;
    });
    _children.insert(pos, child);
}

// Must compare by the same keys as insertChild, whose binary search is valid only on a list in
// this order.
void Node::sortChildren() {
    std::stable_sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
        return a->_orderOfArrival < b->_orderOfArrival;
    });
}

// Looks at direct children only. If several share the tag, the first in draw order is returned.
Node* Node::getChildByTag(int tag) const {
    if (tag == INVALID_TAG) return nullptr;
    for (Node* child : _children)
        if (child->_tag == tag) return child;
    return nullptr;
}

// An empty name finds nothing, so unnamed children are not matched by accident.
Node* Node::getChildByName(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (Node* child : _children)
        if (child->_name == name) return child;
    return nullptr;
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (!_parent) {
        log("Node::removeFromParent: %s has no parent; nothing to do", getClassName().c_str());
        return;
    }
    _parent->removeChild(this, cleanup);
}

// The second argument is the calling method's name, used only in the log text.
bool Node::isOwnChild(const Node* child, const char* who) const {
    if (!child) {
        log("Node::%s: null child ignored", who);
        return false;
    }
    if (child->_parent != this) {
        log("Node::%s: %s is not a child of %s; ignored", who, child->getClassName().c_str(),
            getClassName().c_str());
        return false;
    }
    return true;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (isOwnChild(child, "removeChild")) detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    // A hook below may ask for the same removal again. The inner call returns here and the outer
    // one finishes, so hooks and release happen once.
    if (child->_detaching) return;
    // The child may be removing itself from its own call-back: keep it alive until we are done.
    RefPtr<Node> keep(child);
    child->_detaching = true;
    // The hooks run while the child is still linked, so they can still reach the parent and the
    // scene.
    if (child->_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->_detaching = false;
    // onExit may have re-parented or removed it already.
    if (child->_parent != this) return;
    // Searched for now rather than before the hooks, since they may have added, removed or
    // re-sorted siblings.
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end()) _children.erase(it);
    child->_parent = nullptr;
    // 255 and white are the neutral factors, so the child goes back to showing its own values. A
    // parent that did not cascade had passed nothing down, so there is nothing to undo.
    if (_cascadeOpacityEnabled) child->updateDisplayedOpacity(255);
    if (_cascadeColorEnabled) child->updateDisplayedColor(Color3B::WHITE);
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // A hook of one child may remove a sibling; the snapshot keeps that sibling alive and the
    // parent test then skips it. Children added by a hook are not in the snapshot and stay.
    const ScratchVector<RefPtr<Node>> snapshot(_children.begin(), _children.end());
    for (auto& child : snapshot)
        if (child->_parent == this) detachChild(child.get(), cleanup);
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!isOwnChild(child, "reorderChild")) return;
    child->_localZOrder = localZOrder;
    // A fresh arrival number puts the child in front of its equals even when z is unchanged: with
    // A and B both at 0, reorderChild(A, 0) makes A draw after B.
    child->_orderOfArrival = g_nextOrderOfArrival++;
    sortChildren();
}

void Node::setLocalZOrder(int z) {
    if (_parent) {
        // An unchanged z is skipped, so unlike reorderChild this call does not move the node among
        // its equals.
        if (z != _localZOrder) _parent->reorderChild(this, z);
    } else {
        // With no parent there is no list to sort; the value is used when addChild is called
        // without a z order.
        _localZOrder = z;
    }
}

// --- geometry --------------------------------------------------------------------------------

void Node::markTransformDirty() { _transformDirty = true; }

void Node::setPosition(const Vec2& position) {
    _position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    _anchorPoint = anchor;
    markTransformDirty();
}

// The anchor is a fraction of the size: (0.5, 0.5) on a 100 x 40 node gives (50, 20).
Vec2 Node::getAnchorPointInPoints() const {
    return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
}

// The size feeds the anchor offset, so a resize moves the node's content around its position and
// the cached transform has to be rebuilt.
void Node::setContentSize(const Size& size) {
    _contentSize = size;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) { setScale(scaleX, _scaleY); }

void Node::setScaleY(float scaleY) { setScale(_scaleX, scaleY); }

void Node::setRotation(float degrees) {
    _rotation = degrees;
    markTransformDirty();
}

// A node's own flag says nothing about its ancestors; one hidden ancestor hides the whole branch.
bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->_parent)
        if (!n->_visible) return false;
    return true;
}

// Rebuilt only when a setter has marked it dirty, so code that changes position, anchor, size,
// scale or rotation must call markTransformDirty. The cache covers this node alone: moving a
// parent does not make its children dirty.
const AffineTransform& Node::getNodeToParentTransform() const {
    if (_transformDirty) {
        // Scale, then rotate clockwise, both about the anchor; the anchor lands on the position
        // (or, ignoring the anchor, the bottom-left corner does).
        float cosR = 1.f, sinR = 0.f;
        if (_rotation != 0.f) {
            float radians = _rotation * std::numbers::pi_v<float> / 180.f;
            cosR = std::cos(radians);
            sinR = std::sin(radians);
        }
        AffineTransform t;
        // With y pointing up, a positive angle turns clockwise: at 90 degrees and scale 1, a is 0
        // and b is -1, so the point (1, 0) goes to (0, -1).
        t.a = cosR * _scaleX;
        t.b = -sinR * _scaleX;
        t.c = sinR * _scaleY;
        t.d = cosR * _scaleY;
        Vec2 anchor = getAnchorPointInPoints();
        Vec2 pivot = _ignoreAnchorPointForPosition ? _position + anchor : _position;
        // Solves for the shift that sends the anchor to the pivot. With scale 2, no rotation,
        // anchor (50, 20) and position (200, 100), tx is 200 - 100 = 100 and ty is 100 - 40 = 60;
        // the anchor then maps to (200, 100).
        t.tx = pivot.x - (t.a * anchor.x + t.c * anchor.y);
        t.ty = pivot.y - (t.b * anchor.x + t.d * anchor.y);
        _transform = t;
        _transformDirty = false;
    }
    return _transform;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0.f, 0.f, _contentSize.width, _contentSize.height));
}

Rect Node::getWorldBoundingBox() const {
    return getNodeToWorldTransform().apply(Rect(0.f, 0.f, _contentSize.width, _contentSize.height));
}

// Applies this node's transform first and then each ancestor's up to the root; the order matters
// because transforms do not commute. The result is not cached, so it costs one step per level on
// each call.
AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent) t = t.then(p->getNodeToParentTransform());
    return t;
}

// Builds the whole chain and inverts it on each call; to convert many points, fetch the transform
// once and apply it to them.
AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    if (!touch) {
        log("Node::convertTouchToNodeSpace: null touch");
        return Vec2::ZERO;
    }
    return convertToNodeSpace(touch->getLocation());
}

// --- colour and opacity ----------------------------------------------------------------------

void Node::setOpacity(std::uint8_t opacity) {
    // The node's own opacity is kept apart from the displayed one, so it can be worked out again
    // whenever the parent's changes, without rounding losses piling up.
    _realOpacity = opacity;
    std::uint8_t parentOpacity = (_parent && _parent->_cascadeOpacityEnabled) ? _parent->_displayedOpacity : 255;
    updateDisplayedOpacity(parentOpacity);
}

// 255 is neutral and the division rounds down: own 200 under a parent showing 128 gives 25600 /
// 255 = 100. The product is computed as int, so it does not overflow a byte. The walk down stops
// at a node that does not cascade.
void Node::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    _displayedOpacity = static_cast<std::uint8_t>(_realOpacity * parentOpacity / 255);
    if (_cascadeOpacityEnabled)
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacityEnabled == enabled) return;
    _cascadeOpacityEnabled = enabled;
    // Switching off sends 255 down, which gives the children back their own opacity; switching on
    // applies the current displayed value at once.
    std::uint8_t down = enabled ? _displayedOpacity : 255;
    for (Node* child : _children) child->updateDisplayedOpacity(down);
}

void Node::setColor(const Color3B& color) {
    _realColor = color;
    Color3B parentColor = (_parent && _parent->_cascadeColorEnabled) ? _parent->_displayedColor : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

// Works like opacity, channel by channel: a red of 255 under a parent red of 100 shows 100, and a
// white parent changes nothing.
void Node::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor.r = static_cast<std::uint8_t>(_realColor.r * parentColor.r / 255);
    _displayedColor.g = static_cast<std::uint8_t>(_realColor.g * parentColor.g / 255);
    _displayedColor.b = static_cast<std::uint8_t>(_realColor.b * parentColor.b / 255);
    if (_cascadeColorEnabled)
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColorEnabled == enabled) return;
    _cascadeColorEnabled = enabled;
    Color3B down = enabled ? _displayedColor : Color3B::WHITE;
    for (Node* child : _children) child->updateDisplayedColor(down);
}

// --- life cycle ------------------------------------------------------------------------------

void Node::onEnter() {
    if (_running) return;
    // Set before the children are walked, so a child added from a hook enters through addChild at
    // once.
    _running = true;
    resume();
    // Children added by an override (or by a child's hook) enter through addChild; skip those.
    const ScratchVector<RefPtr<Node>> snapshot(_children.begin(), _children.end());
    for (auto& child : snapshot)
        if (child->_parent == this && !child->_running) child->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    // The hook counts once per stay on stage; onExit clears the flag for the next entry.
    if (!_running || _transitionFinished) return;
    _transitionFinished = true;
    const ScratchVector<RefPtr<Node>> snapshot(_children.begin(), _children.end());
    for (auto& child : snapshot)
        if (child->_parent == this) child->onEnterTransitionDidFinish();
}

// Sent ahead of onExit, while the branch is still running. The base version changes no state and
// just passes the call down.
void Node::onExitTransitionDidStart() {
    const ScratchVector<RefPtr<Node>> snapshot(_children.begin(), _children.end());
    for (auto& child : snapshot)
        if (child->_parent == this) child->onExitTransitionDidStart();
}

// Pauses without removing, so a child taken out with clean-up off can be added again and its
// actions and timers go on from there. The node itself stops before its children do.
void Node::onExit() {
    if (!_running) return;
    pause();
    _running = false;
    _transitionFinished = false;
    const ScratchVector<RefPtr<Node>> snapshot(_children.begin(), _children.end());
    for (auto& child : snapshot)
        if (child->_parent == this && child->_running) child->onExit();
}

// Strips the whole branch of actions, timers and listeners but leaves the tree itself intact.
// These are gone afterwards, and entering again does not bring them back.
void Node::cleanup() {
    if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
    if (_scheduler) _scheduler->unscheduleAllForTarget(this);
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
    const ScratchVector<RefPtr<Node>> snapshot(_children.begin(), _children.end());
    for (auto& child : snapshot) child->cleanup();
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->_parent) root = root->_parent;
    // Gives nullptr when the topmost node is not a Scene, as in a branch that has not been added
    // to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// --- actions ---------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        log("Node::runAction: null action ignored (on %s)", getClassName().c_str());
        return nullptr;
    }
    if (!_actionManager) return action;
    // The last argument is true while the node is off stage; onEnter later resumes the target.
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() {
    if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (action && _actionManager) _actionManager->removeAction(action);
}

void Node::stopActionByTag(std::uint32_t tag) {
    if (_actionManager) _actionManager->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(std::uint32_t tag) {
    if (_actionManager) _actionManager->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(std::uint32_t tag) const {
    return _actionManager ? _actionManager->getActionByTag(tag, this) : nullptr;
}

std::size_t Node::getNumberOfRunningActions() const {
    return _actionManager ? _actionManager->getNumberOfRunningActionsInTarget(this) : 0;
}

// --- scheduling ------------------------------------------------------------------------------

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

// The lambda holds a plain pointer, because a stored reference would keep a scheduled node alive.
// The destructor unschedules the node, so the pointer does not outlast it.
void Node::scheduleUpdateWithPriority(int priority) {
    if (!_scheduler) return;
    // The node may remove itself (dropping its last reference) from its own update.
    _scheduler->scheduleUpdate(
        [this](float dt) {
            RefPtr<Node> keep(this);
            update(dt);
        },
        this, priority, !_running);
}

void Node::unscheduleUpdate() {
    if (_scheduler) _scheduler->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
    schedule(callback, 0.f, REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    schedule(callback, interval, REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    // Calling an empty std::function throws, so it is turned away here rather than failing later
    // in a timer.
    if (!callback) {
        log("Node::schedule: empty callback for key '%s' ignored", key.c_str());
        return;
    }
    if (!_scheduler) return;
    // As for update: the callback may remove its own node.
    auto guarded = [this, callback](float dt) {
        RefPtr<Node> keep(this);
        callback(dt);
    };
    _scheduler->schedule(guarded, this, interval, repeat, delay, !_running, key);
}

// One run with no repeats; the delay alone decides when it comes.
void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    schedule(callback, 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (_scheduler) _scheduler->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    if (_scheduler) _scheduler->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const { return _scheduler && _scheduler->isScheduled(key, this); }

// Affects this node alone. Children are paused because onExit reaches them one by one.
void Node::pause() {
    if (_actionManager) _actionManager->pauseTarget(this);
    if (_scheduler) _scheduler->pauseTarget(this);
    if (_eventDispatcher) _eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::resume() {
    if (_actionManager) _actionManager->resumeTarget(this);
    if (_scheduler) _scheduler->resumeTarget(this);
    if (_eventDispatcher) _eventDispatcher->resumeEventListenersForTarget(this);
}

Scheduler* Node::getScheduler() const { return _scheduler.get(); }

ActionManager* Node::getActionManager() const { return _actionManager.get(); }

EventDispatcher* Node::getEventDispatcher() const { return _eventDispatcher.get(); }

// --- identity and draw order -----------------------------------------------------------------

std::string Node::getClassName() const {
    // Gives the run-time class, so a subclass is named correctly in logs; called from a
    // constructor or destructor it names the class being built or torn down.
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler returns memory from malloc, so it must go back through free, not delete. If it
    // fails, the raw name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
    static const std::string kPrefix = "eng::";
    // Removes the prefix wherever it occurs, including inside template arguments. The search goes
    // on from the same position because erasing moves the rest of the text there.
    for (auto pos = name.find(kPrefix); pos != std::string::npos; pos = name.find(kPrefix, pos))
        name.erase(pos, kPrefix.size());
    return name;
}

// Numbers the tree from 1, and then draws it only if a renderer exists and is drawing into a
// target. The director is looked up without creating one.
void Node::visit() {
    std::uint64_t counter = 1;
    visit(counter);
    Director* director = Director::getInstanceIfExists();
    render::Renderer* renderer = director ? director->getRenderer() : nullptr;
    if (renderer && renderer->isDrawingIntoTarget()) visit(*renderer, AffineTransform::IDENTITY);
}

// The parent's world transform is handed down, so each node adds just its own step. Children below
// zero are drawn behind the node and the rest over it: for z values -1, 0, 2 the order is -1, the
// node, 0, 2.
void Node::visit(render::Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!_visible) return;
    const AffineTransform world = getNodeToParentTransform().then(parentToWorld);
    std::size_t i = 0;
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) _children[i]->visit(renderer, world);
    draw(renderer, world);
    for (; i < _children.size(); ++i) _children[i]->visit(renderer, world);
}

void Node::draw(render::Renderer&, const AffineTransform&) {}

void Node::setGLProgram(GLProgram* program) { _glProgram = program; }

// Follows the same order as drawing, so a higher number lies further in front: children at -1, 0
// and 2 get 1, 3 and 4, and their parent 2. Hidden nodes are numbered too, although drawing skips
// them.
void Node::visit(std::uint64_t& counter) {
    // Numbering only: nothing here changes the tree, so the child list is walked in place.
    std::size_t i = 0;
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) _children[i]->visit(counter);
    _drawOrder = counter++;
    for (; i < _children.size(); ++i) _children[i]->visit(counter);
}

}  // namespace eng
