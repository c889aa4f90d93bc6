#pragma once
// A particle emitter described by a ".plist" file. The headless engine simulates no particles: it
// keeps the emitter's settings and its active flag, which is what layout and game logic read.
#include <string>

#include "engine/base/Value.h"
#include "engine/nodes/Node.h"

namespace eng {

class ParticleSystemQuad : public Node {
public:
    // nullptr (with a log line) when the file is missing or holds no emitter.
    static ParticleSystemQuad* create(const std::string& plistFile);
    virtual bool initWithFile(const std::string& plistFile);

    [[nodiscard]] int getTotalParticles() const { return _totalParticles; }
    // Seconds; negative means it emits without end.
    [[nodiscard]] float getDuration() const { return _duration; }
    [[nodiscard]] const std::string& getTextureFileName() const { return _textureFileName; }
    [[nodiscard]] const std::string& getFile() const { return _file; }
    [[nodiscard]] const ValueMap& getSettings() const { return _settings; }

    [[nodiscard]] bool isActive() const { return _active; }
    void stopSystem() { _active = false; }
    void resetSystem() { _active = true; }
    // Removes the node from its parent once a finite emission ends.
    void setAutoRemoveOnFinish(bool autoRemove) { _autoRemoveOnFinish = autoRemove; }
    [[nodiscard]] bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }

    void onEnter() override;
    void update(float dt) override;

protected:
    ParticleSystemQuad();

    std::string _file;
    ValueMap _settings;
    std::string _textureFileName;
    int _totalParticles = 0;
    float _duration = -1.f;
    float _elapsed = 0.f;
    bool _active = true;
    bool _autoRemoveOnFinish = false;
};

}  // namespace eng
