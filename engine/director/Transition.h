#pragma once
// Scene transitions. A transition is itself a scene: the director runs it in place of the old
// scene and hands the new scene over when it ends.
//
// Timeline of a transition of duration d started by replaceScene(transition) in frame F:
//   frame F+1   the transition becomes the running scene; the outgoing scene (the scene running
//               at that moment) gets onExitTransitionDidStart and stays on stage, so its
//               actions and updates keep ticking;
//   at d / 2    (end of the frame where the elapsed time reaches it) the outgoing scene exits
//               (onExit, cleanup) and is released, and the incoming scene enters (onEnter), so
//               the old scene runs until the switch and the two are never on stage together;
//   at d        the incoming scene becomes the director's running scene, gets
//               onEnterTransitionDidFinish, and the transition is released.
// No touch begins while a transition runs (one claimed before it may end while its claimer is
// still on stage); a director pause freezes it.
#include "engine/base/Types.h"
#include "engine/nodes/Scene.h"

namespace eng {

class TransitionScene : public Scene {
public:
    static TransitionScene* create(float duration, Scene* scene);
    bool initWithDuration(float duration, Scene* scene);
    ~TransitionScene() override;

    [[nodiscard]] float getDuration() const { return _duration; }
    [[nodiscard]] float getElapsed() const { return static_cast<float>(_elapsed); }
    [[nodiscard]] Scene* getInScene() const { return _inScene; }
    // The scene being faded out, until it exits at the midpoint.
    [[nodiscard]] Scene* getOutScene() const { return _outScene; }
    // The scene on screen: the outgoing one until the midpoint, then the incoming one.
    [[nodiscard]] Scene* getShownScene() const { return _outScene ? _outScene : (_switched ? _inScene : nullptr); }
    // True once the outgoing scene has left and the incoming one entered.
    [[nodiscard]] bool isSwitched() const { return _switched; }
    [[nodiscard]] bool isDone() const { return _done; }

    // --- driven by the director --------------------------------------------------------------
    // Takes over the director's reference to the outgoing scene (may be null).
    void start(Scene* outgoing);
    void advance(float dt);
    // Ends the transition at once (switching if it had not yet); returns the incoming scene with
    // a reference for the caller, on stage but without onEnterTransitionDidFinish.
    Scene* finishNow();
    // Hands the incoming scene and its reference to the caller at the end.
    Scene* takeInScene();

    void onExit() override;
    using Scene::visit;
    void visit(std::uint64_t& counter) override;
    // Draws the shown scene, then the transition's own cover over it.
    void visit(render::Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    TransitionScene() = default;
    virtual void drawCover(render::Renderer&) {}
    // Progress of the whole transition, 0 to 1, after each step.
    virtual void onProgress(float) {}

private:
    void switchScenes();

    Scene* _inScene = nullptr;
    Scene* _outScene = nullptr;
    float _duration = 0.f;
    double _elapsed = 0.0;
    bool _started = false;
    bool _switched = false;
    bool _done = false;
};

// Fades the outgoing scene to a colour over the first half and the incoming scene in from it
// over the second half.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
    bool initWithDuration(float duration, Scene* scene, const Color3B& color);

    [[nodiscard]] const Color3B& getFadeColor() const { return _fadeColor; }
    // Opacity of the colour over the scenes: 0 -> 255 in the first half, 255 -> 0 in the second.
    [[nodiscard]] std::uint8_t getFadeOpacity() const { return _fadeOpacity; }

protected:
    TransitionFade() = default;
    void onProgress(float t) override;
    // The fade colour at the fade opacity over the whole frame.
    void drawCover(render::Renderer& renderer) override;

private:
    Color3B _fadeColor = Color3B::BLACK;
    std::uint8_t _fadeOpacity = 0;
};

}  // namespace eng
