/*
 * Sets up the story match layer at window size with its input layer, and lets removeGacha restore
 * touch input.
 */
#include "Match/GameLayer03.h"

#include "Input/InputLayer.h"
#include "engine/director/Director.h"
#include "engine/nodes/NodeCreate.h"

GameLayer03* GameLayer03::create() {
    auto* layer = new (std::nothrow) GameLayer03();
    return eng::detail::finishCreate(layer, layer && layer->init());
}

bool GameLayer03::init() {
    if (!eng::Node::init()) return false;
    setContentSize(eng::Director::getInstance()->getWinSize());
    return InputLayer::addTo(this, kTagInputLayer, this) != nullptr;
}

InputLayer* GameLayer03::getInputLayer() const { return getChildByTag<InputLayer*>(kTagInputLayer); }

// Does nothing if the tagged input layer is gone.
void GameLayer03::removeGacha() {
    if (auto* input = getInputLayer()) input->setTouchEnabled(true);
}
