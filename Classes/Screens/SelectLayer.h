#pragma once
// The story stage map: ten map pieces stacked upwards, one per stage group, with the fifty stage
// buttons, the player icon, Start, back and the power item frame. A plain node shown as the only
// child of its scene; it takes no touches of its own: its input layer runs in not-game mode, so
// every touch that no button claims reaches the map's drag handling. Story progress comes in and
// goes out only through the settings store.
#include <vector>

#include "Input/InputLayer.h"
#include "Input/TouchDelegate.h"
#include "engine/base/Types.h"
#include "engine/nodes/Node.h"

namespace eng {
class Label;
class Menu;
class MenuItem;
class Ref;
class Scene;
class Sprite;
}  // namespace eng

class StageSprite;

class SelectLayer : public eng::Node, public TouchDelegate {
public:
    // Children by tag (the z order equals the tag).
    static constexpr int kMapPieceTag = 0;
    static constexpr int kInputLayerTag = 2;
    static constexpr int kStageMenuTag = 3;
    static constexpr int kSaveIconZ = 4;
    static constexpr int kPlayerIconTag = 5;
    static constexpr int kStartMenuTag = 6;
    static constexpr int kBackMenuTag = 7;
    static constexpr int kDarkOverlayTag = 8;
    static constexpr int kItemFrameTag = 9;
    static constexpr int kItemUseMarkerTag = 10;
    static constexpr int kItemMenuTag = 11;
    // The game-clear black layer, or the save-slot dialog frame.
    static constexpr int kOverlayTag = 12;
    // Inside a boss button.
    static constexpr int kBossPortraitTag = 13;
    static constexpr int kItemTutorialPanelTag = 14;
    static constexpr int kItemTutorialTextTag = 15;
    static constexpr int kItemTutorialFingerTag = 16;
    static constexpr int kBannerBackTag = 17;
    static constexpr int kBannerPictureTag = 18;
    // Inside the stage menu.
    static constexpr int kFlagTag = 1;

    // A new scene holding a new stage map as its only child.
    static eng::Scene* scene();
    static SelectLayer* create();
    SelectLayer() = default;
    ~SelectLayer() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Stage group 1 to 10 of a story stage (five stages each).
    static int getGroupByLevel(int stage);
    // The piece of the stored unlocked stage's group.
    [[nodiscard]] StageSprite* getLastStage() const;
    // The stage button of a stage, or nullptr.
    [[nodiscard]] eng::MenuItem* getObjectByTag(int stage) const;
    void addPlayerIcon();

    // Buttons.
    void startLevelDebug(eng::Ref* sender);
    // Stores the tutorial choice and the stage group and fades to the loading scene.
    void startLevel(eng::Ref* sender = nullptr);
    void backTouched(eng::Ref* sender);
    void powerDown(eng::Ref* sender);
    void powerUp(eng::Ref* sender);

    // The group-name banner: a fixed one at creation, or a fade in and out after a drag.
    void showMapName(int group, bool afterDrag);
    // The player icon's move from the stage before the current one, after a won stage.
    void showJumpAnim();

    // The save-slot dialog. Nothing in the game opens it.
    void startSave(eng::Ref* sender);
    void showConfirmDialog();
    void chooseYes(eng::Ref* sender);
    void chooseNo(eng::Ref* sender);
    void addSaveSlot();
    void addSaveIcon(const eng::Vec2& position, int stage);

    // Dragging the map.
    void changeTouchStatus(InputLayer::TouchStatus /*status*/) override {}
    void changeTouchMoved(const eng::Vec2& /*delta*/) override {}
    void touchBegan(const eng::Vec2& position) override;
    void touchMoved(const eng::Vec2& position) override;
    void touchEnded(const eng::Vec2& position) override;

