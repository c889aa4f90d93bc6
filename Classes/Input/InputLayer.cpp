/*
 * Passes touches to a TouchDelegate as began, moved and ended calls, with a left or right status
 * and a movement delta. Unless isNotGameLayer is set, the delegate hears nothing until play
 * starts, and a release starts the match through the InputHost two levels up. One-by-one mode
 * keeps the fingers that are down in heldTouches, so they can be ended when touch is disabled or
 * the mode changes. All-at-once mode keeps them as TouchPoint children in a table shared by all
 * input layers, where the newest finger drives the single-touch calls.
 */
#include "Input/InputLayer.h"

#include <algorithm>
#include <array>

#include "Input/InputHost.h"
#include "Input/TouchPoint.h"
#include "Input/TouchDelegate.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/nodes/NodeCreate.h"

namespace {

// The multi-touch records, shared by every input layer (main thread only). Never destroyed, so
// no engine object is released during static destruction.
struct MultiTouchState {
    std::map<int, TouchPoint*> points;  // retained
    std::vector<int> order;             // oldest finger first; the last is the active one
};

MultiTouchState& multiTouch() {
    static auto* state = new MultiTouchState();
    return *state;
}

// Gives back the reference taken in onTouchesBegan and removes the id from both containers, which
// must stay in step. It does not take the point off its parent; callers that need that do it
// first.
void dropPoint(MultiTouchState& state, std::map<int, TouchPoint*>::iterator it) {
    const int id = it->first;
    it->second->release();
    state.points.erase(it);
    auto pos = std::find(state.order.begin(), state.order.end(), id);
    if (pos != state.order.end()) state.order.erase(pos);
}

// Any id gets a colour: the table has five entries and ids are not bounded.
eng::Color3B touchColor(int id) {
    constexpr std::array<eng::Color3B, 5> kColors = {eng::Color3B::YELLOW, eng::Color3B::BLUE, eng::Color3B::GREEN,
                                                     eng::Color3B::RED, eng::Color3B::MAGENTA};
    // The second modulo handles negative ids: -1 % 5 is -1, plus 5 is 4, so MAGENTA; id 7 gives 2,
    // GREEN.
    return kColors[static_cast<std::size_t>(((id % 5) + 5) % 5)];
}

}  // namespace

InputLayer::InputLayer() {
    MultiTouchState& state = multiTouch();
    for (auto& [id, point] : state.points) point->release();
    state.points.clear();
    state.order.clear();
}

InputLayer::~InputLayer() {
    MultiTouchState& state = multiTouch();
    for (auto it = state.points.begin(); it != state.points.end();) {
        auto next = std::next(it);
        // Only this layer's own points go, since a newer layer may already have records in the
        // shared table when an older one is destroyed.
        if (it->second->getParent() == this) dropPoint(state, it);
        it = next;
    }
}

InputLayer* InputLayer::create() {
    auto* layer = new (std::nothrow) InputLayer();
    return eng::finishCreate(layer, layer && layer->init());
}

InputLayer* InputLayer::addTo(eng::Node* owner, int tag, TouchDelegate* delegate) {
    InputLayer* input = owner ? create() : nullptr;
    if (!input) {
        eng::log("InputLayer: no input layer for tag %d", tag);
        return nullptr;
    }
    owner->addChild(input, tag, tag);
    input->setTouchEnabled(true);
    // Must follow create(), because init() resets the delegate to null.
    input->setTouchDelegate(delegate);
    return input;
}

bool InputLayer::init() {
    if (!eng::Layer::init()) return false;
    setTouchMode(TouchMode::ONE_BY_ONE);
    setTouchEnabled(true);
    // Match rules apply by default. A layer that should hear touches without a host has to set
    // this to true after init().
    isNotGameLayer = false;
    tapStarted = false;
    touchStatus = TouchStatusNone;
    lastPosition = eng::Vec2::ZERO;
    touchDelegate = nullptr;
    return true;
}

InputHost* InputLayer::getInputHost() const {
    eng::Node* parent = getParent();
    return parent ? dynamic_cast<InputHost*>(parent->getParent()) : nullptr;
}

// tapStarted belongs to this layer, so a running host alone is not enough. After the match this is
// false again while tapStarted stays set, so a later tap does not start another match.
bool InputLayer::isInGame() const {
    if (isNotGameLayer) return true;
    if (!tapStarted) return false;
    const InputHost* host = getInputHost();
    return host && host->getIsGameStart() && !host->getIsGameOver();
}

