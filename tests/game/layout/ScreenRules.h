#pragma once
// What a player notices first on a screen, read off the running scene's node tree and one drawn
// frame: buttons on screen and apart, words not hidden under a button or a picture, pictures either
// wholly on screen or parked wholly off it, and no gap in the backdrop.
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace eng {
class MenuItem;
class Node;
}

namespace layout_test {

// A node as the rules see it: its world box, what it shows and where it comes in the draw order.
struct Seen {
    const eng::Node* node = nullptr;
    eng::Rect box;
    std::string name;  // frame name, label text or class
    std::uint64_t order = 0;
    // BACKDROP: edge to edge or flying over the table; PANEL: what words sit on; FIGURE: the rally's
    // players, who may reach an edge.
    enum class Kind { BUTTON, TEXT, PICTURE, PANEL, FIGURE, BACKDROP } kind = Kind::PICTURE;
    const eng::Node* layer = nullptr;  // buttons: the layer they belong to
    bool scrolls = false;              // a button that scrolls with its map and may leave the view
};

// A button a finger can press: enabled, shown, in enabled menus (a toggle's states are its own).
bool usable(const eng::MenuItem* item);

// Every visible node of the running scene that a rule looks at.
std::vector<Seen> look();

// One line per broken rule; empty when the screen is sound.
std::vector<std::string> brokenRules(const std::vector<Seen>& seen, const eng::Rect& view);

// The share of drawn pixels that still show `clear` (the colour the frame was cleared with).
double clearShare(const std::vector<std::uint8_t>& rgba, eng::Color4B clear);

}  // namespace layout_test
