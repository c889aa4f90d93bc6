// Built with the game's include roots: the desktop glue must not be among them.
#include "Match/GameScene.h"
#include "desktop/Runner.h"
