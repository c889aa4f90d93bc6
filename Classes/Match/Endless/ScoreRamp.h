#pragma once
// The score ramp: which shot the opponent's next stroke plays at a score. The endless opponent
// plays it in endless runs, the story opponent in the ramp story layer; both draw through here.
#include "Match/Endless/EndlessDecks.h"

class EnemySprite;
class EnemySpriteEndless;

// The standard ramp at `score`: plain shots up to 4, then the bands of the standard ramp (filling
// the decks at a band's first score and switching the opponent's demon mode), then the random
// table. `Opponent` is EnemySpriteEndless or EnemySprite.
template <class Opponent>
[[nodiscard]] int drawStandardShot(EndlessDecks& decks, Opponent& opponent, long long score);

// The alternative ramp of the endless run.
[[nodiscard]] int drawAlternativeShot(EndlessDecks& decks, EnemySpriteEndless& opponent, int score);

extern template int drawStandardShot<EnemySprite>(EndlessDecks&, EnemySprite&, long long);
extern template int drawStandardShot<EnemySpriteEndless>(EndlessDecks&, EnemySpriteEndless&, long long);
