/*
 * Builds a modal help viewer whose pages stand side by side, one visible width apart, over a
 * backdrop button that closes it. With two or more pages it adds left and right arrows and a row
 * of page points with a marker on the current one. Arrows and points both end in moveHelpTo, which
 * slides the whole strip and keeps the current page number in step. Closing fades things out, runs
 * the callback given at creation and then removes the layer.
 */
#include "Screens/HelpLayer.h"

#include <algorithm>

#include "Bridge/NativeInterface.h"
#include "Utils/GameViewHelper.h"
#include "Utils/VisibleRect.h"
#include "Widgets/MenuItemSpriteFrame.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/Sprite.h"

namespace {
// Tints pressed arrows and points, and is also the resting colour of the points, so the untinted
// marker stands out among them.
const eng::Color3B kPressedGrey{166, 166, 166};
}  // namespace

// Built on the first call and shared afterwards. It names a single page, so the default viewer
// gets no arrows or points.
const std::vector<std::string>& HelpLayer::defaultPages() {
    static const std::vector<std::string> names{"help_help.png"};
    return names;
}

HelpLayer* HelpLayer::create(const CloseCallback& onClose) { return createWithPages(defaultPages(), onClose); }

// A failed allocation reaches finishCreate as false without touching the layer. The callback is
// set only once initialisation has succeeded.
HelpLayer* HelpLayer::createWithPages(const std::vector<std::string>& pageNames, const CloseCallback& onClose) {
    auto* layer = new (std::nothrow) HelpLayer();
    HelpLayer* made = eng::finishCreate(layer, layer && layer->initWithPages(pageNames));
    if (made) made->closeCallback = onClose;
    return made;
}

bool HelpLayer::init() { return initWithPages(defaultPages()); }

// Fails only when the base layer does; missing pictures are logged and left out, so even a viewer
// without pages counts as created.
bool HelpLayer::initWithPages(const std::vector<std::string>& pageNames) {
    if (!ModalLayer::init()) return false;
    setContentSize(eng::Director::getInstance()->getWinSize());
    const eng::Vec2 centre = VisibleRect::center();
    const eng::Vec2 rate = GameViewHelper::getBGScaleRate();
    const float visibleWidth = VisibleRect::getVisibleRect().size.width;

    auto* backdrop = MenuItemSpriteFrame::create("help_back.png", "help_back.png", this, &HelpLayer::closeHelp);
    if (backdrop) {
        backdrop->setScale(rate.x, rate.y);
        auto* menu = eng::Menu::create(backdrop);
        menu->setPosition(centre);
        addChild(menu, kBackdropTag, kBackdropTag);
    } else {
        eng::log("HelpLayer: no backdrop help_back.png, the viewer cannot be closed by a tap");
    }

    currentPage = 0;
    moveDuration = 0.5f;
    showPagePoints = true;
    showArrows = true;
    pages.clear();
    // Pages whose picture is missing are left out, so the count always matches what is shown.
    for (const auto& name : pageNames) {
        auto* page = eng::Sprite::createWithSpriteFrameName(name);
        if (!page) {
            eng::log("HelpLayer: no help page %s", name.c_str());
            continue;
        }
        // The offset counts the pages accepted so far, not the names read, so a missing picture
        // leaves no gap: with a width of 320 and a centre of 160, pages stand at 160, 480 and 800.
        page->setPosition(centre.x + visibleWidth * static_cast<float>(pages.size()), centre.y);
        // The smaller rate on both axes keeps the page's proportions, whereas the backdrop is
        // stretched on each axis separately.
        page->setScale(std::min(rate.x, rate.y));
        addChild(page, kContentTag, kContentTag);
        pages.emplace_back(page);
    }
    pageCount = static_cast<int>(pages.size());
    // Also guards the pages[0] access below.
    if (pageCount < 2) return true;

    const eng::Rect first = pages[0]->getBoundingBox();
    const eng::Vec2 leftEdge(first.getMinX(), first.getMidY());
    const eng::Vec2 rightEdge(first.getMaxX(), first.getMidY());
    const eng::Vec2 bottom(first.getMidX(), first.getMinY());

    if (showArrows) {
        auto* left = MenuItemSpriteFrame::create("help_btn_left.png", "help_btn_left.png", this, &HelpLayer::moveLeft);
        auto* right =
            MenuItemSpriteFrame::create("help_btn_right.png", "help_btn_right.png", this, &HelpLayer::moveRight);
        if (left && right) {
            for (auto* item : {left, right}) {
                item->setSelectedColor(kPressedGrey);
                item->setTag(kContentTag);
            }
            auto* arrows = eng::Menu::create(left, right);
            // The padding is the page width less one arrow, which puts the arrows' centres on the
            // page's side edges: page 300 and arrow 40 give 260 between them, so 300 from centre
            // to centre.
            arrows->alignItemsHorizontallyWithPadding(rightEdge.x - leftEdge.x - left->getContentSize().width);
            arrows->setPosition(centre);
            addChild(arrows, kContentTag, kContentTag);
        } else {
            eng::log("HelpLayer: no arrow pictures, arrows left out");
        }
    }

    if (showPagePoints) {
        std::vector<eng::MenuItem*> points;
        for (int i = 0; i < pageCount; ++i) {
            auto* point =
                MenuItemSpriteFrame::create("help_point.png", "help_point.png", this, &HelpLayer::moveByNavigation);
            if (!point) break;
            point->setSelectedColor(kPressedGrey);
            point->setColor(kPressedGrey);
            // The tag is the page index; moveByNavigation reads it from the tapped point and
            // moveHelpTo uses it to find the marker's goal.
            point->setTag(i);
            points.push_back(point);
        }
        auto* marker = eng::Sprite::createWithSpriteFrameName("help_point.png");
        // All or nothing: a partial row would leave pages without a point.
        if (static_cast<int>(points.size()) == pageCount && marker) {
            auto* menu = eng::Menu::createWithArray(points);
            menu->alignItemsHorizontallyWithPadding(0.f);
            menu->setPosition(bottom.x, bottom.y - points[0]->getContentSize().height / 2.f);
            addChild(menu, kContentTag, kContentTag);
            pagePointMenu = menu;
            // A point's position is relative to its menu, while the marker is the menu's sibling,
            // so the two are added. This must follow the alignment, which places the points.
            marker->setPosition(menu->getPosition() + points[0]->getPosition());
            addChild(marker, kContentTag, kContentTag);
            pagePointMarker = marker;
        } else {
            eng::log("HelpLayer: no page point pictures, points left out");
            showPagePoints = false;
        }
    }
    return true;
}

