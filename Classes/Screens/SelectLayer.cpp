/*
 * Builds and runs the stage-select map: ten stacked map pieces with five stage buttons each, a
 * player icon, two power items and the banners and overlays above them. Setup goes from the lowest
 * piece upward and reads the stored progress to decide what is lit, flagged or darkened. The
 * pieces, the button menu, the player icon, the dark overlays and the save icons are separate
 * nodes, so a scroll must shift them together through movingSet. A few flags (isBusy, isMoving,
 * isDialogOpen, _isDragging) keep touches, timed actions and overlays apart. Choices go straight
 * into PrivateUserDefault, from which the next scene takes the stage to play.
 */
#include "Screens/SelectLayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "Bridge/NativeInterface.h"
#include "Match/StageFile.h"
#include "Screens/LoadingScene.h"
#include "Screens/StageSprite.h"
#include "Screens/TitleLayer.h"
#include "Utils/GameViewHelper.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SceneChange.h"
#include "Utils/SoundManager.h"
#include "Utils/StageResources.h"
#include "Utils/VisibleRect.h"
#include "Widgets/MenuItemSpriteFrame.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"


namespace {

constexpr int kStageCount = 50;
constexpr int kGroupCount = 10;
constexpr int kStagesPerGroup = 5;
// While a tutorial is due and the stored step has this value, Start stays hidden and the item
// tutorial runs; startItemTutorial then stores the value plus one.
constexpr int kItemTutorialStep = 2;
constexpr float kFadeSeconds = 0.8f;
// Lift of a boss portrait while the player icon stands on its button. addPlayerIcon,
// startLevelDebug and showJumpAnim apply it on top of the resting height set in buildGroup.
constexpr float kPortraitRaise = 10.f;
// These three values are written to the store as the item choice, so renumbering them would change
// what an already stored choice means.
constexpr int kPowerNone = 0;
constexpr int kPowerDown = 1;
constexpr int kPowerUp = 2;
constexpr int kMapFont = 2;
constexpr int kTextFont = 5;

// Button height factors below the piece's top, boss first (k = 5, 4, 3, 2, 1).
constexpr std::array<float, 5> kButtonFactors = {1.4f, 2.9f, 4.4f, 5.9f, 7.4f};
// Each factor is 0.2 larger than its counterpart above, so the last group's buttons sit a fifth of
// a button height lower on their piece.
constexpr std::array<float, 5> kLastGroupButtonFactors = {1.6f, 3.1f, 4.6f, 6.1f, 7.6f};

// True for 5, 10 and so on up to 50, the last stage of each group.
bool isBossStage(int stage) { return stage % kStagesPerGroup == 0; }

void playEnter() { SoundManager::getInstance()->playSound("SE_Enter.mp3", false, 1.f, 0.f, 1.f); }

// A missing frame still gives a node (empty, zero size), so the build never holds a null.
eng::Sprite* makeSprite(const std::string& frame) {
    if (auto* sprite = eng::Sprite::createWithSpriteFrameName(frame)) return sprite;
    return eng::Sprite::create();
}

// These four measure the bounding box. Where a child is placed inside its parent, the code takes
// the parent's content size instead.
float heightOf(const eng::Node* node) { return node->getBoundingBox().size.height; }
float widthOf(const eng::Node* node) { return node->getBoundingBox().size.width; }
float topOf(const eng::Node* node) { return node->getBoundingBox().getMaxY(); }
float bottomOf(const eng::Node* node) { return node->getBoundingBox().getMinY(); }

// A label can be null when its font fails to load in buildItemFrame; the count is then simply not
// shown.
void setCount(eng::Label* label, int count) {
    if (label) label->setString(std::to_string(count));
}

// A stored 0 is read as 1 and a stored 73 as 50. The store itself is left as it is here.
int storedCurrentStage() {
    // A corrupted store must still name a stage that has a button.
    return std::clamp(PrivateUserDefault::getCurrentStage(), 1, kStageCount);
}

}  // namespace

