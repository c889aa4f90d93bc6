#pragma once
// The scene-graph node: transform, colour and opacity, children ordered by local z with stable
// insertion order, enter/exit hooks, and the node's own actions and scheduled callbacks.
// Layers and scenes ignore their anchor for positioning (they are placed from their bottom left).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

namespace render {
class Renderer;
}
class Action;
class ActionManager;
class GLProgram;
class Scheduler;
class EventDispatcher;
class Scene;
class Touch;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- hierarchy ---------------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    // The first child with the tag in z-then-insertion order, or nullptr.
    [[nodiscard]] Node* getChildByTag(int tag) const;
    template <class T>
    [[nodiscard]] T getChildByTag(int tag) const { return dynamic_cast<T>(getChildByTag(tag)); }
    [[nodiscard]] Node* getChildByName(const std::string& name) const;
    // Sorted by local z order, equal z kept in insertion order.
    [[nodiscard]] const std::vector<Node*>& getChildren() const { return _children; }
    [[nodiscard]] std::size_t getChildrenCount() const { return _children.size(); }
    [[nodiscard]] Node* getParent() const { return _parent; }

    void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    // No-op (with no log) when no child has the tag.
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);

    [[nodiscard]] int getLocalZOrder() const { return _localZOrder; }
    // Re-sorts the node within its parent.
    virtual void setLocalZOrder(int z);
    [[nodiscard]] int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    [[nodiscard]] const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name) { _name = name; }

    // --- geometry ----------------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    [[nodiscard]] const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    [[nodiscard]] float getPositionX() const { return _position.x; }
    [[nodiscard]] float getPositionY() const { return _position.y; }

    virtual void setAnchorPoint(const Vec2& anchor);
    [[nodiscard]] const Vec2& getAnchorPoint() const { return _anchorPoint; }
    [[nodiscard]] Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    [[nodiscard]] const Size& getContentSize() const { return _contentSize; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    [[nodiscard]] bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale (the uniform scale when both are equal).
    [[nodiscard]] float getScale() const { return _scaleX; }
    [[nodiscard]] float getScaleX() const { return _scaleX; }
    [[nodiscard]] float getScaleY() const { return _scaleY; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    [[nodiscard]] float getRotation() const { return _rotation; }

    virtual void setVisible(bool visible) { _visible = visible; }
    [[nodiscard]] bool isVisible() const { return _visible; }
    // This node and every ancestor are visible.
    [[nodiscard]] bool isVisibleInTree() const;

    // (0, 0, content size) mapped by the node-to-parent transform; valid for hidden nodes too.
    [[nodiscard]] Rect getBoundingBox() const;
    // The same rectangle through every ancestor's transform: the axis-aligned box the node's
    // content covers in world (design) points.
    [[nodiscard]] Rect getWorldBoundingBox() const;
    [[nodiscard]] const AffineTransform& getNodeToParentTransform() const;
    [[nodiscard]] AffineTransform getNodeToWorldTransform() const;
    [[nodiscard]] AffineTransform getWorldToNodeTransform() const;
    [[nodiscard]] Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    [[nodiscard]] Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    [[nodiscard]] Vec2 convertTouchToNodeSpace(const Touch* touch) const;

    // --- colour and opacity ------------------------------------------------------------------
    virtual void setOpacity(std::uint8_t opacity);
    [[nodiscard]] std::uint8_t getOpacity() const { return _realOpacity; }
    // The opacity after cascading from ancestors that cascade.
    [[nodiscard]] std::uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setCascadeOpacityEnabled(bool enabled);
    [[nodiscard]] bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity);

    virtual void setColor(const Color3B& color);
    [[nodiscard]] const Color3B& getColor() const { return _realColor; }
    [[nodiscard]] const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setCascadeColorEnabled(bool enabled);
    [[nodiscard]] bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // --- life cycle --------------------------------------------------------------------------
    // Overrides must call the base. onEnter runs when the node joins the running scene's tree
    // (children first get theirs after the parent's), onExit when it leaves.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops the node's actions, schedules and listeners, recursively.
    virtual void cleanup();
    [[nodiscard]] bool isRunning() const { return _running; }
    // Running and past the end of the entering transition.
    [[nodiscard]] bool isTransitionFinished() const { return _transitionFinished; }
    // The scene at the root of this node's tree, or nullptr.
    [[nodiscard]] Scene* getScene() const;

    // --- actions -----------------------------------------------------------------------------
    // Actions run before the node is running wait for it to enter.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(std::uint32_t tag);
    void stopAllActionsByTag(std::uint32_t tag);
    [[nodiscard]] Action* getActionByTag(std::uint32_t tag) const;
    [[nodiscard]] std::size_t getNumberOfRunningActions() const;

    // --- scheduling --------------------------------------------------------------------------
    // The per-frame update(dt); scheduling it twice is harmless.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    // Timed callbacks by key; scheduling an existing key updates its interval, repeat and delay.
    void schedule(const std::function<void(float)>& callback, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    [[nodiscard]] bool isScheduled(const std::string& key) const;

    // Pauses or resumes this node's own actions, schedules and touch listeners (not its children's).
    virtual void pause();
    virtual void resume();

    [[nodiscard]] Scheduler* getScheduler() const;
    [[nodiscard]] ActionManager* getActionManager() const;
    [[nodiscard]] EventDispatcher* getEventDispatcher() const;

    void setUserData(void* data) { _userData = data; }
    [[nodiscard]] void* getUserData() const { return _userData; }

    // The node's class as the code names it (for dumps and logs), e.g. "Sprite" for engine kinds, the plain class name for subclasses.
    [[nodiscard]] std::string getClassName() const;
    // Draw order rank used by scene-graph touch priority (set during the last visit()).
    [[nodiscard]] std::uint64_t getDrawOrder() const { return _drawOrder; }
    // Walks the tree in draw order (negative z children, self, the rest), numbering nodes.
    virtual void visit(std::uint64_t& counter);
    // Draws this subtree now into the render target being drawn (between a render texture's
    // begin() and end()), from the node's own parent space; otherwise it only walks it. Touch and
    // event dispatch re-rank the running scene before use, so this never disturbs their order.
    void visit();

    // --- drawing -----------------------------------------------------------------------------
    // Draws the visible subtree in draw order (negative z children, self, the rest); a hidden
    // node hides its children too.
    virtual void visit(render::Renderer& renderer, const AffineTransform& parentToWorld);
    // Hands the node's own content to the renderer; `nodeToWorld` maps its content space to design
    // points. Plain nodes draw nothing.
    virtual void draw(render::Renderer& renderer, const AffineTransform& nodeToWorld);
    // The program the node draws with (retained); null: its kind's standard program.
    virtual void setGLProgram(GLProgram* program);
    [[nodiscard]] GLProgram* getGLProgram() const { return _glProgram.get(); }

protected:
    Node();
    void markTransformDirty();
    virtual void insertChild(Node* child, int z);

    Node* _parent = nullptr;
    std::vector<Node*> _children;

    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    float _rotation = 0.f;
    bool _ignoreAnchorPointForPosition = false;
    bool _visible = true;
    bool _running = false;
    int _localZOrder = 0;
    std::uint64_t _orderOfArrival = 0;
    int _tag = INVALID_TAG;
    std::string _name;
    void* _userData = nullptr;

    std::uint8_t _realOpacity = 255;
    std::uint8_t _displayedOpacity = 255;
    Color3B _realColor;
    Color3B _displayedColor;
    bool _cascadeOpacityEnabled = false;
    bool _cascadeColorEnabled = false;

    mutable AffineTransform _transform;
    mutable bool _transformDirty = true;
    std::uint64_t _drawOrder = 0;
    bool _transitionFinished = false;
    RefPtr<GLProgram> _glProgram;

    // Held from construction, so a node outliving the director still tears itself down safely.
    RefPtr<Scheduler> _scheduler;
    RefPtr<ActionManager> _actionManager;
    RefPtr<EventDispatcher> _eventDispatcher;

private:
    bool _detaching = false;  // guards a removal re-entered from the child's own exit hook

    void detachChild(Node* child, bool cleanup);
    // Logs (naming the caller) and returns false for a null child or one of another parent.
    bool isOwnChild(const Node* child, const char* who) const;
    void addChildHelper(Node* child, int localZOrder, int tag, bool setTag);
    void sortChildren();
};

}  // namespace eng
