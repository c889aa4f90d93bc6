#pragma once
// The result panel a story layer slides over the table when its match is decided: the win or
// lose picture, the diamond reward counted up onto the stored diamonds, the close button, the
// rewarded-video offer once enough play time has gathered, and the hand-over to the match scene's
// chance game at 30 diamonds or more. The story layer, its tutorial and the ramp story layer each
// hold one; the layer keeps the handlers the buttons and the host's report call.
#include <functional>
#include <string>
#include <utility>

namespace eng {
class EventCustom;
class EventListenerCustom;
class Label;
class Menu;
class Node;
class Ref;
class Sprite;
}  // namespace eng

class InputLayer;
class MenuItemSpriteFrame;

class ResultPanel {
public:
    // Children of the layer; each tag is also the child's z order.
    static constexpr int kTagPicture = 17;
    static constexpr int kTagMenu = 19;
    static constexpr int kTagChanceBanner = 20;
    static constexpr int kChancePrice = 30;
    // Play time after which the panel offers a rewarded video.
    static constexpr float kVideoOfferAfter = 180.f;
    static constexpr int kVideoReward = 10;

    // What the panel needs of its layer.
    struct Host {
        eng::Node* layer = nullptr;
        const char* owner = "";
        // The panel offers the video and keeps the play timer (the tutorial match does neither).
        bool offersVideo = true;
        std::function<void(eng::Ref*)> onClose;
        std::function<void(eng::Ref*)> onVideo;
        // A "Video_Completed" report while the offer has been taken.
        std::function<void(eng::EventCustom*)> onVideoReport;
        std::function<InputLayer*()> input;
    };

    ResultPanel() = default;
    ResultPanel(const ResultPanel&) = delete;
    ResultPanel& operator=(const ResultPanel&) = delete;
    // Before the first use, once the layer knows what it is (its create step).
    void attach(Host layerHost) { host = std::move(layerHost); }

    // Slides the panel in for a match won or lost, counts the reward up 0.5 s later and, after
    // enough play, offers the video; the play timer is saved.
    void show(bool won);
    // Stores the match reward once, whichever comes first: its count-up or the panel going away.
    void storePendingReward();
    // With 30 diamonds or more: input and the menu off, the chance banner, then the chance game.
    void chanceCheck();
    // The chance game has closed: input and the menu back, the stored diamonds shown.
    void giveBack();
    // The video button: "SE_Enter.mp3", a video if the host starts one (else the music resumes and
    // a message box says why), the report listener, and the offer gone from the panel.
    void takeOffer();
    // True when the host started a rewarded video (the music then pauses).
    static bool showVideoAd();
    // True for a report of a finished video, once: the listener goes with it.
    bool acceptVideoReport(eng::EventCustom* event);
    // The video's reward: stored at once, counted up from the count before it.
    void payVideo();
    // The layer leaves the stage: the reward is stored and the report listener goes.
    void leave();
    void showCount(int diamonds) const;
    // "+<n>": a reward as the plus label shows it.
    [[nodiscard]] static std::string rewardText(int diamonds);

    [[nodiscard]] eng::Label* getPlusLabel() const { return plusLabel; }
    [[nodiscard]] eng::Label* getDiamondLabel() const { return diamondLabel; }
    [[nodiscard]] eng::Sprite* getMovieSprite() const { return movieSprite; }
    [[nodiscard]] eng::Menu* getMenu() const;
    [[nodiscard]] MenuItemSpriteFrame* getCloseButton() const { return closeButton; }
    [[nodiscard]] MenuItemSpriteFrame* getVideoButton() const { return videoButton; }
    [[nodiscard]] int getPendingReward() const { return pendingReward; }

private:
    // The win or lose picture, the reward and the diamond frame (each nullptr when missing).
    struct Pictures {
        eng::Sprite* result = nullptr;
        eng::Sprite* reward = nullptr;
        eng::Sprite* frame = nullptr;
    };

    // The steps of show(), in order.
    [[nodiscard]] Pictures addPictures(bool won) const;
    void addLabels(bool won, eng::Sprite* frame);
    void startCountUp(bool won);
    void addButtons(const eng::Sprite* frame);
    void offerVideo();
    void slideIn(const Pictures& pictures) const;

    eng::Sprite* addPicture(const char* frame) const;
    void countUp(bool won);
    void removeListener();

    Host host;
    eng::Label* plusLabel = nullptr;
    eng::Label* diamondLabel = nullptr;
    eng::Sprite* movieSprite = nullptr;
    MenuItemSpriteFrame* closeButton = nullptr;
    MenuItemSpriteFrame* videoButton = nullptr;
    eng::EventListenerCustom* videoListener = nullptr;
    int pendingReward = 0;
};