eng::Scene* SelectLayer::scene() {
    auto* scene = eng::Scene::create();
    auto* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

SelectLayer* SelectLayer::create() { return eng::createAutoreleased<SelectLayer>(); }

// Balances the retain in addPlayerIcon.
SelectLayer::~SelectLayer() {
    if (playerIcon) playerIcon->release();
}

int SelectLayer::getGroupByLevel(int stage) { return stageGroup(stage); }

// The order of the steps matters. Buttons must exist before the icon looks for its anchor, and the
// icon before initialScroll searches for the piece under it. The Start and item menus must exist
// before showGameClear disables them. The dark overlays are placed after the scroll and before
// showJumpAnim, which has to move them along with the map.
bool SelectLayer::init() {
    if (!eng::Node::init()) return false;
    InputLayer* input = InputLayer::addTo(this, kInputLayerTag, this);
    if (!input) return false;
    input->setIsNotGameLayer(true);

    mapPieceCount = kGroupCount;
    isMoving = isDialogOpen = isBusy = _isDragging = false;

    // Runs once per store: it gives a save slot to the first stage of each group (1, 6, 11 up to
    // 46) and clears the slot of the others.
    if (PrivateUserDefault::getIsFirstGame()) {
        PrivateUserDefault::setIsFirstGame(false);
        for (int stage = 1; stage <= kStageCount; ++stage) {
            PrivateUserDefault::setSaveSlot(stage, stage % kStagesPerGroup == 1);
        }
    }

    currentStage = storedCurrentStage();
    previousStage = PrivateUserDefault::getPreviousStage();
    // Read before the groups are built, because buildGroup uses it to choose the last boss's flag;
    // the stored flag is cleared further down.
    gameClearDue = PrivateUserDefault::getShowGameClear();

    stageMenu = eng::Menu::create();
    if (!stageMenu) return false;
    // With the menu at zero, a button's position equals its position in this layer. That holds
    // only until the map scrolls, as the menu itself then moves; later code has to convert through
    // world space.
    stageMenu->setPosition(eng::Vec2::ZERO);
    addChild(stageMenu, kStageMenuTag, kStageMenuTag);
    movingSetChanged();
    const float top = VisibleRect::top().y;
    // Only these two exact visible heights shrink the stage buttons, flags and player icon.
    // showJumpAnim also tests iconScale to size its boss jump.
    iconScale = (top == 427.f || top == 480.f) ? 0.8f : 1.f;

    // Carries the top edge of one piece to the next call, so the groups must be built in ascending
    // order.
    float previousTop = 0.f;
    for (int group = 1; group <= mapPieceCount; ++group) buildGroup(group, previousTop);

    buildStartAndBack();
    addPlayerIcon();
    // The first group already stands at the top of the screen, so stages 1 to 5 need no scroll.
    if (PrivateUserDefault::getCurrentStage() > kStagesPerGroup) initialScroll();
    buildItemFrame();
    if (gameClearDue) showGameClear();
    // From stage 46 on, the last group is open and no piece lies above it to be darkened. Up to 45
    // the overlays cover what follows the reachable part.
    if (PrivateUserDefault::getUnlockedStage() <= kStageCount - kStagesPerGroup) buildDarkOverlays();
    showJumpAnim();

    if (PrivateUserDefault::getShowMapName() && !gameClearDue) {
        // showMapName does not set isBusy itself but clears it when the banner has faded, so the
        // caller sets it first. On a game-clear visit the banner is skipped and its stored flag
        // kept for a later one.
        isBusy = true;
        showMapName(getGroupByLevel(currentStage), false);
        PrivateUserDefault::setShowMapName(false);
    }
    PrivateUserDefault::setShowGameClear(false);
    // touchEnded compares against this, so a drag that settles on the same group brings up no
    // banner.
    shownGroup = getGroupByLevel(storedCurrentStage());
    return true;
}

// Puts one piece on top of the previous one, overlapping it by one unit, and returns its top in
// previousTop. Group 1 is then shifted so that its top meets the visible top. With a visible top
// of 480 and pieces 600 tall, piece 1 is first centred at 299 and moved to 180; piece 2 is centred
// at 480 - 1 + 300 = 779, with its bottom at 479.
void SelectLayer::buildGroup(int group, float& previousTop) {
    const eng::Vec2 centre = VisibleRect::center();
    const float visibleTop = VisibleRect::top().y;
    StageSprite* piece = StageSprite::create(group);
    if (!piece) {
        eng::log("SelectLayer: map piece %d has no picture; an empty piece stands in", group);
        piece = StageSprite::createEmpty(group);
    }
    piece->setPosition(centre.x, previousTop - 1.f + heightOf(piece) / 2.f);
    addChild(piece, kMapPieceTag, kMapPieceTag);
    if (group == 1) piece->setPositionY(piece->getPositionY() + visibleTop - topOf(piece));
    mapPieces.push_back(piece);
    movingSetChanged();
    const float pieceTop = topOf(piece);
    previousTop = pieceTop;

    // Group 2 gives 5, so its stages are 6 to 10.
    const int base = kStagesPerGroup * (group - 1);
    const auto& factors = group == kGroupCount ? kLastGroupButtonFactors : kButtonFactors;
    for (int k = kStagesPerGroup; k >= 1; --k) {
        const int stage = base + k;
        const bool boss = k == kStagesPerGroup;
        const bool unlocked = PrivateUserDefault::getIsStageUnlock(stage);
        const std::string frame = std::string(boss ? "main_select_stage_boss" : "main_select_stage_normal") +
                                  (unlocked ? ".png" : "_off.png");
        // A locked stage gets the "_off" picture but still reacts to taps; startLevelDebug is what
        // turns them down.
        auto* button = MenuItemSpriteFrame::create(frame, frame, this, &SelectLayer::startLevelDebug);
        // A stage without a button is left out of stageButtons, so getObjectByTag returns null for
        // it and its callers have to check.
        if (!button) continue;
        button->setScale(iconScale);
        // The boss (k = 5) takes factor 0 and the first stage factor 4. For stage 3 and a button
        // 40 high, the button lies 4.4 * 40 = 176 below the top of the piece.
        button->setPosition(centre.x, pieceTop - heightOf(button) * factors[kStagesPerGroup - k]);
        // The tag is the stage number; startLevelDebug reads it back from the tapped button.
        stageMenu->addChild(button, stage, stage);

        if (boss) {
            eng::Sprite* portrait = makeSprite("main_select_enemy_" + std::to_string(stage / kStagesPerGroup) + ".png");
            const eng::Size size = button->getContentSize();
            // Stands the portrait's lower edge on the middle of the button, in the button's own
            // coordinates. startLevelDebug repeats this formula to lower raised portraits, so both
            // must change together.
            portrait->setPosition(size.width / 2.f, size.height / 2.f + heightOf(portrait) * 0.5f);
            // The portrait appears one stage ahead of its button. The boss of stage 10 shows once
            // stage 9 is unlocked or current, even while button 10 still has its locked picture.
            const bool shown = currentStage >= stage || currentStage + 1 == stage || unlocked ||
                               PrivateUserDefault::getUnlockedStage() >= stage - 1;
            portrait->setVisible(shown);
            button->addChild(portrait, kBossPortraitTag, kBossPortraitTag);

            if (group == kGroupCount && gameClearDue) {
                // On the game-clear visit the last boss gets a flag that drops in, instead of one
                // that stands there from the start.
                makeGameClearFlag(button);
            } else if (PrivateUserDefault::getIsStageUnlock(stage + 1)) {
                // A boss stage is flagged once the stage after it is unlocked: stage 5 as soon as
                // 6 is open. The flag has no callback and sits in the stage menu so that it
                // scrolls with the buttons.
                auto* flag = MenuItemSpriteFrame::create("main_select_flag.png", "main_select_flag.png", "");
                if (flag) {
                    flag->setScale(iconScale);
                    flag->setPosition(centre.x / 2.f, bottomOf(button) + heightOf(flag) * 0.35f);
                    stageMenu->addChild(flag, kFlagTag, kFlagTag);
                }
            }
        }
        stageButtons.push_back(button);
    }
    if (group == 2) {
        const eng::MenuItem* first = getObjectByTag(1);
        const eng::MenuItem* second = getObjectByTag(2);
        // The distance between stages 1 and 2 serves as the height of a boss jump in showJumpAnim.
        // From the factors it is (7.4 - 5.9) button heights, so 60 for a button 40 high.
        if (first && second) stageStep = second->getPositionY() - first->getPositionY();
    }
}

void SelectLayer::buildStartAndBack() {
    const eng::Vec2 centre = VisibleRect::center();
    const float adHeight = GameViewHelper::getAdHeight();

    auto* start = MenuItemSpriteFrame::create("main_select_btn_start.png", "main_select_btn_start.png", this,
                                              &SelectLayer::startLevel);
    // Without its picture the menu is still created, only empty, so the layout below and the later
    // calls that enable or disable it have a node to work on.
    startMenu = start ? eng::Menu::create(start) : eng::Menu::create();
    if (start) start->setSelectedColor(eng::Color3B::GRAY);
    if (PrivateUserDefault::getShowTutorial() && PrivateUserDefault::getTutorialStep() == kItemTutorialStep) {
        // The player has to tap an item first; chooseItem makes the menu visible again.
        startMenu->setVisible(false);
    }
    // Measured from the top of the ad area: an ad 50 high and a button 60 high give y = 95.
    startMenu->setPosition(centre.x, adHeight + (start ? heightOf(start) : 0.f) * 0.75f);
    startMenu->alignItemsHorizontallyWithPadding(15.f);
    addChild(startMenu, kStartMenuTag, kStartMenuTag);

    auto* back = MenuItemSpriteFrame::create("select_backtitle.png", "select_backtitle.png", this,
                                             &SelectLayer::backTouched);
    auto* backMenu = back ? eng::Menu::create(back) : eng::Menu::create();
    if (back) {
        // Anchored at its left edge, so that x = 0 puts the whole button inside the screen.
        back->setAnchorPoint(eng::Vec2(0.f, 0.5f));
        back->setSelectedColor(eng::Color3B::GRAY);
    }
    backMenu->setPosition(0.f, adHeight + (back ? heightOf(back) : 0.f) * 0.75f);
    addChild(backMenu, kBackMenuTag, kBackMenuTag);
}

// Decides both where the icon starts and whether it moves. Stage 1 is excluded because there is no
// button before it to jump from.
bool SelectLayer::jumpIsDue() const { return previousStage != currentStage && currentStage != 1; }

// Puts the icon on the current stage or, when a jump is due, on the stage just before it, whatever
// previousStage holds: with previous 3 and current 7 it starts on 6. Button positions are used
// unconverted, which works because the stage menu has not been scrolled yet.
void SelectLayer::addPlayerIcon() {
    if (playerIcon) return;
    const bool jump = jumpIsDue();
    eng::MenuItem* anchor = getObjectByTag(jump ? currentStage - 1 : currentStage);
    eng::Sprite* icon = makeSprite("main_select_player.png");
    icon->setScale(iconScale);
    eng::Vec2 position = VisibleRect::center();
    if (!anchor) {
        // The icon then stays at the centre of the screen and the store is not touched.
        eng::log("SelectLayer: no stage button for the player icon (stage %d)", currentStage);
    } else if (jump) {
        position = anchor->getPosition() + eng::Vec2(0.f, heightOf(icon) * 0.25f);
    } else {
        const bool boss = isBossStage(anchor->getTag());
        if (boss) {
            if (eng::Node* portrait = portraitOf(anchor->getTag())) {
                // The portrait makes way for the icon, which on a boss button sits lower (0.3 of
                // its height) than on a normal one (0.5).
                portrait->setPositionY(portrait->getPositionY() + kPortraitRaise);
            }
        }
        position = anchor->getPosition() + eng::Vec2(0.f, heightOf(icon) * (boss ? 0.3f : 0.5f));
        // Replaces an out-of-range stored stage by the clamped one, since startLevel reads the
        // store directly. In the jump case showJumpAnim does this.
        PrivateUserDefault::setCurrentStage(anchor->getTag());
    }
    icon->setPosition(position);
    addChild(icon, kPlayerIconTag, kPlayerIconTag);
    // Keeps the pointer valid independently of the node tree until the destructor releases it.
    icon->retain();
    playerIcon = icon;
    movingSetChanged();
}

// Follows the icon, not the current stage, so before a jump into a new group the map still shows
// the group being left. The first piece containing the icon is aligned with the visible top: a top
// at 1079 with 480 visible moves the map by -599.
void SelectLayer::initialScroll() {
    if (!playerIcon) return;
    const float visibleTop = VisibleRect::top().y;
    for (StageSprite* piece : mapPieces) {
        if (!piece->getBoundingBox().containsPoint(playerIcon->getPosition())) continue;
        shownGroup = piece->getLevel();
        moveMapBy(-(topOf(piece) - visibleTop));
        return;
    }
}

void SelectLayer::buildItemFrame() {
    const float right = VisibleRect::right().x;
    const float top = VisibleRect::top().y;
    eng::Sprite* frame = makeSprite("main_select_frame_item.png");
    const float w = widthOf(frame);
    const float h = heightOf(frame);
    // Leaves a fifth of the frame's width free on the right and 0.3 of its height at the top.
    frame->setPosition(right - w / 2.f - w * 0.2f, top - h / 2.f - h * 0.3f);
    addChild(frame, kItemFrameTag, kItemFrameTag);
    const eng::Rect box = frame->getBoundingBox();

    itemMenu = eng::Menu::create();
    itemMenu->setPosition(eng::Vec2::ZERO);
    addChild(itemMenu, kItemMenuTag, kItemMenuTag);
    const std::string& font = StageResources::getFont(kMapFont);

    // Puts the count in the icon's lower right corner. The label is a child of this layer, not of
    // the item, so graying the item does not act on it directly.
    auto placeLabel = [this, &font](eng::MenuItem* icon, int count) {
        eng::Label* label = eng::Label::createWithBMFont(font, std::to_string(count), eng::TextHAlignment::LEFT, 0,
                                                         eng::Vec2::ZERO);
        if (!label) return label;
        const eng::Rect iconBox = icon->getBoundingBox();
        label->setPosition(iconBox.getMaxX() - widthOf(label) / 2.f, iconBox.getMinY() + heightOf(label) / 2.f);
        addChild(label, kItemMenuTag, kItemMenuTag);
        return label;
    };

    auto* down = MenuItemSpriteFrame::create("main_select_frame_item_icon_1.png", "main_select_frame_item_icon_1.png",
                                             this, &SelectLayer::powerDown);
    down->setPosition(box.getMidX(), box.getMaxY() - heightOf(down) * 1.1f);
    // The colour is state as well as look: chooseItem treats a white item as the chosen one. Both
    // items therefore start gray.
    down->setColor(eng::Color3B::GRAY);
    itemMenu->addChild(down);
    powerDownItem = down;

    itemUseMarker = makeSprite("main_select_frame_item_use.png");
    const eng::Rect downBox = down->getBoundingBox();
    // Centres the marker in the gap between the frame's left edge and the icon, nudged right by 5
    // % of the icon's width. Only its height changes later, when it moves to the chosen row.
    itemUseMarker->setPosition(box.getMinX() + (downBox.getMinX() - box.getMinX()) / 2.f + downBox.size.width * 0.05f,
                               down->getPositionY());
    addChild(itemUseMarker, kItemUseMarkerTag, kItemUseMarkerTag);
    itemUseMarker->setVisible(false);

    const int downCount = PrivateUserDefault::getPowerDown();
    powerDownCountLabel = placeLabel(down, downCount);
    // An item with none left cannot be tapped, so chooseItem has no count of zero to lower.
    if (downCount == 0) down->setEnabled(false);

    auto* up = MenuItemSpriteFrame::create("main_select_frame_item_icon_2.png", "main_select_frame_item_icon_2.png",
                                           this, &SelectLayer::powerUp);
    up->setPosition(box.getMidX(), box.getMinY() + heightOf(up) * 1.2f);
    up->setColor(eng::Color3B::GRAY);
    itemMenu->addChild(up);
    powerUpItem = up;
    const int upCount = PrivateUserDefault::getPowerUp();
    powerUpCountLabel = placeLabel(up, upCount);
    if (upCount == 0) up->setEnabled(false);

    // Must come after both items, their labels and the marker exist, as it writes to them.
    showStoredItemChoice();
    if (PrivateUserDefault::getShowTutorial() && PrivateUserDefault::getTutorialStep() == kItemTutorialStep) {
        startItemTutorial();
    }
}

// The next match uses the stored choice, so the map shows it instead of "none"; a choice of an
// item no longer owned is dropped.
void SelectLayer::showStoredItemChoice() {
    const int stored = PrivateUserDefault::getIsUsingSuperPower();
    if (stored == kPowerNone) return;
    const bool down = stored == kPowerDown;
    const int count = down ? PrivateUserDefault::getPowerDown() : PrivateUserDefault::getPowerUp();
    if (count <= 0) {
        PrivateUserDefault::setIsUsingSuperPower(kPowerNone);
        return;
    }
    eng::MenuItem* item = down ? powerDownItem : powerUpItem;
    item->setColor(eng::Color3B::WHITE);
    itemUseMarker->setVisible(true);
    itemUseMarker->setPositionY(item->getBoundingBox().getMidY());
    // The chosen item is shown as if already spent: with 3 owned the label reads 2, while the
    // stored count stays 3.
    setCount(down ? powerDownCountLabel : powerUpCountLabel, count - 1);
}

void SelectLayer::buildDarkOverlays() {
    const float centreX = VisibleRect::center().x;
    const StageSprite* last = getLastStage();
    if (!last) return;
    eng::Sprite* first = makeSprite("select_back_dark_1.png");
    // Lets the overlay reach 15 % of its height down over the last reachable piece, which hides
    // the seam: at a height of 200 its centre is 70 above the edge and 30 overlap.
    first->setPosition(centreX, topOf(last) + heightOf(first) * 0.35f);
    addChild(first, kDarkOverlayTag, kDarkOverlayTag);
    darkOverlays.push_back(first);
    eng::Sprite* second = makeSprite("select_back_dark_2.png");
    // Stacked on the first overlay with one unit of overlap, like the map pieces.
    second->setPosition(centreX, topOf(first) + heightOf(second) / 2.f - 1.f);
    addChild(second, kDarkOverlayTag, kDarkOverlayTag);
    darkOverlays.push_back(second);
    movingSetChanged();
}

void SelectLayer::onEnter() {
    eng::Node::onEnter();
    onSceneEnter(HostSceneSelect);
}

void SelectLayer::onExit() { eng::Node::onExit(); }

// Gives the piece of the highest unlocked stage, which is the upper limit for dragging. Both the
// group and the index are clamped, so an odd stored value still yields a piece; null means there
// are no pieces.
StageSprite* SelectLayer::getLastStage() const {
    if (mapPieces.empty()) return nullptr;
    const int unlocked = PrivateUserDefault::getUnlockedStage();
    const auto index = static_cast<std::size_t>(std::clamp(getGroupByLevel(unlocked), 1, kGroupCount) - 1);
    return mapPieces[std::min(index, mapPieces.size() - 1)];
}

// Searches the button list instead of the menu's children, so a flag in the same menu cannot be
// mistaken for a stage.
eng::MenuItem* SelectLayer::getObjectByTag(int stage) const {
    for (eng::MenuItem* button : stageButtons) {
        if (button->getTag() == stage) return button;
    }
    return nullptr;
}

eng::Node* SelectLayer::portraitOf(int bossStage) const {
    const eng::MenuItem* button = getObjectByTag(bossStage);
    return button ? button->getChildByTag(kBossPortraitTag) : nullptr;
}

// Returns a cached list that is rebuilt only when marked stale. Any change to the overlays,
// pieces, save icons, stage menu or player icon must be followed by movingSetChanged, or the list
// misses a node or keeps a removed one. Buttons and flags are not listed because they move with
// the stage menu; listing them would shift them twice.
const std::vector<eng::Node*>& SelectLayer::movingSet() const {
    if (!movingNodesStale) return movingNodes;
    movingNodesStale = false;
    movingNodes.assign(darkOverlays.begin(), darkOverlays.end());
    movingNodes.insert(movingNodes.end(), mapPieces.begin(), mapPieces.end());
    movingNodes.insert(movingNodes.end(), saveIcons.begin(), saveIcons.end());
    if (stageMenu) movingNodes.push_back(stageMenu);
    if (playerIcon) movingNodes.push_back(playerIcon);
    return movingNodes;
}

// Shifts at once, without an action, for dragging and for the first scroll.
void SelectLayer::moveMapBy(float dy) {
    for (eng::Node* node : movingSet()) node->setPositionY(node->getPositionY() + dy);
}

void SelectLayer::setInputEnabled(bool enabled) {
    if (auto* input = getChildByTag<InputLayer*>(kInputLayerTag)) input->setTouchEnabled(enabled);
}

// --- touches ---------------------------------------------------------------------------------

void SelectLayer::touchBegan(const eng::Vec2& position) {
    // An open dialog has to be ruled out here, because it carries the same overlay tag that the
    // game-clear check below takes for the ending.
    if (_isDragging || isMoving || isDialogOpen) return;
    // Touches on the item frame must not start dragging the map behind it.
    if (const eng::Node* frame = getChildByTag(kItemFrameTag)) {
        if (frame->getBoundingBox().containsPoint(position)) return;
    }
    // Stands before the overlay check so that the ending cannot be tapped away until its timeline
    // has cleared isBusy.
    if (isBusy) return;
    if (getChildByTag(kOverlayTag)) {
        dismissGameClear();
        return;
    }
    _isDragging = true;
    lastTouchPoint = position;
    // Progress cannot change during a drag, so the store is read once for all its moves.
    dragLimit = getLastStage();
}

void SelectLayer::touchMoved(const eng::Vec2& position) {
    if (isMoving || isDialogOpen || isBusy || !_isDragging) return;
    // Negative when the finger moves up. From 300 to 320, d is -20 and the map moves up by 20,
    // following the finger; touchEnded uses the sign as the direction of the drag.
    const float d = lastTouchPoint.y - position.y;
    lastMoveDelta = d;
    lastTouchPoint = position;
    moveMapBy(-d);
    if (!mapPieces.empty()) {
        const float bottom = bottomOf(mapPieces.front());
        // Pulls the map back down when the lowest piece would leave a gap at the bottom edge of
        // the screen.
        if (bottom > 0.f) moveMapBy(-bottom);
    }
    if (dragLimit) {
        const float visibleTop = VisibleRect::top().y;
        const float top = topOf(dragLimit);
        // Stops the map when the top of the last reachable piece would drop below the visible top.
        // As it runs second, this limit wins if both apply.
        if (top < visibleTop) moveMapBy(visibleTop - top);
    }
    lastTouchPoint = position;
}

// Snaps the map to one piece after a drag. The search starts at the end the map was dragged
// towards: from the lowest piece when the finger moved up, otherwise from the highest. The first
// piece whose centre is within one screen height of a reference point is taken, and isMoving
// blocks new drags until it has settled.
void SelectLayer::touchEnded(const eng::Vec2& /*position*/) {
    if (isDialogOpen || isBusy || isMoving || !_isDragging) return;
    _isDragging = false;
    isMoving = true;
    float offset = 0.f;
    int group = 0;

    const eng::Vec2 centre = VisibleRect::center();
    const float visibleTop = VisibleRect::top().y;
    const bool movedUp = lastMoveDelta < 0.f;
    const eng::Vec2 reference = movedUp ? centre + eng::Vec2(centre.x, centre.y / 2.f)
                                        : centre - eng::Vec2(centre.x, centre.y / 2.f);
    auto consider = [&](const StageSprite* piece) {
        if ((piece->getPosition() - reference).length() >= 2.f * centre.y) return false;
        // The distance that brings the piece's top to the visible top. With 480 visible, a piece
        // 600 tall at y = 250 gives (480 - 300) - 250 = -70.
        offset = (visibleTop - heightOf(piece) / 2.f) - piece->getPositionY();
        group = piece->getLevel();
        return true;
    };
    if (movedUp) {
        for (auto it = mapPieces.begin(); it != mapPieces.end() && !consider(*it); ++it) {}
    } else {
        for (auto it = mapPieces.rbegin(); it != mapPieces.rend() && !consider(*it); ++it) {}
    }

    // A remainder of one unit or less is left alone, without sound or movement.
    if (offset != 0.f && std::fabs(offset) > 1.f) {
        SoundManager::getInstance()->playSound("SE_Move_1.mp3", false, 1.f, 0.f, 1.f);
        for (eng::Node* node : movingSet()) node->runAction(eng::MoveBy::create(0.25f, eng::Vec2(0.f, offset)));
    }
    // Waits longer than the 0.25 s snap, so the nodes are at rest before input or a banner
    // follows. Group 0 means that no piece was within reach.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this, group] {
        isMoving = false;
        if (group != shownGroup && group != 0 && !isBusy) {
            isBusy = true;
            showMapName(group, true);
        }
    })));
}

