#include "support/Player.h"

#include <algorithm>
#include <cmath>

#include "Match/Endless/GameLayerEndless.h"
#include "Match/GameScene.h"
#include "Match/Story/GameLayer03.h"
#include "Sprites/BallSprite.h"
#include "Sprites/BallSpriteEndless.h"
#include "Utils/VisibleRect.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"

namespace bench {

namespace {

enum class Phase { Down, Move, Up };

void sendTouch(Phase phase, int id, const eng::Vec2& designPoint) {
    eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
    if (!view) return;
    const eng::Vec2 screen = view->convertDesignToScreen(designPoint);
    const int ids[1] = {id};
    const float xs[1] = {screen.x};
    const float ys[1] = {screen.y};
    switch (phase) {
        case Phase::Down: view->handleTouchesBegin(1, ids, xs, ys); break;
        case Phase::Move: view->handleTouchesMove(1, ids, xs, ys); break;
        case Phase::Up: view->handleTouchesEnd(1, ids, xs, ys); break;
    }
}

// The finger that taps to start is not the one that plays.
constexpr int kTapFinger = 1;
constexpr int kPlayFinger = 0;
// Taps to start this often while the prompt waits (a boss match shows its cut-in first, with
// touches off).
constexpr long kTapEvery = 10;

// The lowest ball of `pool` on its way to the player: shown, flying and not yet returned.
template <class Ball, class Pool>
const Ball* lowestIncoming(const Pool& pool) {
    const Ball* lowest = nullptr;
    for (const Ball* ball : pool) {
        if (!ball->isVisible() || !ball->getIsFlying() || ball->getIsHit()) continue;
        if (!lowest || ball->getPositionY() < lowest->getPositionY()) lowest = ball;
    }
    return lowest;
}

}  // namespace

void touchDown(int id, const eng::Vec2& p) { sendTouch(Phase::Down, id, p); }
void touchMove(int id, const eng::Vec2& p) { sendTouch(Phase::Move, id, p); }
void touchUp(int id, const eng::Vec2& p) { sendTouch(Phase::Up, id, p); }

// --- the stage map -------------------------------------------------------------------------------

eng::Vec2 MapDragger::point() const {
    return _centre + eng::Vec2(0.f, _reach * std::sin(_step * static_cast<float>(_moves)));
}

void MapDragger::press() {
    if (_down) return;
    _down = true;
    touchDown(kPlayFinger, point());
}

void MapDragger::beforeFrame() {
    if (!_down) return;
    ++_moves;
    touchMove(kPlayFinger, point());
}

void MapDragger::release() {
    if (!_down) return;
    _down = false;
    touchUp(kPlayFinger, point());
}

// --- matches -------------------------------------------------------------------------------------

void Returner::beforeFrame() {
    auto* scene = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
    if (!scene) return;
    if (scene != _scene) {
        // A new match: the old finger went with the old scene's listeners.
        _scene = scene;
        _down = false;
        _frames = 0;
    }
    ++_frames;
    if (!scene->getIsGameStart()) {
        if (_frames % kTapEvery == 0 && scene->getChildByTag(GameScene::kTagTapStart)) {
            touchDown(kTapFinger, VisibleRect::center());
            touchUp(kTapFinger, VisibleRect::center());
        }
        return;
    }
    if (scene->getGameMode() == GameModeEndless)
        playEndless(*scene);
    else
        playStory(*scene);
}

void Returner::release() {
    if (!_down) return;
    _down = false;
    touchUp(kPlayFinger, _finger);
}

void Returner::press(const eng::Vec2& at) {
    _finger = at;
    _down = true;
    touchDown(kPlayFinger, at);
}

void Returner::moveTo(const eng::Vec2& at) {
    // Inside the screen, where a real finger stays.
    const eng::Vec2 p{std::clamp(at.x, VisibleRect::left().x + 1.f, VisibleRect::right().x - 1.f), at.y};
    if (p == _finger) return;
    _finger = p;
    touchMove(kPlayFinger, p);
}

// The story player moves by the finger's moves (kept on screen), so the finger moves by what the
// player still has to go.
void Returner::playStory(GameScene& scene) {
    GameLayer03* layer = scene.getGameLayer3();
    if (!layer || !layer->getIsStarted() || layer->getIsGameOver()) return;
    const eng::Node* player = layer->getChildByTag(GameLayer03::kTagPlayer);
    if (!player) return;
    if (!_down) press(player->getPosition());
    const BallSprite* ball = lowestIncoming<BallSprite>(layer->getRealBalls());
    if (ball) moveTo({_finger.x + ball->getPositionX() - player->getPositionX(), _finger.y});
}

// The endless player is grabbed by a touch on it and then stands where the finger is.
void Returner::playEndless(GameScene& scene) {
    GameLayerEndless* layer = scene.getGameLayerEndless();
    if (!layer || layer->getIsMissed() || layer->getIsEnded()) return;
    const eng::Node* player = layer->getChildByTag(GameLayerEndless::kTagPlayer);
    if (!player) return;
    if (!_down) press(player->getPosition());
    const BallSpriteEndless* ball = lowestIncoming<BallSpriteEndless>(layer->getRealBalls());
    if (ball) moveTo({ball->getPositionX(), _finger.y});
}

}  // namespace bench
