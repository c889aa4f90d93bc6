#pragma once
// The cards of the score ramp and where each deck has got to. Every slot holds 1 (the plain shot)
// until a band start fills the front of the deck.
#include <array>

struct EndlessDecks {
    static constexpr int kFlyTypeSlots = 100;
    static constexpr int kDemonSlots = 20;

    EndlessDecks() { reset(); }
    void reset() {
        flyTypes.fill(1);
        demons.fill(1);
        deckCursor = demonCursor = 0;
    }
    // The next card of a deck, advancing its cursor; a cursor past the deck gives the plain shot
    // and stays put (a band start that the score stepped over leaves the cursors running on).
    int nextFlyType();
    int nextDemon();

    std::array<int, kFlyTypeSlots> flyTypes{};
    std::array<int, kDemonSlots> demons{};
    int deckCursor = 0;
    int demonCursor = 0;
};