// --- the group-name banner -------------------------------------------------------------------

void SelectLayer::showMapName(int group, bool afterDrag) {
    // Remembered here so that the next drag is compared with the group last announced.
    shownGroup = group;
    auto* back = eng::LayerColor::create(eng::Color4B(0, 0, 0, 255));
    eng::Sprite* picture = makeSprite("map_name_" + std::to_string(group) + ".png");
    picture->setPosition(VisibleRect::center());
    addChild(back, kBannerBackTag, kBannerBackTag);
    addChild(picture, kBannerPictureTag, kBannerPictureTag);
    auto* done = eng::CallFunc::create([this] { isBusy = false; });
    // On entry the black cover is opaque from the first frame and hides the map for 2 s; input is
    // released after 2.25 s.
    if (!afterDrag) {
        back->runAction(eng::Sequence::create(eng::DelayTime::create(2.f), eng::FadeOut::create(0.25f)));
        picture->runAction(eng::Sequence::create(eng::DelayTime::create(2.f), eng::FadeOut::create(0.25f), done));
        return;
    }
    back->setOpacity(0);
    picture->setOpacity(0);
    back->runAction(eng::Sequence::create(eng::FadeIn::create(0.25f), eng::DelayTime::create(1.4f),
                                          eng::FadeOut::create(0.25f), eng::RemoveSelf::create()));
    // The banner after a drag lasts 0.25 + 1.4 + 0.25 = 1.9 s. Clearing isBusy comes before
    // RemoveSelf, which takes away the node running this sequence.
    picture->runAction(eng::Sequence::create(eng::FadeIn::create(0.25f), eng::DelayTime::create(1.4f),
                                             eng::FadeOut::create(0.25f), done, eng::RemoveSelf::create()));
}