void InputLayer::setTouchStatus(const eng::Vec2& position, bool touching) {
    TouchStatus status = TouchStatusNone;
    if (touching) {
        const float half = eng::Director::getInstance()->getWinSize().width * 0.5f;
        // The middle counts as left: at a width of 320, x = 160 gives Left and 161 gives Right.
        status = position.x <= half ? TouchStatusLeft : TouchStatusRight;
    }
    // The delegate's setTouchStatus runs on each report, changeTouchStatus only on a change.
    // touchStatus is stored before the latter, so a nested call compares with the new value.
    if (touchDelegate) touchDelegate->setTouchStatus(status);
    if (status != touchStatus) {
        touchStatus = status;
        if (touchDelegate) touchDelegate->changeTouchStatus(status);
    }
}

void InputLayer::setTouchMoved(const eng::Vec2& position) {
    // Zero means no move since the touch began, so the first move has no delta. Began at (100,50),
    // moved to (110,50) and then (125,52), the delegate gets (0,0) and then (15,2).
    const eng::Vec2 delta = lastPosition.length() == 0.f ? eng::Vec2::ZERO : position - lastPosition;
    lastPosition = position;
    if (touchDelegate) touchDelegate->changeTouchMoved(delta);
}

// Ends a finger that was not lifted in the normal way. It never goes on to tapToStart, so a cancel
// before play cannot start the match.
void InputLayer::endHeldTouch(const eng::Vec2& position) {
    if (!isInGame()) return;
    if (touchDelegate) touchDelegate->touchEnded(position);
    setTouchStatus(position, false);
}

void InputLayer::tapToStart() {
    if (tapStarted) return;
    InputHost* host = getInputHost();
    if (!host) return;
    // Set first: the scene's start may run touches of its own.
    tapStarted = true;
    host->gameStart();
}

void InputLayer::endAllHeldTouches() {
    // Emptied before the delegate is called: its touchEnded may disable touch and come back here,
    // and that nested call must find nothing to end twice.
    const auto held = std::move(heldTouches);
    heldTouches.clear();
    for (const auto& [id, position] : held) endHeldTouch(position);
}

void InputLayer::setTouchEnabled(bool enabled) {
    // Done first, while the fingers are still known; with touch off, their release would not reach
    // the delegate.
    if (!enabled) endAllHeldTouches();
    eng::Layer::setTouchEnabled(enabled);
}

void InputLayer::setTouchMode(TouchMode mode) {
    // Setting the current mode again leaves held fingers alone. After a change they must be ended,
    // as the multi-touch callbacks do not use heldTouches.
    if (mode != getTouchMode()) endAllHeldTouches();
    eng::Layer::setTouchMode(mode);
}

// Off stage the listener hears nothing, so what it held is gone; the delegate leaves with us.
void InputLayer::onExit() {
    heldTouches.clear();
    eng::Layer::onExit();
}

// --- single-touch path ---------------------------------------------------------------------------

bool InputLayer::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    lastPosition = eng::Vec2::ZERO;
    if (!touch) return true;
    const eng::Vec2 position = touch->getLocation();
    heldTouches[touch->getID()] = position;
    if (isInGame()) {
        if (touchDelegate) touchDelegate->touchBegan(position);
        setTouchStatus(position, true);
    }
    // Claimed even before play, because the release of this touch is what starts the match.
    return true;
}

void InputLayer::onTouchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    if (!touch) return;
    const eng::Vec2 position = touch->getLocation();
    // Updates but never inserts, so a finger already ended by endAllHeldTouches does not come back
    // as held.
    if (auto it = heldTouches.find(touch->getID()); it != heldTouches.end()) it->second = position;
    if (!isInGame()) return;
    if (touchDelegate) touchDelegate->touchMoved(position);
    setTouchStatus(position, true);
    setTouchMoved(position);
}

void InputLayer::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    if (!touch) return;
    // Erased before the delegate is called, so a touchEnded that disables touch does not end this
    // finger a second time.
    heldTouches.erase(touch->getID());
    const eng::Vec2 position = touch->getLocation();
    if (isInGame()) {
        if (touchDelegate) touchDelegate->touchEnded(position);
        setTouchStatus(position, false);
    } else {
        tapToStart();
    }
}

// A cancel (notification shade, call, background) is an end for the delegate, but never a tap.
void InputLayer::onTouchCancelled(eng::Touch* touch, eng::Event* /*event*/) {
    if (!touch) return;
    heldTouches.erase(touch->getID());
    endHeldTouch(touch->getLocation());
}

