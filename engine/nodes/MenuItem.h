#pragma once
// Menu items: a pressable node with enabled and selected state, and a click call-back that gets
// the item as its sender. selected(), unselected() and activate() are the menu's hooks.
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/nodes/Node.h"

namespace eng {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref*)>;

    static MenuItem* create();
    static MenuItem* create(const Callback& callback);
    bool init() override;
    virtual bool initWithCallback(const Callback& callback);

    // Runs the call-back when enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    [[nodiscard]] bool isSelected() const { return _selected; }
    virtual void setEnabled(bool enabled);
    [[nodiscard]] virtual bool isEnabled() const { return _enabled; }
    void setCallback(const Callback& callback) { _callback = callback; }
    // The item's box in its menu's space (its bounding box).
    [[nodiscard]] Rect rect() const { return getBoundingBox(); }

protected:
    MenuItem();

    Callback _callback;
    bool _enabled = true;
    bool _selected = false;
};

// An item drawn with up to three image nodes: normal, selected and disabled. The images are its
// children at (0, 0); the item takes the normal image's size and passes colour and opacity down.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normalImage, Node* selectedImage, Node* disabledImage = nullptr);
    static MenuItemSprite* create(Node* normalImage, Node* selectedImage, const Callback& callback);
    static MenuItemSprite* create(Node* normalImage, Node* selectedImage, Node* disabledImage,
                                  const Callback& callback);
    virtual bool initWithNormalSprite(Node* normalImage, Node* selectedImage, Node* disabledImage,
                                      const Callback& callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    [[nodiscard]] Node* getNormalImage() const { return _normalImage; }
    [[nodiscard]] Node* getSelectedImage() const { return _selectedImage; }
    [[nodiscard]] Node* getDisabledImage() const { return _disabledImage; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite();
    void replaceImage(Node*& slot, Node* image);
    void updateImagesVisibility();

    Node* _normalImage = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
};

// Cycles through sub-items; a tap first switches to the next one, then runs the call-back.
class MenuItemToggle : public MenuItem {
public:
    static MenuItemToggle* createWithCallback(const Callback& callback, const std::vector<MenuItem*>& items);
    // A trailing nullptr (a terminated list) is allowed.
    template <class... Items>
    static MenuItemToggle* createWithCallback(const Callback& callback, Items... items) {
        return createWithCallback(callback, std::vector<MenuItem*>{static_cast<MenuItem*>(items)...});
    }
    using MenuItem::initWithCallback;
    virtual bool initWithCallback(const Callback& callback, const std::vector<MenuItem*>& items);
    ~MenuItemToggle() override;

    void addSubItem(MenuItem* item);
    [[nodiscard]] const Vector<MenuItem>& getSubItems() const { return _subItems; }
    void setSelectedIndex(unsigned index);
    [[nodiscard]] unsigned getSelectedIndex() const { return _selectedIndex; }
    [[nodiscard]] MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemToggle();

    Vector<MenuItem> _subItems;
    unsigned _selectedIndex = 0;
};

}  // namespace eng
