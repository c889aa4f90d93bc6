// Built with the game's include roots: the engine's headers are there.
#include "Match/GameScene.h"
#include "engine/nodes/Scene.h"

int layerProbe() { return GameScene::kTagMatchLayer; }
