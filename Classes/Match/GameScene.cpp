#include "Match/GameScene.h"

#include "engine/director/Director.h"

GameScene* GameScene::create() { return eng::createAutoreleased<GameScene>(); }

bool GameScene::init() { return eng::Scene::init(); }

void GameScene::gameStart() { isGameStart = true; }

void GameScene::pauseGame(bool /*prepare*/) {
    isGamePaused = true;
    eng::Director::getInstance()->pause();
}
