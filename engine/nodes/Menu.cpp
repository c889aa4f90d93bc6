/*
 * Follows one press at a time across a set of items and lays those items out in rows or columns. A
 * press starts in onTouchBegan, may slide between items in onTouchMoved, and finishes in
 * onTouchEnded, onTouchCancelled or onExit, which clear the shared tracking state through
 * resetTracking. The selected item may be null while a press is still tracked, because the finger
 * can leave an item and return. Items are held by RefPtr while they are being notified, since
 * their handlers may change the menu.
 */
#include "engine/nodes/Menu.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/NodeCreate.h"

namespace eng {

Menu::Menu() {
    // One-by-one mode lets onTouchBegan accept or refuse a touch by what lies under it.
    _touchMode = TouchMode::ONE_BY_ONE;
    _swallowsTouches = true;
    // Fading or tinting a menu reaches its items (and through them their images).
    _cascadeColorEnabled = true;
    _cascadeOpacityEnabled = true;
}

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new (std::nothrow) Menu();
    return finishCreate(menu, menu && menu->initWithArray(items));
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    Size win = Director::getInstance()->getWinSize();
    setContentSize(win);
    // Item coordinates therefore count from the window centre: in a 960 x 640 window the menu sits
    // at (480, 320), and an item at (0, 0) appears there.
    setPosition(Vec2(win.width / 2.f, win.height / 2.f));
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i]) {
            if (i + 1 != items.size()) log("Menu: null item at position %zu ignored", i);
            continue;
        }
        addChild(items[i], 0);
    }
    setTouchEnabled(true);
    return true;
}

// --- layout ----------------------------------------------------------------------------------

void Menu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(DEFAULT_PADDING); }

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    if (_children.empty()) return;
    // Starting at minus one padding cancels the extra gap the loop adds. Widths 100 and 60 with
    // padding 5 give -5 + 105 + 65 = 165, so x starts at -82.5 and the centres land at -32.5 and
    // 52.5. This assumes centred anchors, which MenuItem sets. Hidden children take up room too.
    float width = -padding;
    for (Node* child : _children) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2.f;
    for (Node* child : _children) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + w / 2.f, 0.f));
        x += w + padding;
    }
}

void Menu::alignItemsVertically() { alignItemsVerticallyWithPadding(DEFAULT_PADDING); }

void Menu::alignItemsVerticallyWithPadding(float padding) {
    if (_children.empty()) return;
    float height = -padding;
    for (Node* child : _children) height += child->getContentSize().height * child->getScaleY() + padding;
    // Works downwards, so the first child gets the highest y. Heights 40 and 20 with padding 5
    // total 65, giving centres at 12.5 and -22.5.
    float y = height / 2.f;
    for (Node* child : _children) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(Vec2(0.f, y - h / 2.f));
        y -= h + padding;
    }
}

// --- touches ---------------------------------------------------------------------------------

MenuItem* Menu::getItemForLocation(const Vec2& worldPoint) const {
    // Topmost first: children are kept in draw order.
    for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Testing in the item's own space lets the unscaled content size serve as the hit box,
        // whatever the item's scale or rotation.
        Vec2 local = item->convertToNodeSpace(worldPoint);
        const Size& size = item->getContentSize();
        if (Rect(0.f, 0.f, size.width, size.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // A second finger is refused while a press is tracked, so it cannot steal or end the first
    // one's press.
    if (!touch || _tracking || !_enabled || !isVisibleInTree()) return false;
    MenuItem* item = getItemForLocation(touch->getLocation());
    if (!item) return false;
    _tracking = true;
    _trackedTouchId = touch->getID();
    _selectedItem.reset(item);
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (!touch || !_tracking || touch->getID() != _trackedTouchId) return;
    // Disabling the menu during a press yields no item here, so the next move takes the highlight
    // off.
    MenuItem* current = _enabled ? getItemForLocation(touch->getLocation()) : nullptr;
    if (current == _selectedItem.get()) return;
    RefPtr<MenuItem> previous = _selectedItem;
    _selectedItem.reset(current);
    if (previous) previous->unselected();
    if (current) current->selected();
}

void Menu::onTouchEnded(Touch* touch, Event*) {
    if (!touch || !_tracking || touch->getID() != _trackedTouchId) return;
    RefPtr<Menu> keepSelf(this);  // the item's call-back may remove the menu
    RefPtr<MenuItem> item = _selectedItem;
    // State is cleared before any item code runs, so a call-back finds the menu idle. The local
    // RefPtr keeps the item for the checks below.
    resetTracking();
    if (!item) return;
    item->unselected();
    // Only a press that ends on the same live item counts, and only while the menu still takes input.
    if (_enabled && item->getParent() == this && getItemForLocation(touch->getLocation()) == item.get())
        item->activate();
}

void Menu::onTouchCancelled(Touch* touch, Event*) {
    if (!touch || !_tracking || touch->getID() != _trackedTouchId) return;
    RefPtr<MenuItem> item = _selectedItem;
    resetTracking();
    if (item) item->unselected();
}

// Does not unhighlight the item: callers copy _selectedItem first and call unselected()
// themselves. The id 0 is no marker for "no touch"; the handlers test _tracking before comparing
// ids.
void Menu::resetTracking() {
    _tracking = false;
    _trackedTouchId = 0;
    _selectedItem.reset();
}

// After this, a late move or end of the same touch is ignored because _tracking is false.
void Menu::onExit() {
    if (_tracking) {
        RefPtr<MenuItem> item = _selectedItem;
        resetTracking();
        if (item) item->unselected();
    }
    Layer::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
    // Drop a press on an item that leaves the menu, so nothing activates it later.
    if (child && _selectedItem && child == _selectedItem.get()) {
        // Tracking goes on without an item, so the same finger may still slide onto another one.
        RefPtr<MenuItem> item = _selectedItem;
        _selectedItem.reset();
        item->unselected();
    }
    Layer::removeChild(child, cleanup);
}

}  // namespace eng