    [[nodiscard]] bool getIsBusy() const { return isBusy; }
    [[nodiscard]] bool getIsMoving() const { return isMoving; }
    [[nodiscard]] bool getIsDialogOpen() const { return isDialogOpen; }
    [[nodiscard]] bool isDragging() const { return _isDragging; }
    [[nodiscard]] const eng::Vec2& getLastTouch() const { return lastTouchPoint; }
    [[nodiscard]] float getLastMoveDelta() const { return lastMoveDelta; }
    [[nodiscard]] int getCurrentStage() const { return currentStage; }
    [[nodiscard]] int getShownGroup() const { return shownGroup; }
    [[nodiscard]] float getIconScale() const { return iconScale; }
    [[nodiscard]] float getStageStep() const { return stageStep; }
    [[nodiscard]] eng::Sprite* getPlayerIcon() const { return playerIcon; }
    [[nodiscard]] const std::vector<StageSprite*>& getMapPieces() const { return mapPieces; }
    [[nodiscard]] const std::vector<eng::Sprite*>& getDarkOverlays() const { return darkOverlays; }
    [[nodiscard]] const std::vector<eng::Sprite*>& getSaveIcons() const { return saveIcons; }
    [[nodiscard]] const std::vector<eng::MenuItem*>& getStageButtons() const { return stageButtons; }
    [[nodiscard]] eng::Menu* getStageMenu() const { return stageMenu; }
    [[nodiscard]] eng::Menu* getStartMenu() const { return startMenu; }
    [[nodiscard]] eng::Menu* getItemMenu() const { return itemMenu; }
    [[nodiscard]] eng::MenuItem* getPowerUpItem() const { return powerUpItem; }
    [[nodiscard]] eng::MenuItem* getPowerDownItem() const { return powerDownItem; }
    [[nodiscard]] eng::Label* getPowerUpCountLabel() const { return powerUpCountLabel; }
    [[nodiscard]] eng::Label* getPowerDownCountLabel() const { return powerDownCountLabel; }
    [[nodiscard]] eng::Sprite* getItemUseMarker() const { return itemUseMarker; }

private:
    void buildGroup(int group, float& previousTop);
    void buildStartAndBack();
    void initialScroll();
    void buildItemFrame();
    void showStoredItemChoice();
    void buildDarkOverlays();
    void startItemTutorial();
    void showItemTutorialPanels();
    void showItemTutorialFinger();
    void makeGameClearFlag(eng::MenuItem* bossButton);
    void showGameClear();
    void dismissGameClear();
    // Items: the chosen one turns white, the other grey; labels show what the match will use.
    void chooseItem(eng::MenuItem* sender, int power);

    // Every node that scrolls with the map, kept between calls: a drag moves it every step.
    [[nodiscard]] const std::vector<eng::Node*>& movingSet() const;
    // Whatever adds to or takes from the scrolling nodes calls this.
    void movingSetChanged() { movingNodesStale = true; }
    void moveMapBy(float dy);
    [[nodiscard]] bool jumpIsDue() const;
    [[nodiscard]] eng::Node* portraitOf(int bossStage) const;
    void setInputEnabled(bool enabled);

    int mapPieceCount = 10;
    eng::Vec2 lastTouchPoint;
    eng::Menu* stageMenu = nullptr;
    eng::Menu* startMenu = nullptr;
    eng::Menu* itemMenu = nullptr;
    int currentStage = 1;
    eng::Sprite* playerIcon = nullptr;
    std::vector<StageSprite*> mapPieces;
    std::vector<eng::Sprite*> darkOverlays;
    bool isMoving = false;
    float lastMoveDelta = 0.f;
    std::vector<eng::Sprite*> saveIcons;
    float stageStep = 0.f;
    std::vector<eng::MenuItem*> stageButtons;
    bool isDialogOpen = false;
    eng::Sprite* itemUseMarker = nullptr;
    eng::MenuItem* powerUpItem = nullptr;
    eng::MenuItem* powerDownItem = nullptr;
    eng::Label* powerUpCountLabel = nullptr;
    eng::Label* powerDownCountLabel = nullptr;
    bool isBusy = false;
    float iconScale = 1.f;
    int shownGroup = 0;
    bool _isDragging = false;

    mutable std::vector<eng::Node*> movingNodes;
    mutable bool movingNodesStale = true;
    // The piece a drag may not pull below the visible top, fixed when the drag begins.
    const StageSprite* dragLimit = nullptr;

    // Read once at creation, so that every step of the build sees the same progress.
    int previousStage = 0;
    bool gameClearDue = false;
};