// --- stage choice, Start and back ------------------------------------------------------------

void SelectLayer::startLevelDebug(eng::Ref* sender) {
    // A tap on a stage only selects it and sends the icon there; the match is opened by
    // startLevel.
    if (isBusy || isMoving) return;
    auto* tapped = dynamic_cast<eng::MenuItem*>(sender);
    if (!tapped) return;
    const int stage = tapped->getTag();
    if (!PrivateUserDefault::getIsStageUnlock(stage) || stage == currentStage) return;

    playEnter();
    // Stored at once, since startLevel takes the stage from the store and not from the icon's
    // position.
    PrivateUserDefault::setCurrentStage(stage);
    currentStage = stage;
    eng::MenuItem* button = getObjectByTag(stage);
    if (!button || !playerIcon) return;
    isMoving = true;
    // The stage menu has moved with the map while the icon belongs to this layer, so the button's
    // own position cannot be used as the target.
    const eng::Vec2 world = button->getParent()->convertToWorldSpace(button->getPosition());
    eng::Vec2 target;
    if (!isBossStage(stage)) {
        // Moving to a normal stage puts each boss portrait back at its resting place. The position
        // is absolute, so repeating it for a portrait that was not raised changes nothing.
        for (int boss = kStagesPerGroup; boss <= kStageCount; boss += kStagesPerGroup) {
            eng::MenuItem* bossButton = getObjectByTag(boss);
            eng::Node* portrait = bossButton ? bossButton->getChildByTag(kBossPortraitTag) : nullptr;
            if (!portrait) continue;
            const eng::Size size = bossButton->getContentSize();
            portrait->setPosition(size.width / 2.f, size.height / 2.f + portrait->getContentSize().height / 2.f);
        }
        target = world + eng::Vec2(0.f, heightOf(playerIcon) * 0.5f);
    } else {
        if (eng::Node* portrait = button->getChildByTag(kBossPortraitTag)) {
            portrait->runAction(eng::MoveBy::create(0.25f, eng::Vec2(0.f, kPortraitRaise)));
        }
        target = world + eng::Vec2(0.f, heightOf(playerIcon) * 0.3f);
    }
    // The target is a fixed point on the screen, so isMoving must hold off drags until the icon
    // has arrived.
    playerIcon->runAction(eng::Sequence::create(eng::MoveTo::create(0.25f, target),
                                                eng::CallFunc::create([this] { isMoving = false; })));
}

