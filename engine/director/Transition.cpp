/*
 * Moves the stage from one scene to another over a set time. After start, advance adds up frame
 * time, switches scenes at half the duration, marks the end and reports progress, which the fade
 * turns into the opacity of a colour drawn over the shown scene. Before start, advance does
 * nothing. The incoming scene's reference leaves through takeInScene or finishNow; otherwise
 * onExit or the destructor releases it.
 */
#include "engine/director/Transition.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
// Frame times summed over a transition drift by a few ulps; this keeps 24 frames of 1/60 s at
// exactly 0.4 s.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    auto* t = new (std::nothrow) TransitionScene();
    return finishCreate(t, t && t->initWithDuration(duration, scene));
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene) {
        log("TransitionScene: no incoming scene (transition not created)");
        return false;
    }
    if (dynamic_cast<TransitionScene*>(scene)) {
        log("TransitionScene: the incoming scene is itself a transition (transition not created)");
        return false;
    }
    if (!Scene::init()) return false;
    // A negative, infinite or NaN duration becomes 0, so the first advance both switches and
    // finishes.
    _duration = std::isfinite(duration) ? std::max(0.f, duration) : 0.f;
    _inScene = scene;
    _inScene->retain();
    return true;
}

TransitionScene::~TransitionScene() {
    if (_outScene) _outScene->release();
    if (_inScene) _inScene->release();
}

void TransitionScene::start(Scene* outgoing) {
    if (_started) {
        log("TransitionScene: started twice (ignored)");
        // The caller has already handed over its reference, so even an ignored call must release
        // it.
        if (outgoing) outgoing->release();
        return;
    }
    _started = true;
    _outScene = outgoing;
    if (_outScene == _inScene && _outScene) {
        // Fading a scene into itself: keep it on stage and skip the exit and re-entry.
        _outScene->release();
        _outScene = nullptr;
        _switched = true;
    }
    if (_outScene) _outScene->onExitTransitionDidStart();
    onProgress(0.f);
}

// The pointer is cleared before the exit callbacks, so getShownScene already gives the incoming
// scene and onExit cannot release the old one twice.
void TransitionScene::switchScenes() {
    _switched = true;
    if (Scene* out = _outScene) {
        _outScene = nullptr;
        out->onExit();
        out->cleanup();
        out->release();
    }
    if (_inScene && !_inScene->isRunning()) _inScene->onEnter();
}

void TransitionScene::advance(float dt) {
    if (!_started || _done) return;
    _elapsed += std::max(0.f, dt);
    // Testing the midpoint before the end lets one long frame pass both. With a duration of 0.5, a
    // first step of 0.3 switches and reports 0.6; a step of 0.6 also finishes.
    if (!_switched && _elapsed + kTimeEpsilon >= _duration / 2.0) switchScenes();
    if (_switched && _elapsed + kTimeEpsilon >= _duration) _done = true;
    onProgress(_duration > 0.f ? static_cast<float>(std::min(1.0, _elapsed / _duration)) : 1.f);
}

Scene* TransitionScene::finishNow() {
    if (!_switched) switchScenes();
    _done = true;
    onProgress(1.f);
    return takeInScene();
}

// Clears the pointer without releasing, so the reference taken in initWithDuration becomes the
// caller's; a second call returns null.
Scene* TransitionScene::takeInScene() {
    Scene* in = _inScene;
    _inScene = nullptr;
    return in;
}

void TransitionScene::onExit() {
    Scene::onExit();
    // Torn down before its end (another replace, or the director going away): whichever scene is
    // still held leaves the stage with it.
    if (Scene* out = _outScene) {
        _outScene = nullptr;
        out->onExit();
        out->cleanup();
        out->release();
    }
    if (Scene* in = _inScene) {
        _inScene = nullptr;
        // Before the midpoint the incoming scene may not have entered, so it exits only if
        // running.
        if (in->isRunning()) in->onExit();
        in->cleanup();
        in->release();
    }
}

void TransitionScene::visit(std::uint64_t& counter) {
    Scene::visit(counter);
    // The shared counter runs on from the transition's own nodes into the shown scene.
    if (Scene* shown = getShownScene()) shown->visit(counter);
}

void TransitionScene::visit(render::Renderer& renderer, const AffineTransform& parentToWorld) {
    Scene::visit(renderer, parentToWorld);
    if (Scene* shown = getShownScene()) shown->visit(renderer, parentToWorld);
    drawCover(renderer);
}

void TransitionFade::drawCover(render::Renderer& renderer) {
    if (_fadeOpacity == 0) return;
    // Far beyond any visible rectangle; the frame clips it to the design area's viewport.
    constexpr float kFar = 1e5f;
    render::Vertex quad[4];
    render::setQuad(quad, AffineTransform{}, {-kFar, -kFar, kFar, kFar}, _fadeColor, _fadeOpacity);
    renderer.addQuad(render::DrawState{}, quad);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* t = new (std::nothrow) TransitionFade();
    return finishCreate(t, t && t->initWithDuration(duration, scene, color));
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    if (!TransitionScene::initWithDuration(duration, scene)) return false;
    _fadeColor = color;
    return true;
}

void TransitionFade::onProgress(float t) {
    // Rises to 1 at the midpoint and falls back: 0.25 and 0.75 both give 0.5, which rounds to
    // opacity 128.
    const float cover = t < 0.5f ? t * 2.f : (1.f - t) * 2.f;
    _fadeOpacity = static_cast<std::uint8_t>(std::lround(std::clamp(cover, 0.f, 1.f) * 255.f));
}

}  // namespace eng
