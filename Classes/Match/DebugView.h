#pragma once
// Looking at boxes while tuning a match layer: a colour block over a rectangle, as a child.
#include "engine/base/Types.h"

namespace eng {
class LayerColor;
class Node;
}  // namespace eng

// Replaces child `tag` of `layer` (tag and z order alike) by a block of `colour` over `rect`;
// nullptr when the block cannot be made.
eng::LayerColor* showDebugView(eng::Node* layer, const eng::Rect& rect, const eng::Color4B& colour, int tag);