void SelectLayer::startLevel(eng::Ref* /*sender*/) {
    // The panel check keeps the match from starting while the item tutorial still waits for a tap.
    if (isBusy || getChildByTag(kItemTutorialPanelTag)) return;
    const int stage = PrivateUserDefault::getCurrentStage();
    // Every start of stage 1 plays the tutorial layer.
    PrivateUserDefault::setShowTutorial(false);
    if (stage == 1) PrivateUserDefault::setShowTutorial(true);
    PrivateUserDefault::setCurrentGroup(getGroupByLevel(stage));
    playEnter();
    // The tutorial flag and the group must be stored before this call, because the loading scene
    // chooses its sheets from the settings.
    fadeToScene(LoadingScene::scene(), kFadeSeconds, "SelectLayer");
}

void SelectLayer::backTouched(eng::Ref* /*sender*/) {
    playEnter();
    fadeToScene(TitleLayer::scene(), kFadeSeconds, "SelectLayer");
}

// --- power items and their tutorial ----------------------------------------------------------

void SelectLayer::powerDown(eng::Ref* sender) { chooseItem(dynamic_cast<eng::MenuItem*>(sender), kPowerDown); }

void SelectLayer::powerUp(eng::Ref* sender) { chooseItem(dynamic_cast<eng::MenuItem*>(sender), kPowerUp); }

