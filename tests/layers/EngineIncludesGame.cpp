// Built with the engine's include roots: the game must not be among them.
#include "engine/nodes/Scene.h"
#include "Match/GameScene.h"
