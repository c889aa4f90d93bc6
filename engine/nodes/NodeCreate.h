#pragma once
// Finishes two-phase creation for node kinds whose constructors are not public.
#include "engine/base/Ref.h"

namespace eng::detail {

template <class T>
T* finishCreate(T* node, bool initialised) {
    if (node && initialised) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

}  // namespace eng::detail