// Switches one item on or off and keeps at most one chosen. With 3 down and 2 up items and "up"
// chosen, the labels read 3 and 1; tapping "down" turns them into 2 and 2, grays "up" and stores
// kPowerDown. A second tap restores 3 and stores kPowerNone.
void SelectLayer::chooseItem(eng::MenuItem* sender, int power) {
    if (eng::Node* start = getChildByTag(kStartMenuTag)) start->setVisible(true);
    // The tap that ends the tutorial also chooses the item. This must precede the isBusy check, as
    // the tutorial itself holds isBusy and would block the tap.
    if (getChildByTag(kItemTutorialPanelTag)) {
        for (int tag : {kItemTutorialPanelTag, kItemTutorialTextTag, kItemTutorialFingerTag}) removeChildByTag(tag);
        isBusy = false;
    }
    if (isBusy || !sender) return;

    playEnter();
    const bool down = power == kPowerDown;
    eng::MenuItem* other = down ? powerUpItem : powerDownItem;
    eng::Label* ownLabel = down ? powerDownCountLabel : powerUpCountLabel;
    const int ownCount = down ? PrivateUserDefault::getPowerDown() : PrivateUserDefault::getPowerUp();
    // The other item can no longer be the chosen one after this tap, so its label returns to the
    // full count in either branch.
    setCount(down ? powerUpCountLabel : powerDownCountLabel,
             down ? PrivateUserDefault::getPowerUp() : PrivateUserDefault::getPowerDown());

    if (sender->getColor() == eng::Color3B::WHITE) {
        if (itemUseMarker) itemUseMarker->setVisible(false);
        sender->setColor(eng::Color3B::GRAY);
        PrivateUserDefault::setIsUsingSuperPower(kPowerNone);
        setCount(ownLabel, ownCount);
        return;
    }
    sender->setColor(eng::Color3B::WHITE);
    if (itemUseMarker) {
        itemUseMarker->setVisible(true);
        itemUseMarker->setPositionY(sender->getBoundingBox().getMidY());
    }
    if (other) other->setColor(eng::Color3B::GRAY);
    PrivateUserDefault::setIsUsingSuperPower(power);
    setCount(ownLabel, ownCount - 1);
}

void SelectLayer::startItemTutorial() {
    isBusy = true;
    // Stored before the panels appear, so the tutorial is not started again on the next visit even
    // if the player leaves now.
    PrivateUserDefault::setTutorialStep(kItemTutorialStep + 1);
    runAction(eng::Sequence::create(eng::DelayTime::create(0.25f), eng::CallFunc::create([this] {
                                        showItemTutorialPanels();
                                    }),
                                    eng::DelayTime::create(0.25f),
                                    eng::CallFunc::create([this] { showItemTutorialFinger(); })));
}

// Slides both pictures in from beyond the right edge: at a width of 320 they start at x = 480.
// While the node with the panel tag exists, chooseItem and startLevel regard the tutorial as
// running.
void SelectLayer::showItemTutorialPanels() {
    const float startX = VisibleRect::right().x * 1.5f;
    const eng::Vec2 centre = VisibleRect::center();
    const bool shortScreen = VisibleRect::top().y == 427.f;
    const std::pair<const char*, int> panels[] = {{"main_tutorial_back_2.png", kItemTutorialPanelTag},
                                                  {"main_tutorial_text_7.png", kItemTutorialTextTag}};
    for (const auto& [frame, tag] : panels) {
        eng::Sprite* picture = makeSprite(frame);
        picture->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        // On the 427 screen the pictures sit half their height lower, with their upper edge at the
        // centre.
        picture->setPosition(startX, shortScreen ? centre.y - heightOf(picture) / 2.f : centre.y);
        addChild(picture, tag, tag);
        picture->runAction(eng::MoveTo::create(0.25f, eng::Vec2(centre.x, picture->getPositionY())));
    }
}

