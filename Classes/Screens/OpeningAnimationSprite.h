#pragma once
// The opening over the first title after launch: ten opponent portraits slide in over a
// background in three phases, the screen fades to white, then the title tune starts, the title's
// menus come back and the layer removes itself (about 3.8 s in all).
#include <array>

#include "engine/nodes/Layer.h"

namespace eng {
class Sprite;
}

class OpeningAnimationSprite : public eng::Layer {
public:
    static OpeningAnimationSprite* create();
    OpeningAnimationSprite() = default;
    bool init() override;

    void startAction() {}
    void showAnimPhase02();
    void showAnimPhase03();

    // The portrait held in slot 1 to 4, or nullptr.
    [[nodiscard]] eng::Sprite* getSlot(int slot) const;

private:
    void showPortrait(int k);
    void closePhase(bool toPhase3);
    void showPortrait9();
    void showFinale();
    void finish();
    eng::Sprite* placeSprite(const char* frame, float startX, float y, int slot);

    std::array<eng::Sprite*, 4> slots{};
};
