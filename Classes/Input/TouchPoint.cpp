/*
 * Makes a touch's point in two steps, constructor then init, and gives nullptr when either fails.
 * A missing parent is no failure: it is logged and the point comes back without a size.
 */
#include "Input/TouchPoint.h"

#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/render/GLProgram.h"

TouchPoint::TouchPoint() {
    setGLProgram(eng::GLProgramCache::getInstance()->getGLProgram(eng::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
}

TouchPoint* TouchPoint::touchPointWithParent(eng::Node* parent) {
    auto* point = new (std::nothrow) TouchPoint();
    point = eng::finishCreate(point, point && point->init());
    if (!point) return nullptr;
    if (parent)
        point->setContentSize(parent->getContentSize());
    else
        eng::log("TouchPoint: no parent, the point has no size");
    point->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    return point;
}