void SelectLayer::showItemTutorialFinger() {
    // The tutorial is over once an item was tapped.
    if (!getChildByTag(kItemTutorialPanelTag)) return;
    const eng::Node* frame = getChildByTag(kItemFrameTag);
    if (!frame) return;
    const eng::Rect box = frame->getBoundingBox();
    eng::Sprite* finger = makeSprite("main_tutorial_finger.png");
    finger->setRotation(90.f);
    const float h = finger->getContentSize().height;
    const float w = finger->getContentSize().width;
    // Points at the lower row, the "up" item, if one is owned, and otherwise at the upper row.
    const float y = PrivateUserDefault::getPowerUp() > 0 ? box.getMidY() - h * 0.5f : box.getMidY() + h * 0.5f;
    finger->setPosition(box.getMinX() - w / 2.f, y);
    addChild(finger, kItemTutorialFingerTag, kItemTutorialFingerTag);
    // Swings 10 units back and forth until chooseItem removes the node.
    finger->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::MoveBy::create(0.5f, eng::Vec2(10.f, 0.f)), eng::MoveBy::create(0.5f, eng::Vec2(-10.f, 0.f)))));
}

// --- return from a match ---------------------------------------------------------------------

void SelectLayer::showJumpAnim() {
    // Moves the icon from the previous button to the current stage in one of three ways: with a
    // scroll into a new group, as a straight rise onto a boss, or as a plain move to the next
    // button.
    if (!jumpIsDue() || !playerIcon) return;
    eng::MenuItem* button = getObjectByTag(currentStage);
    if (!button) return;
    PrivateUserDefault::setCurrentStage(button->getTag());
    const float iconHeight = heightOf(playerIcon);
    // True for 6, 11 and so on up to 46, where the icon leaves a boss and the map has to move on
    // by one piece.
    const bool groupChange = currentStage % kStagesPerGroup == 1 && currentStage > 1;

    if (groupChange && mapPieces.size() > 1) {
        // The scroll uses absolute targets, so a drag in between would pull the nodes apart. Input
        // returns after the icon has landed, 0.25 + 0.5 + 2.25 + 0.25 = 3.25 s later.
        setInputEnabled(false);
        const float pieceHeight = heightOf(mapPieces[1]);
        for (eng::Node* node : movingSet()) {
            const eng::Vec2 target(node->getPositionX(), node->getPositionY() - pieceHeight);
            auto* scroll = eng::Sequence::create(eng::DelayTime::create(0.25f), eng::MoveTo::create(0.5f, target));
            if (node != playerIcon) {
                node->runAction(scroll);
                continue;
            }
            // The icon first scrolls with the map, then hops. Its target is computed only here
            // because the button's place on the screen has changed with the scroll. The further
            // 2.25 s let an entry banner, which fades in that time, disappear before the hop.
            node->runAction(eng::Sequence::create(scroll, eng::CallFunc::create([this, button, iconHeight] {
                const eng::Vec2 world = button->getParent()->convertToWorldSpace(button->getPosition());
                playerIcon->runAction(eng::Sequence::create(
                    eng::DelayTime::create(2.25f),
                    eng::MoveTo::create(0.25f, world + eng::Vec2(0.f, iconHeight * 0.5f)),
                    eng::CallFunc::create([this] { setInputEnabled(true); })));
            })));
        }
        return;
    }
    if (isBossStage(currentStage)) {
        if (eng::Node* portrait = button->getChildByTag(kBossPortraitTag)) {
            portrait->setPositionY(portrait->getPositionY() + kPortraitRaise);
        }
        // Slightly less than a full step: with a step of 60 the icon rises 50 at full scale and 55
        // at the reduced one.
        const float rise = stageStep - (iconScale == 1.f ? 10.f : 5.f);
        playerIcon->runAction(
            eng::Sequence::create(eng::DelayTime::create(0.25f), eng::MoveBy::create(0.5f, eng::Vec2(0.f, rise))));
        return;
    }
    const eng::Vec2 world = button->getParent()->convertToWorldSpace(button->getPosition());
    playerIcon->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.25f), eng::MoveTo::create(0.5f, world + eng::Vec2(0.f, iconHeight * 0.5f))));
}

// --- the game-clear ending -------------------------------------------------------------------

void SelectLayer::makeGameClearFlag(eng::MenuItem* bossButton) {
    auto* flag = MenuItemSpriteFrame::create("main_select_flag.png", "main_select_flag.png", "");
    if (!flag) return;
    flag->setScale(iconScale);
    const float flagHeight = heightOf(flag);
    // Starts two flag heights above the button's bottom edge and drops by 1.65 after half a
    // second. It ends at 0.35, the same resting height as the flags in buildGroup: for a height of
    // 40, 80 - 66 = 14.
    flag->setPosition(VisibleRect::center().x / 2.f, bottomOf(bossButton) + flagHeight * 2.f);
    flag->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f),
                                          eng::MoveBy::create(0.5f, eng::Vec2(0.f, -flagHeight * 1.65f))));
    stageMenu->addChild(flag, kFlagTag, kFlagTag);
}

