#pragma once
// Two-phase creation of a node whose constructor only its own class can reach. The class's create
// function makes the node, runs its init and hands both here:
//     auto* layer = new (std::nothrow) MyLayer();
//     return eng::finishCreate(layer, layer && layer->init());
// An initialised node goes to the autorelease pool and comes back; a node whose init failed is
// deleted and the result is nullptr. Kinds with a public constructor use createAutoreleased.
#include "engine/base/Ref.h"

namespace eng {

template <class T>
T* finishCreate(T* node, bool initialised) {
    if (node && initialised) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

}  // namespace eng
