/*
 * Puts a tagged colour block on a layer, dropping the previous holder of the tag first, so
 * repeated calls do not pile up.
 */
#include "Match/DebugView.h"

#include "engine/nodes/Layer.h"

eng::LayerColor* showDebugView(eng::Node* layer, const eng::Rect& rect, const eng::Color4B& colour, int tag) {
    layer->removeChildByTag(tag, true);
    eng::LayerColor* view = eng::LayerColor::create(colour, rect.size.width, rect.size.height);
    if (!view) return nullptr;
    view->setPosition(rect.origin);
    layer->addChild(view, tag, tag);
    return view;
}
