/*
 * Builds a window-sized match layer around a tagged input layer, whose touches removeGacha turns
 * back on.
 */
#include "Match/GameLayer02.h"

#include "Input/InputLayer.h"
#include "engine/director/Director.h"
#include "engine/nodes/NodeCreate.h"

GameLayer02* GameLayer02::create() {
    auto* layer = new (std::nothrow) GameLayer02();
    return eng::detail::finishCreate(layer, layer && layer->init());
}

bool GameLayer02::init() {
    if (!eng::Node::init()) return false;
    setContentSize(eng::Director::getInstance()->getWinSize());
    // Fails init without an input layer, since the methods below find it by this tag.
    return InputLayer::addTo(this, kTagInputLayer, this) != nullptr;
}

InputLayer* GameLayer02::getInputLayer() const { return getChildByTag<InputLayer*>(kTagInputLayer); }

void GameLayer02::removeGacha() {
    if (auto* input = getInputLayer()) input->setTouchEnabled(true);
}