void HelpLayer::onEnter() {
    ModalLayer::onEnter();
    onSceneEnter(HostSceneHelp);
}

void HelpLayer::onExit() { ModalLayer::onExit(); }

eng::Sprite* HelpLayer::getPage(int index) const {
    if (index < 0 || index >= pageCount) return nullptr;
    return pages[static_cast<std::size_t>(index)].get();
}

// No bounds check is needed here or in moveLeft: moveHelpTo ignores an index outside the pages, so
// the arrows stop at both ends instead of wrapping round.
void HelpLayer::moveRight(eng::Ref* /*sender*/) { moveHelpTo(currentPage + 1); }

void HelpLayer::moveLeft(eng::Ref* /*sender*/) { moveHelpTo(currentPage - 1); }

void HelpLayer::moveByNavigation(eng::Ref* sender) {
    if (auto* node = dynamic_cast<eng::Node*>(sender)) moveHelpTo(node->getTag());
}

void HelpLayer::moveHelpTo(int index) {
    if (index == currentPage || index < 0 || index >= pageCount) return;
    const float visibleWidth = VisibleRect::getVisibleRect().size.width;
    // Moving forward shifts the strip left: from page 0 to page 2 at width 320, every page moves
    // by -640.
    const eng::Vec2 delta(visibleWidth * static_cast<float>(currentPage - index), 0.f);
    for (auto& page : pages) page->runAction(eng::MoveBy::create(moveDuration, delta));
    // Updated at once, not when the slide ends, so a tap during a slide counts from the page being
    // moved to.
    currentPage = index;
    if (showPagePoints && pagePointMarker && pagePointMenu) {
        if (auto* point = pagePointMenu->getChildByTag(currentPage)) {
            // The marker heads for an absolute position, so an unfinished slide is stopped first
            // or both would steer it.
            pagePointMarker->stopAllActions();
            pagePointMarker->runAction(
                eng::MoveTo::create(moveDuration, pagePointMenu->getPosition() + point->getPosition()));
        }
    }
}

void HelpLayer::closeHelp(eng::Ref* sender) {
    // The 0.3 s delay outlasts the 0.2 s fades below, and the callback runs before the layer is
    // removed.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::CallFunc::create([this] {
                                        if (closeCallback) closeCallback();
                                    }),
                                    eng::RemoveSelf::create(true)));
    if (auto* item = dynamic_cast<eng::MenuItem*>(sender)) {
        // Keeps a second tap on the same item from starting another closing sequence.
        item->setEnabled(false);
        item->runAction(eng::FadeOut::create(0.2f));
    }
    if (auto* content = getChildByTag(kContentTag)) content->runAction(eng::FadeOut::create(0.2f));
}
