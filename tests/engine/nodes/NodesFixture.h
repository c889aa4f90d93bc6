#pragma once
// A 320 x 480 design window and a log capture, without booting the frame loop.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"

namespace nodes_test {

class NodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogToStderr(false);
        eng::GLView* view = eng::GLView::createWithRect("nodes", eng::Rect(0, 0, 640, 960));
        view->setDesignResolutionSize(320, 480, eng::ResolutionPolicy::FIXED_WIDTH);
        eng::Director::getInstance()->setOpenGLView(view);
    }
    void TearDown() override { eng::AutoreleasePool::getInstance().clear(); }

    eng::LogCapture logs;
};

}  // namespace nodes_test
