#pragma once
// The result screen: after a won boss stage (story) and after every endless run. A plain node
// shown as the only child of its scene; its buttons lead to the title, the stage map, another
// endless run or the host's leaderboard, and its share button hands a capture to the host.
#include <functional>
#include <string>

#include "Match/GameMode.h"
#include "engine/base/Types.h"
#include "engine/nodes/Node.h"

namespace eng {
class Label;
class Ref;
class Scene;
class Sprite;
}  // namespace eng

class ClearLayer : public eng::Node {
public:
    // The host calls the screen makes. They default to the native bridge; tests put recorders in
    // their place, since without a host every bridge call only returns its fallback.
    struct Host {
        std::function<void(int)> sceneEnter;
        std::function<void(int)> showLeaderBoard;
        std::function<void(const char*)> reportEvent;
        std::function<void(int)> reportGameCount;
        std::function<void(int)> showInterstitial;
        std::function<void()> showReview;
        std::function<bool()> permissionHeld;
        std::function<bool()> requestPermission;
        std::function<void(const char*)> shareText;
        std::function<void(const char*, const char*)> shareTextWithImage;
    };
    static Host bridgeHost();
    static void setHostForTests(Host host);
    static void resetHostForTests();
    // The engine reports the Android kind (3) on the device this library is built for.
    static void setPlatformForTests(int platform);

    static constexpr int kPlatformAndroid = 3;
    static constexpr int kSceneChildTag = 1;
    static constexpr int kBackgroundTag = 1;
    static constexpr int kLogoTag = 4;
    static constexpr int kFrameTag = 4;
    static constexpr int kCutInTag = 5;
    static constexpr int kRowMenuTag = 6;
    static constexpr int kRetryMenuTag = 7;
    static constexpr int kShareItemTag = 9;
    static constexpr int kBestHolderTag = 10;
    static constexpr int kBestLabelTag = 12;
    static constexpr int kScoreHolderTag = 15;
    static constexpr int kScoreLabelTag = 16;
    static constexpr int kNewRecordTag = 18;
    static constexpr int kParticleTag = 19;
    // A capture that keeps failing is given up after this many attempts in a row; the share then
    // goes out with the text alone.
    static constexpr int kMaxCaptureAttempts = 3;
    static constexpr const char* kShareImageFile = "tweet_img.png";
    static constexpr const char* kScreenshotFile = "screenshot.png";

    static eng::Scene* sceneWithResult(GameMode mode, bool cleared);
    static eng::Scene* sceneWithResult(GameMode mode, long long score);
    static ClearLayer* createWithResult(GameMode mode, bool cleared);
    static ClearLayer* createWithResult(GameMode mode, long long score);

    ClearLayer();
    ~ClearLayer() override;

    bool initWithResult(GameMode mode, bool cleared);
    bool initWithResult(GameMode mode, long long score);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    [[nodiscard]] virtual GameMode getGameMode() const { return _gameMode; }
    [[nodiscard]] virtual long long getScorePoint() const { return _scorePoint; }
    virtual void setScorePoint(long long score) { _scorePoint = score; }
    [[nodiscard]] virtual const std::string& getFilePath() const { return _filePath; }
    virtual void setFilePath(std::string path) { _filePath = std::move(path); }
    [[nodiscard]] virtual bool getIsGameClear() const { return _isGameClear; }
    virtual void setIsGameClear(bool cleared) { _isGameClear = cleared; }
    [[nodiscard]] virtual eng::Label* getScoreLabel() const { return _scoreLabel; }
    [[nodiscard]] virtual eng::Label* getBestTitleLabel() const { return _bestTitleLabel; }
    [[nodiscard]] virtual eng::Label* getBestLabel() const { return _bestLabel; }
    [[nodiscard]] virtual eng::Label* getBestPtLabel() const { return _bestPtLabel; }
    [[nodiscard]] virtual eng::Sprite* getNewRecord() const { return _newRecord; }

    // The y of the button row.
    [[nodiscard]] float getRowY() const { return _rowY; }

    // Button handlers.
    void titleTouched(eng::Ref* sender);
    void rankingTouched(eng::Ref* sender);
    void retryTouched(eng::Ref* sender);
    void selectTouched(eng::Ref* sender);
    void twitterTouched(eng::Ref* sender);

    // Sharing.
    void capture();
    void afterCaptured(bool succeeded, const std::string& outputFile);
    // Granted shares the stored capture; refused shares the text alone.
    void tweetWithPermission(bool granted);
    void tweet(const std::string& imagePath);
    [[nodiscard]] std::string shareText() const;
    void onPermissionResult(bool granted);

    // Kept for later use; no button reaches them.
    void callReviewPopup(float unused);
    void showInterstitialAd();
    void particleEnding();
    bool takeScreenCapture();
    std::string createResultImg();
    void createShareButton();

private:
    void readWindow();
    void initPortraitLayout();
    void initPortraitLayoutEndless();
    void setScoreLabel(float y);
    void setBestScoreLabel(float y);
    void addBackground();
    float rowYFor(float base) const;
    void applyNewRecordRule();
    void leaveTo(eng::Scene* next, const char* what);

    GameMode _gameMode = GameModeStory;
    long long _scorePoint = 0;
    std::string _filePath;
    bool _isGameClear = false;
    eng::Label* _scoreLabel = nullptr;
    eng::Label* _bestTitleLabel = nullptr;
    eng::Label* _bestLabel = nullptr;
    eng::Label* _bestPtLabel = nullptr;
    eng::Sprite* _newRecord = nullptr;
    eng::Size _winSize;
    eng::Vec2 _centre;
    int _platform = kPlatformAndroid;
    float _buttonScale = 1.f;
    float _rowY = 0.f;

    // One press shares once: at the capture's end when the permission is held, else when the
    // player has answered the permission request.
    bool _sharePending = false;
    bool _awaitingPermission = false;
    bool _captureInFlight = false;
    int _captureFailures = 0;
};