// --- multi-touch path (reached only in the all-at-once touch mode) --------------------------------

void InputLayer::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) {
    lastPosition = eng::Vec2::ZERO;
    if (!isInGame()) return;
    if (touchDelegate) touchDelegate->touchesBegan(touches, event);
    MultiTouchState& state = multiTouch();
    for (eng::Touch* touch : touches) {
        if (!touch) continue;
        const int id = touch->getID();
        TouchPoint* point = TouchPoint::touchPointWithParent(this);
        if (!point) continue;
        point->setTouchPos(touch->getLocation());
        point->setTouchColor(touchColor(id));
        addChild(point, 1);
        // An id seen again before its end replaces its old record.
        if (auto old = state.points.find(id); old != state.points.end()) {
            old->second->removeFromParentAndCleanup(true);
            // Must come before the push_back below, or the id would stand in the order twice. With
            // order {1, 2}, a new touch 1 gives {2}, then {2, 1}, and finger 1 becomes active.
            dropPoint(state, old);
        }
        // The table's own reference keeps the point alive after it leaves the layer, until
        // dropPoint releases it.
        point->retain();
        state.points[id] = point;
        state.order.push_back(id);
    }
    if (state.order.empty()) return;
    auto active = state.points.find(state.order.back());
    if (active == state.points.end()) return;
    const eng::Vec2 position = active->second->getTouchPos();
    // Called once per batch, for the finger recorded last: if 3 and 4 land together, touchesBegan
    // gets both but touchBegan only the position of 4.
    if (touchDelegate) touchDelegate->touchBegan(position);
    eng::log("%s position:%lf, %lf", __PRETTY_FUNCTION__, static_cast<double>(position.x),
             static_cast<double>(position.y));
    setTouchStatus(position, true);
}

void InputLayer::onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event) {
    if (!isInGame()) return;
    if (touchDelegate) touchDelegate->touchesMoved(touches, event);
    MultiTouchState& state = multiTouch();
    for (eng::Touch* touch : touches) {
        if (!touch) continue;
        if (auto it = state.points.find(touch->getID()); it != state.points.end())
            it->second->setTouchPos(touch->getLocation());
    }
    if (state.order.empty()) return;
    auto active = state.points.find(state.order.back());
    if (active == state.points.end()) return;
    // The active finger is the one reported, even when a different finger moved.
    const eng::Vec2 position = active->second->getTouchPos();
    if (touchDelegate) touchDelegate->touchMoved(position);
    setTouchStatus(position, true);
    setTouchMoved(position);
}

void InputLayer::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event) {
    if (!isInGame()) {
        tapToStart();
        return;
    }
    if (touchDelegate) touchDelegate->touchesEnded(touches, event);
    multiTouchEnded(touches);
}

// As on the single path, cancelled fingers end; without this their records would stay for good.
void InputLayer::onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) {
    if (!isInGame()) return;
    if (touchDelegate) touchDelegate->touchesCancelled(touches, event);
    multiTouchEnded(touches);
}

// Drops the lifted fingers, then reports one outcome. With order {1, 2}, lifting 2 gives
// touchBegan at finger 1's position with no touchEnded before it, and lifting 1 gives touchBegan
// for 2 again. touchEnded comes only when no recorded finger is left.
void InputLayer::multiTouchEnded(const std::vector<eng::Touch*>& touches) {
    MultiTouchState& state = multiTouch();
    const int activeId = state.order.empty() ? -1 : state.order.back();
    // Stays (0,0) unless the finger that was active on entry is among those lifted; then it takes
    // that finger's last recorded position.
    eng::Vec2 endPosition = eng::Vec2::ZERO;
    for (eng::Touch* touch : touches) {
        if (!touch) continue;
        auto it = state.points.find(touch->getID());
        if (it == state.points.end()) continue;
        if (it->first == activeId) endPosition = it->second->getTouchPos();
        it->second->removeFromParentAndCleanup(true);
        dropPoint(state, it);
    }
    if (state.points.empty()) state.order.clear();
    if (!state.order.empty()) {
        if (auto next = state.points.find(state.order.back()); next != state.points.end()) {
            // The newest finger still down becomes the active one.
            const eng::Vec2 position = next->second->getTouchPos();
            if (touchDelegate) touchDelegate->touchBegan(position);
            setTouchStatus(position, true);
            return;
        }
    }
    if (touchDelegate) touchDelegate->touchEnded(endPosition);
    setTouchStatus(endPosition, false);
}
