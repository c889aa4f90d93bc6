/*
 * Picks the opponent's next shot from the score. A score inside a band draws from decks that are
 * refilled and shuffled at the band's first score, and drawInSeries turns the plain draws into a
 * demon series at a set draw. Cursors, demon mode and hit counts live in the decks and the
 * opponent, so calls must follow the rising score and meet each band's first score. Past the last
 * band, a weighted random table decides instead.
 */
#include "Match/Endless/ScoreRamp.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "Match/Endless/RampBands.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/EnemySpriteEndless.h"
#include "Sprites/FlyType.h"
#include "Utils/RandomHelper.h"
#include "engine/platform/System.h"

namespace {

int draw(int range) { return static_cast<int>(eng::sys::lrand48() % range); }

using ramp::Band;
using ramp::Cards;
using ramp::Redraw;

// Stops at `size` and returns the number of slots written; slots beyond that keep their old cards.
int fill(int* slots, int size, std::initializer_list<Cards> cards) {
    int n = 0;
    for (const Cards& c : cards)
        for (int i = 0; i < c.count && n < size; ++i) slots[n++] = c.code;
    return n;
}

// Uniform shuffle of the first `n` slots.
void shuffle(int* slots, int n) {
    for (int i = n - 1; i > 0; --i) std::swap(slots[i], slots[RandomHelper::getRandInt(0, i)]);
}

// The landing point of a later demon ball, drawn from the point of the ball before it.
int redrawLanding(Redraw table, int p) {
    // Points run 0..4. This table moves the ball at most two points: from 4 it draws 2..4, from 0
    // it draws 0..2.
    if (table == Redraw::First) {
        switch (p) {
            case 1: return draw(4);
            case 2: return draw(5);
            case 3: return 1 + draw(4);
            case 4: return 2 + draw(3);
            default: return draw(3);
        }
    }
    // Moves the ball at most three points: from 4 it draws 1..4, from 0 it draws 0..3.
    switch (p) {
        case 1:
        case 2:
        case 3: return draw(5);
        case 4: return 1 + draw(4);
        default: return draw(4);
    }
}

int demonQuarter() {
    const int r = draw(100);
    return r < 25 ? 14 : r < 50 ? 15 : r < 75 ? 16 : 17;
}

// Within one band: T − 1 plain cards, then the series of m demon cards opened by the T-th draw.
// The opening demon card keeps the landing point of the shot before it.
template <class Opponent>
int drawInSeries(EndlessDecks& decks, Opponent& opponent, int threshold, float speed, int series, Redraw redraw) {
    // Tested before the mode, so a finished series gives normal shots even while demon mode is
    // still on.
    if (opponent.getDemonBallsHit() >= series) return FlyTypeNormal;
    if (opponent.getIsInDemonMode()) {
        const int shot = decks.nextDemon();
        if (redraw != Redraw::None) opponent.setCurrentBallPosition(redrawLanding(redraw, opponent.getCurrentBallPosition()));
        return shot;
    }
    int shot = decks.nextFlyType();
    // nextFlyType has already moved the cursor, so this holds on the T-th draw itself. With a
    // threshold of 10, draws 1 to 9 play plain cards; the tenth plain card is dropped for the
    // first demon card.
    if (decks.deckCursor == threshold) {
        opponent.setIsInDemonMode(true, speed);
        shot = decks.nextDemon();
    }
    return shot;
}

template <class Opponent>
int drawStandard(EndlessDecks& decks, Opponent& opponent, long long s) {
    if (s >= 0 && s <= 4) return FlyTypeNormal;
    for (const Band& band : ramp::kStandardBands) {
        if (s < band.first || s > band.last) continue;
        if (s == band.first) {
            decks.deckCursor = decks.demonCursor = 0;
            // A mode left on from an earlier series would make drawInSeries skip the plain draws.
            opponent.setIsInDemonMode(false, 1.f);
            opponent.setMaxDemonBallsHit(band.series);
            // The - 1 keeps the last card in place. In each standard band the card count equals
            // the threshold, so that is the card the opening demon draw drops: the first band
            // plays five 1s and four 6s.
            shuffle(decks.flyTypes.data(), fill(decks.flyTypes.data(), EndlessDecks::kFlyTypeSlots, band.flyTypes) - 1);
            shuffle(decks.demons.data(), fill(decks.demons.data(), EndlessDecks::kDemonSlots, band.demons) - 1);
        }
        return drawInSeries(decks, opponent, band.threshold, band.demonSpeed, band.series, band.redraw);
    }
    // Nothing here ends the mode past the last band; shots stay demon until the opponent leaves
    // it.
    if (opponent.getIsInDemonMode()) return demonQuarter();
    const int r = draw(100);
    if (r >= 55) {
        opponent.setIsInDemonMode(true, 0.6f);
        opponent.setMaxDemonBallsHit(10);
        return demonQuarter();
    }
    // Here r is 0..54: ten values give shot 2 and five give each other entry. For r = 54, (54 -
    // 10) / 5 + 1 = 9, the last index.
    static constexpr int kTable[] = {2, 6, 11, 9, 10, 3, 12, 8, 4, 5};
    return r < 10 ? 2 : kTable[(r - 10) / 5 + 1];
}

struct AltBand {
    int first;
    int last;
    std::initializer_list<Cards> flyTypes;
    bool demon;
    int series;  // 0: left alone
};

const AltBand kAlternativeBands[] = {
    {0, 24, {{3, 6}, {3, 18}, {3, 11}, {3, 19}, {3, 9}}, true, 10},
    {25, 39, {{3, 21}, {3, 10}, {3, 23}, {3, 3}, {3, 24}}, false, 0},
    {40, 64, {{3, 12}, {3, 20}, {3, 8}, {3, 22}, {3, 4}}, true, 10},
    {65, 79, {{3, 25}, {3, 5}, {3, 26}, {3, 27}, {3, 24}}, false, 0},
    {80,
     156,
     {{3, 6}, {3, 18}, {3, 11}, {3, 19}, {3, 9}, {3, 21}, {3, 10}, {3, 23}, {3, 3}, {3, 24},
      {3, 12}, {3, 20}, {3, 8}, {3, 22}, {3, 4}, {3, 25}, {3, 5}, {3, 26}, {3, 27}},
     true,
     20},
};

int drawAlternative(EndlessDecks& decks, EnemySpriteEndless& opponent, int s) {
    for (const AltBand& band : kAlternativeBands) {
        if (s < band.first || s > band.last) continue;
        const bool last = band.first == 80;
        if (s == band.first) {
            decks.deckCursor = decks.demonCursor = 0;
            opponent.setIsInDemonMode(false, 1.f);
            if (band.series) opponent.setMaxDemonBallsHit(band.series);
            shuffle(decks.flyTypes.data(), fill(decks.flyTypes.data(), EndlessDecks::kFlyTypeSlots, band.flyTypes));
            if (band.demon) {
                // The maximum is read back after being set above; the clamp keeps fill_n inside
                // the deck.
                const int count = std::clamp(last ? opponent.getMaxDemonBallsHit() : 10, 0, EndlessDecks::kDemonSlots);
                std::fill_n(decks.demons.begin(), count, FlyTypeDemon);
            }
        }
        if (!band.demon) return decks.nextFlyType();
        const int m = last ? opponent.getMaxDemonBallsHit() : 10;
        // The last band, 80..156, has 77 scores. A series of 20 opens at draw 77 - 20 = 57, which
        // is also its plain card count (19 codes, 3 each).
        return drawInSeries(decks, opponent, last ? 77 - m : 15, 1.f, m, Redraw::First);
    }
    if (opponent.getIsInDemonMode()) return FlyTypeDemon;
    const int r = draw(100);
    if (r >= 60) {
        opponent.setIsInDemonMode(true, 0.6f);
        opponent.setMaxDemonBallsHit(10);
        return FlyTypeDemon;
    }
    // Upper bound of each range of r, with its shot.
    static constexpr std::pair<int, int> kTable[] = {{0, 6},   {5, 18},  {6, 11},  {11, 19}, {12, 9},  {17, 21},
                                                     {18, 10}, {23, 23}, {24, 3},  {29, 24}, {30, 12}, {35, 20},
                                                     {37, 8},  {42, 22}, {43, 4},  {48, 25}, {49, 5},  {54, 26},
                                                     {59, 27}};
    // The bounds ascend, so the first match wins: r = 8 passes 0, 5 and 6 and stops at 11, giving
    // shot 19.
    for (const auto& [upTo, shot] : kTable)
        if (r <= upTo) return shot;
    return FlyTypeNormal;
}

}  // namespace

int EndlessDecks::nextFlyType() {
    // A used-up deck gives normal shots and leaves the cursor where it is.
    if (deckCursor < 0 || deckCursor >= kFlyTypeSlots) return FlyTypeNormal;
    return flyTypes[static_cast<std::size_t>(deckCursor++)];
}

int EndlessDecks::nextDemon() {
    if (demonCursor < 0 || demonCursor >= kDemonSlots) return FlyTypeNormal;
    return demons[static_cast<std::size_t>(demonCursor++)];
}

template <class Opponent>
int drawStandardShot(EndlessDecks& decks, Opponent& opponent, long long score) {
    return drawStandard(decks, opponent, score);
}

template int drawStandardShot<EnemySprite>(EndlessDecks&, EnemySprite&, long long);
template int drawStandardShot<EnemySpriteEndless>(EndlessDecks&, EnemySpriteEndless&, long long);

int drawAlternativeShot(EndlessDecks& decks, EnemySpriteEndless& opponent, int score) {
    return drawAlternative(decks, opponent, score);
}
