#pragma once
// A full-window node that can take touches. Enabling touches registers a listener at the layer's
// scene-graph priority, so it is live only while the layer is on stage and follows its draw order.
#include <vector>

#include "engine/nodes/Node.h"

namespace eng {

class Event;
class EventListener;
class Touch;

class Layer : public Node {
public:
    enum class TouchMode { ALL_AT_ONCE, ONE_BY_ONE };

    static Layer* create();
    bool init() override;
    ~Layer() override;

    // Stays on across removal and re-adding: a listener dropped by clean-up is made again on entry.
    virtual void setTouchEnabled(bool enabled);
    [[nodiscard]] bool isTouchEnabled() const { return _touchEnabled; }
    // Takes effect at once when touches are enabled.
    virtual void setTouchMode(TouchMode mode);
    [[nodiscard]] TouchMode getTouchMode() const { return _touchMode; }
    virtual void setSwallowsTouches(bool swallows);
    [[nodiscard]] bool isSwallowsTouches() const { return _swallowsTouches; }
    // The live touch listener while touches are enabled, else nullptr.
    [[nodiscard]] EventListener* getTouchListener() const;

    void onEnter() override;

    // One-by-one mode: the layer gets a touch's moves and end only if this returns true.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

protected:
    Layer();
    void registerTouchListener();
    void unregisterTouchListener();

    RefPtr<EventListener> _touchListener;
    bool _touchEnabled = false;
    TouchMode _touchMode = TouchMode::ALL_AT_ONCE;
    bool _swallowsTouches = true;
};

// A solid colour rectangle; its colour and opacity come from the colour given.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    void draw(render::Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    LayerColor() = default;
};

}  // namespace eng
