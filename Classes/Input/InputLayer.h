#pragma once
// Where the player's touches enter a match. Each match layer owns one and is its TouchDelegate.
// While the match runs (or always, in not-game mode) touches go to the delegate with a left/right
// status and a move delta; before the start, the first touch that ends starts the match through
// the match scene, at most once. Cancelled touches, and touches held when touches are switched
// off (the pause), are ended for the delegate, so it never waits for an end that cannot come.
#include <map>
#include <vector>

#include "engine/nodes/Layer.h"

class GameScene;
class InputHost;
class TouchDelegate;

class InputLayer : public eng::Layer {
public:
    enum TouchStatus {
        TouchStatusNone = 1,
        TouchStatusLeft = 2,
        TouchStatusRight = 4,
    };

    static InputLayer* create();
    // How an owner takes its input layer: a new layer added with `tag` as tag and z order, touches
    // on, `delegate` set. nullptr (logged, nothing added) when it cannot be made.
    static InputLayer* addTo(eng::Node* owner, int tag, TouchDelegate* delegate);
    bool init() override;
    ~InputLayer() override;

    [[nodiscard]] virtual bool getIsNotGameLayer() const { return isNotGameLayer; }
    virtual void setIsNotGameLayer(bool notGame) { isNotGameLayer = notGame; }
    [[nodiscard]] virtual TouchDelegate* getTouchDelegate() const { return touchDelegate; }
    // Not retained.
    virtual void setTouchDelegate(TouchDelegate* delegate) { touchDelegate = delegate; }

    [[nodiscard]] TouchStatus getTouchStatus() const { return touchStatus; }
    // The layer has asked the match scene to start the match.
    [[nodiscard]] bool getIsTapStarted() const { return tapStarted; }
    // The parent of the parent when it hosts a match's input, else nullptr: what the layer asks
    // whether play runs and tells to start.
    [[nodiscard]] InputHost* getInputHost() const;
    // The same parent as the match scene, or nullptr. Defined beside the scene (Match/GameScene.cpp),
    // so that the input layer needs no header of the match.
    [[nodiscard]] GameScene* getGameScene() const;
    // Whether touches go to the delegate now.
    [[nodiscard]] bool isInGame() const;

    void setTouchStatus(const eng::Vec2& position, bool touching);
    void setTouchMoved(const eng::Vec2& position);

    // Switching touches off, or to the other mode, ends for the delegate every touch this layer
    // holds: the new listener never hears of them.
    void setTouchEnabled(bool enabled) override;
    void setTouchMode(TouchMode mode) override;
    void onExit() override;

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;
    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) override;

protected:
    InputLayer();

private:
    // The end of a touch as the delegate hears it, for ends that are not real ends.
    void endHeldTouch(const eng::Vec2& position);
    void endAllHeldTouches();
    void tapToStart();
    void multiTouchEnded(const std::vector<eng::Touch*>& touches);

    bool isNotGameLayer = false;
    bool tapStarted = false;
    TouchStatus touchStatus = TouchStatusNone;
    eng::Vec2 lastPosition;
    TouchDelegate* touchDelegate = nullptr;
    // Single-touch path: the touches this layer has claimed, by id, at their latest location.
    std::map<int, eng::Vec2> heldTouches;
};
