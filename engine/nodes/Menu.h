#pragma once
// Holds menu items and turns touches into their selected / unselected / activate calls.
// Its position is the origin of its items' coordinates (window centre by default). A touch is
// claimed (and swallowed) only when the menu is enabled and visible and the touch starts on an
// enabled, visible item; any other touch falls through to listeners below. Colour and opacity
// cascade to the items.
#include <vector>

#include "engine/base/Ref.h"
#include "engine/nodes/Layer.h"

namespace eng {

class MenuItem;

class Menu : public Layer {
public:
    static constexpr float DEFAULT_PADDING = 5.f;

    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    // A trailing nullptr (a terminated list) is allowed.
    template <class... Items>
    static Menu* create(Items... items) {
        return createWithArray(std::vector<MenuItem*>{static_cast<MenuItem*>(items)...});
    }
    bool init() override;
    virtual bool initWithArray(const std::vector<MenuItem*>& items);

    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    [[nodiscard]] bool isEnabled() const { return _enabled; }

    // Rows and columns centred on the menu's origin, using each item's scaled size.
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;
    void removeChild(Node* child, bool cleanup = true) override;

    // The item a press is on, or nullptr when no press is being tracked.
    [[nodiscard]] MenuItem* getSelectedItem() const { return _selectedItem.get(); }
    // The topmost enabled, visible item under a world point, or nullptr.
    [[nodiscard]] MenuItem* getItemForLocation(const Vec2& worldPoint) const;

protected:
    Menu();
    void resetTracking();

    bool _enabled = true;
    bool _tracking = false;
    int _trackedTouchId = 0;
    RefPtr<MenuItem> _selectedItem;
};

}  // namespace eng
