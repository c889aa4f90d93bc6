#pragma once
// The title screen, itself a scene: the first scene at launch, and where the pause overlay's
// back-to-title leads.
#include "engine/nodes/Scene.h"

class TitleLayer : public eng::Scene {
public:
    // A new, initialised title screen, or nullptr when it cannot be built.
    static eng::Scene* scene();
    static TitleLayer* create();
    TitleLayer() = default;

    bool init() override;
    void onEnter() override;
};
