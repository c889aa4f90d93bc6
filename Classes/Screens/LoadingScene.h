#pragma once
// The screen before every match: loads the stage's sprite sheets one at a time behind a spinner,
// then offers a start button that opens the match scene. The sheets stay cached for the match.
#include <string>
#include <vector>

#include "engine/nodes/Scene.h"

namespace eng {
class Menu;
class Ref;
class Sprite;
class Texture2D;
}  // namespace eng

class LoadingScene : public eng::Scene {
public:
    // The settings already hold the selection mode and the stage to play.
    static eng::Scene* scene();
    static LoadingScene* create();
    LoadingScene() = default;

    bool init() override;
    void onEnter() override;

    void startLoading();
    void loadImage(int index);
    void onLoadImageDoneCallback(eng::Texture2D* texture);
    void startTouched(eng::Ref* sender);

    [[nodiscard]] int getStageNumber() const { return stageNumber; }
    [[nodiscard]] int getImageIndex() const { return imageIndex; }
    [[nodiscard]] eng::Menu* getStartMenu() const { return startMenu; }
    [[nodiscard]] eng::Sprite* getSpinnerSprite() const { return spinnerSprite; }
    [[nodiscard]] eng::Sprite* getLogoSprite() const { return logoSprite; }

    // The sheet base names a stage loads, in order: the tutorial row for stage 1 while a tutorial
    // is due, nothing for a stage outside 1..50. Reads the settings.
    [[nodiscard]] static std::vector<std::string> sheetsForStage(int stage);

private:
    void onLoadFinished();

    int imageIndex = 0;
    eng::Menu* startMenu = nullptr;
    eng::Sprite* spinnerSprite = nullptr;
    eng::Sprite* logoSprite = nullptr;
    int stageNumber = 0;
};