void SelectLayer::showGameClear() {
    SoundManager* sound = SoundManager::getInstance();
    sound->stopBackgroundMusic();
    // dismissGameClear must enable the same three menus again.
    for (eng::Menu* menu : {stageMenu, startMenu, itemMenu}) {
        if (menu) menu->setEnabled(false);
    }
    isBusy = true;
    sound->playSound("SE_clear.mp3", false, 1.f, 0.f, 1.f);
    runAction(eng::Sequence::create(eng::DelayTime::create(2.f), eng::CallFunc::create([] {
        SoundManager::getInstance()->playSound("SE_Cheer.mp3", false, 1.f, 0.f, 1.f);
    })));

    const eng::Vec2 centre = VisibleRect::center();
    const eng::Vec2 top = VisibleRect::top();
    auto* black = eng::LayerColor::create(eng::Color4B(0, 0, 0, 0));
    addChild(black, kOverlayTag, kOverlayTag);
    // Releases isBusy after 0.75 + 0.5 + 3 = 4.25 s; from then on a tap outside the item frame
    // reaches dismissGameClear.
    black->runAction(eng::Sequence::create(eng::DelayTime::create(0.75f), eng::FadeTo::create(0.5f, 150),
                                           eng::DelayTime::create(3.f),
                                           eng::CallFunc::create([this] { isBusy = false; })));

    eng::ParticleSystemQuad* rain = eng::ParticleSystemQuad::create("particle_rain.plist");
    if (rain) {
        // Hidden until the logo has arrived at 1.25 s. Rain, logo and text are children of the
        // black layer, so removing that one node ends the whole show.
        rain->setVisible(false);
        rain->setPosition(top);
        rain->setScale(0.5f);
        black->addChild(rain);
    }
    eng::Sprite* logo = makeSprite("ending_logo_gameclear.png");
    const float logoHeight = heightOf(logo);
    // Starts just above the visible top and comes to rest with its lower edge at the centre.
    logo->setPosition(top.x, top.y + logoHeight / 2.f);
    black->addChild(logo);
    logo->runAction(eng::Sequence::create(eng::DelayTime::create(0.75f),
                                          eng::MoveTo::create(0.5f, eng::Vec2(centre.x, centre.y + logoHeight / 2.f)),
                                          eng::CallFunc::create([rain] {
                                              if (rain) rain->setVisible(true);
                                          })));
    eng::Label* text = eng::Label::createWithTTF("あなたが最強の卓球ファイターです！", StageResources::getFont(kTextFont),
                                                 18.f, eng::Size::ZERO, eng::TextHAlignment::LEFT,
                                                 eng::TextVAlignment::TOP);
    if (text) {
        text->setPosition(centre.x + 5.f, centre.y - heightOf(text) * 2.f);
        text->setOpacity(0);
        black->addChild(text);
        // A fade of zero length makes the text appear at once, at the moment the logo lands.
        text->runAction(eng::Sequence::create(eng::DelayTime::create(1.25f), eng::FadeIn::create(0.f)));
    }
}

void SelectLayer::dismissGameClear() {
    removeChildByTag(kOverlayTag);
    for (eng::Menu* menu : {stageMenu, startMenu, itemMenu}) {
        if (menu) menu->setEnabled(true);
    }
    // Brings music back after showGameClear stopped it.
    SoundManager::getInstance()->playBackgroundMusic("BGM_Title.mp3", true);
}

// --- the save-slot dialog --------------------------------------------------------------------

void SelectLayer::startSave(eng::Ref* /*sender*/) {
    if (isBusy) return;
    playEnter();
    showConfirmDialog();
}

void SelectLayer::showConfirmDialog() {
    if (startMenu) startMenu->setEnabled(false);
    // Keeps touchBegan from dragging the map behind the dialog; chooseNo resets it.
    isDialogOpen = true;
    eng::Sprite* frame = makeSprite("main_select_popup_frame.png");
    frame->setPosition(VisibleRect::center());
    addChild(frame, kOverlayTag, kOverlayTag);
    const eng::Size size = frame->getContentSize();

    if (eng::Label* text = eng::Label::createWithTTF("動画を見てセーブしますか？", StageResources::getFont(kTextFont), 20.f,
                                                     eng::Size::ZERO, eng::TextHAlignment::LEFT,
                                                     eng::TextVAlignment::TOP)) {
        text->setPosition(size.width / 2.f, size.height * 0.65f);
        frame->addChild(text);
    }
    auto* yes = MenuItemSpriteFrame::create("main_select_popup_btn_yes.png", "main_select_popup_btn_yes.png", this,
                                            &SelectLayer::chooseYes);
    auto* no = MenuItemSpriteFrame::create("main_select_popup_btn_no.png", "main_select_popup_btn_no.png", this,
                                           &SelectLayer::chooseNo);
    if (!yes || !no) return;
    yes->setSelectedColor(eng::Color3B::GRAY);
    no->setSelectedColor(eng::Color3B::GRAY);
    auto* menu = eng::Menu::create(yes, no);
    menu->setPosition(size.width / 2.f, heightOf(yes));
    menu->alignItemsHorizontallyWithPadding(25.f);
    frame->addChild(menu);
}

void SelectLayer::chooseYes(eng::Ref* sender) {
    // Closes the dialog in the same way as "no", including the sound and the Start menu, before
    // the slot is moved.
    chooseNo(sender);
    addSaveSlot();
}

void SelectLayer::chooseNo(eng::Ref* /*sender*/) {
    playEnter();
    removeChildByTag(kOverlayTag);
    isDialogOpen = false;
    if (startMenu) startMenu->setEnabled(true);
}

// Keeps one save slot per group by moving it to the current stage. For stage 8, first is 6, so
// slots 6 to 10 are cleared and 8 is set. Nothing happens if the stage already holds the slot.
void SelectLayer::addSaveSlot() {
    if (!getObjectByTag(currentStage) || PrivateUserDefault::getSaveSlot(currentStage)) return;
    // The whole group of the current stage, a boss stage included.
    const int first = kStagesPerGroup * (getGroupByLevel(currentStage) - 1) + 1;
    for (int stage = first; stage < first + kStagesPerGroup; ++stage) PrivateUserDefault::setSaveSlot(stage, false);
    for (eng::Sprite* icon : saveIcons) icon->removeFromParentAndCleanup(true);
    saveIcons.clear();
    // Must follow directly, as the cached moving list still points to the icons just removed.
    movingSetChanged();
    // Comes after the loop, which also clears this stage's own entry.
    PrivateUserDefault::setSaveSlot(currentStage, true);
}

// Adds an icon only for a stage that holds a slot, raised by 0.35 of its height above the given
// position. It joins the moving set, without which it would stay behind when the map scrolls.
void SelectLayer::addSaveIcon(const eng::Vec2& position, int stage) {
    if (!PrivateUserDefault::getSaveSlot(stage)) return;
    eng::Sprite* icon = makeSprite("main_select_save.png");
    icon->setPosition(position.x, position.y + heightOf(icon) * 0.35f);
    addChild(icon, kSaveIconZ, stage);
    saveIcons.push_back(icon);
    movingSetChanged();
}
