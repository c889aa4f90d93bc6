#pragma once
// A modal help viewer: pages side by side, turned with arrows or page points when there are two
// or more, closed by a tap on the backdrop, which calls back its opener.
#include <functional>
#include <string>
#include <vector>

#include "Widgets/ModalLayer.h"
#include "engine/base/Ref.h"

namespace eng {
class Menu;
class Sprite;
}  // namespace eng

class HelpLayer : public ModalLayer {
public:
    using CloseCallback = std::function<void()>;
    static constexpr int kBackdropTag = 1;
    static constexpr int kContentTag = 2;

    static HelpLayer* create(const CloseCallback& onClose);
    // The same viewer over another page list (names of sprite frames, in display order).
    static HelpLayer* createWithPages(const std::vector<std::string>& pageNames, const CloseCallback& onClose);
    HelpLayer() = default;

    bool init() override;
    bool initWithPages(const std::vector<std::string>& pageNames);
    void onEnter() override;
    void onExit() override;

    void moveRight(eng::Ref* sender);
    void moveLeft(eng::Ref* sender);
    void moveByNavigation(eng::Ref* sender);
    void moveHelpTo(int index);
    void closeHelp(eng::Ref* sender);

    [[nodiscard]] int getCurrentPage() const { return currentPage; }
    [[nodiscard]] int getPageCount() const { return pageCount; }
    [[nodiscard]] eng::Sprite* getPage(int index) const;
    [[nodiscard]] eng::Sprite* getPagePointMarker() const { return pagePointMarker.get(); }
    [[nodiscard]] eng::Menu* getPagePointMenu() const { return pagePointMenu.get(); }

    static const std::vector<std::string>& defaultPages();

private:
    CloseCallback closeCallback;
    int currentPage = 0;
    int pageCount = 0;
    float moveDuration = 0.5f;
    bool showPagePoints = true;
    bool showArrows = true;
    std::vector<eng::RefPtr<eng::Sprite>> pages;
    eng::RefPtr<eng::Sprite> pagePointMarker;
    eng::RefPtr<eng::Menu> pagePointMenu;
};
