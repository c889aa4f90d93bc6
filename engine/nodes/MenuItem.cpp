/*
 * Keeps the enabled and pressed state of menu entries and turns it into a visible picture, a
 * current choice and a call-back. The base class stores the flags and runs the call-back; the
 * sprite class holds image children and picks the visible one again after a change of state or
 * image; the toggle keeps a list of items and shows one at a time as its child. The state
 * overrides call the base method first, so the flag is already new when the picture is chosen or
 * the change is passed on to a sub-item.
 */
#include "engine/nodes/MenuItem.h"

#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"

namespace eng {

// A middle anchor makes setPosition place the item by its centre, and scaling grows it evenly
// around that point.
MenuItem::MenuItem() { _anchorPoint = Vec2::ANCHOR_MIDDLE; }

MenuItem* MenuItem::create() { return create(Callback()); }

// A failed nothrow allocation gives null; the && then skips the init call and hands false to
// finishCreate.
MenuItem* MenuItem::create(const Callback& callback) {
    auto* item = new (std::nothrow) MenuItem();
    return finishCreate(item, item && item->initWithCallback(callback));
}

bool MenuItem::init() { return initWithCallback(Callback()); }

bool MenuItem::initWithCallback(const Callback& callback) {
    if (!Node::init()) return false;
    _callback = callback;
    _enabled = true;
    _selected = false;
    return true;
}

void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    // The call-back may remove this item (or its menu).
    RefPtr<MenuItem> keep(this);
    // Run a copy: the call-back may call setCallback on this item, which would replace the
    // function object while it is executing.
    Callback callback = _callback;
    callback(this);
}

void MenuItem::selected() { _selected = true; }

void MenuItem::unselected() { _selected = false; }

void MenuItem::setEnabled(bool enabled) { _enabled = enabled; }

// --- MenuItemSprite --------------------------------------------------------------------------

MenuItemSprite::MenuItemSprite() {
    _cascadeColorEnabled = true;
    _cascadeOpacityEnabled = true;
}

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, Node* disabledImage) {
    return create(normalImage, selectedImage, disabledImage, Callback());
}

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, const Callback& callback) {
    return create(normalImage, selectedImage, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, Node* disabledImage,
                                       const Callback& callback) {
    auto* item = new (std::nothrow) MenuItemSprite();
    return finishCreate(item,
                                item && item->initWithNormalSprite(normalImage, selectedImage, disabledImage, callback));
}

bool MenuItemSprite::initWithNormalSprite(Node* normalImage, Node* selectedImage, Node* disabledImage,
                                          const Callback& callback) {
    if (!MenuItem::initWithCallback(callback)) return false;
    setNormalImage(normalImage);
    setSelectedImage(selectedImage);
    setDisabledImage(disabledImage);
    return true;
}

// Slots are plain pointers; the reference that keeps an image alive is the one addChild takes. An
// image that already has a parent is refused and the old one stays, so one node cannot fill two
// slots.
void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    if (image == slot) return;
    if (image && image->getParent()) {
        log("MenuItemSprite: image %s already has a parent; not used", image->getClassName().c_str());
        return;
    }
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        image->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        image->setPosition(Vec2::ZERO);
        addChild(image);
    }
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(_normalImage, image);
    // Runs even if the image was unchanged or refused, so calling again with the same image picks
    // up its new size.
    if (_normalImage) setContentSize(_normalImage->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(_selectedImage, image); }

void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(_disabledImage, image); }

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// Disabled wins over pressed, and a missing image falls back to the normal one: a disabled,
// pressed item without a disabled image shows the normal image, not the selected one.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = _normalImage;
    if (!_enabled) {
        if (_disabledImage) shown = _disabledImage;
    } else if (_selected && _selectedImage) {
        shown = _selectedImage;
    }
    for (Node* image : {_normalImage, _selectedImage, _disabledImage})
        if (image) image->setVisible(image == shown);
}

// --- MenuItemToggle --------------------------------------------------------------------------

MenuItemToggle::MenuItemToggle() {
    _cascadeColorEnabled = true;
    _cascadeOpacityEnabled = true;
}

MenuItemToggle::~MenuItemToggle() = default;

MenuItemToggle* MenuItemToggle::createWithCallback(const Callback& callback, const std::vector<MenuItem*>& items) {
    auto* toggle = new (std::nothrow) MenuItemToggle();
    return finishCreate(toggle, toggle && toggle->initWithCallback(callback, items));
}

// For {a, null, b, null} the null at index 1 goes to addSubItem, which logs and skips it, while
// the last one is dropped silently.
bool MenuItemToggle::initWithCallback(const Callback& callback, const std::vector<MenuItem*>& items) {
    if (!MenuItem::initWithCallback(callback)) return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] || i + 1 != items.size()) addSubItem(items[i]);  // a trailing null ends the list
    }
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) {
        log("MenuItemToggle: null sub-item ignored");
        return;
    }
    _subItems.pushBack(item);
    // The first item is shown at once; later ones wait in the list, outside the node tree, until
    // chosen.
    if (_subItems.size() == 1) setSelectedIndex(0);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return _selectedIndex < _subItems.size() ? _subItems.at(_selectedIndex) : nullptr;
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= _subItems.size()) {
        log("MenuItemToggle: index %u out of range (%zu sub-items)", index, _subItems.size());
        return;
    }
    // The parent test covers the first call, when item 0 is already current but not yet a child.
    // Passing false skips clean-up, so the item's actions and schedules survive until it is shown
    // again.
    if (MenuItem* current = getSelectedItem(); current && current->getParent() == this) removeChild(current, false);
    _selectedIndex = index;
    MenuItem* item = _subItems.at(index);
    addChild(item);
    Size size = item->getContentSize();
    setContentSize(size);
    // The toggle has just taken the item's size, so this centres it: a 100 x 40 item goes to (50,
    // 20).
    item->setPosition(Vec2(size.width / 2.f, size.height / 2.f));
}

// The index moves before the call-back, which therefore reads the new choice: with three items, 2
// wraps to 0. The sub-item's own call-back is not run.
void MenuItemToggle::activate() {
    if (!_enabled) return;
    if (!_subItems.empty())
        setSelectedIndex(static_cast<unsigned>((_selectedIndex + 1) % _subItems.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Hidden items are told too, so a later switch shows the right state.
    for (MenuItem* item : _subItems) item->setEnabled(enabled);
}

}  // namespace eng
