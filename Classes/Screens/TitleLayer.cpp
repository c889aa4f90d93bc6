#include "Screens/TitleLayer.h"

#include "Bridge/NativeInterface.h"

eng::Scene* TitleLayer::scene() { return create(); }

TitleLayer* TitleLayer::create() { return eng::createAutoreleased<TitleLayer>(); }

bool TitleLayer::init() { return eng::Scene::init(); }

void TitleLayer::onEnter() {
    eng::Scene::onEnter();
    onSceneEnter(HostSceneTitle);
}
