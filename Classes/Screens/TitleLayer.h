#pragma once
// The title screen, itself a scene: the first scene at launch, and where the result screen, the
// stage map and the pause overlay's back-to-title lead. Its two start buttons store the selection
// mode (4 story, 5 endless) that the later screens read.
#include <string>

#include "Match/GameMode.h"
#include "engine/base/Types.h"
#include "engine/nodes/Scene.h"

namespace eng {
class Event;
class Label;
class Ref;
}  // namespace eng

class TitleLayer : public eng::Scene {
public:
    // Child tags; z order equals the tag.
    enum Tag {
        TagFlash = 1,
        TagBackground = 2,
        TagLogo = 6,
        TagStartMenu = 7,
        TagRowMenu = 9,
        TagStartItem = 12,
        TagRankingItem = 13,
        TagHouseAdItem = 15,
        TagSoundItem = 16,
        TagTwitterItem = 17,
        TagBadge = 19,
        TagBestLabel = 21,
        TagHelp = 22,
        TagOpening = 23,
    };
    static constexpr int kStorySelectionMode = 4;
    static constexpr int kEndlessSelectionMode = 5;
    static constexpr int kEndlessRunStage = 50;

    // A new, initialised title screen, or nullptr when it cannot be built.
    static eng::Scene* scene();
    static TitleLayer* create();
    TitleLayer();
    ~TitleLayer() override;

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    virtual void onKeyPressed(int /*keyCode*/, eng::Event* /*event*/) {}
    virtual void onKeyReleased(int /*keyCode*/, eng::Event* /*event*/) {}

    void enableTouch();
    void setTitleMenusEnabled(bool enabled);
    void gameStart(GameMode mode);
    void gameStart();

    void startTouched(eng::Ref* sender);
    void startEndlessTouched(eng::Ref* sender);
    void rankingTouched(eng::Ref* sender);
    void soundTouched(eng::Ref* sender);
    void twitterTouched(eng::Ref* sender);
    void helpTouched(eng::Ref* sender);
    void houseAdTouched(eng::Ref* sender);
    void moreAppsTouched(eng::Ref* sender);

    void tweetWithPermission(bool withImage);
    void afterCaptured(bool succeeded, const std::string& outputPath);
    void tweet(const std::string& imagePath);

    void setNewBadge();
    [[nodiscard]] eng::Label* getBestLabel() const;

    // The share text: the title's line and the hashtag line.
    [[nodiscard]] static std::string shareText();

    [[nodiscard]] bool isPortrait() const { return portrait; }

private:
    void buildPortraitLayout();

    bool portrait = false;
    eng::Size windowSize;
    eng::Vec2 windowCenter;
};
