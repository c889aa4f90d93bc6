#pragma once
// A particle emitter described by a ".plist" file: particles are emitted at the emission rate
// (maxParticles / particleLifespan unless "emissionRate" is given) while the system is active
// and its duration (negative: no end) lasts, then live out their life: gravity mode (speed and
// angle, gravity, radial and tangential acceleration) or radius mode (circling in from
// maxRadius to minRadius), their colour, size and rotation going from start to end values, each
// with its variance. Particles live in the emitter's own space and are drawn as textured quads.
// Numbers that are not finite or out of range are clamped, with one log line for the file.
// Each system has its own random stream, so particles never change the game's random draws.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/nodes/Node.h"
#include "engine/render/RenderTypes.h"

namespace eng {

class Texture2D;

class ParticleSystemQuad : public Node {
public:
    // The most particles one system keeps alive.
    static constexpr int MAX_PARTICLES = 10000;

    // nullptr (with a log line) when the file is missing or holds no emitter.
    static ParticleSystemQuad* create(const std::string& plistFile);
    virtual bool initWithFile(const std::string& plistFile);
    ~ParticleSystemQuad() override;

    [[nodiscard]] int getTotalParticles() const { return _totalParticles; }
    // Particles alive now.
    [[nodiscard]] int getParticleCount() const { return static_cast<int>(_particles.size()); }
    // Seconds; negative means it emits without end.
    [[nodiscard]] float getDuration() const { return _duration; }
    [[nodiscard]] float getEmissionRate() const { return _emissionRate; }
    [[nodiscard]] const std::string& getTextureFileName() const { return _textureFileName; }
    [[nodiscard]] Texture2D* getTexture() const { return _texture.get(); }
    [[nodiscard]] const std::string& getFile() const { return _file; }
    [[nodiscard]] const ValueMap& getSettings() const { return _settings; }

    [[nodiscard]] bool isActive() const { return _active; }
    // Stops emitting; the living particles live out their life.
    void stopSystem() { _active = false; }
    // Starts again from no particles.
    void resetSystem();
    // Removes the node from its parent once a finite emission has ended and its particles died.
    void setAutoRemoveOnFinish(bool autoRemove) { _autoRemoveOnFinish = autoRemove; }
    [[nodiscard]] bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }

    void onEnter() override;
    void update(float dt) override;
    void draw(render::Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    ParticleSystemQuad();

private:
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float radialAccel = 0.f, tangentialAccel = 0.f;
        float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
        float dr = 0.f, dg = 0.f, db = 0.f, da = 0.f;
        float size = 0.f, deltaSize = 0.f;
        float rotation = 0.f, deltaRotation = 0.f;
        float timeToLive = 0.f;
        float angle = 0.f, degreesPerSecond = 0.f, radius = 0.f, deltaRadius = 0.f;  // radius mode
    };
    struct Range {
        float value = 0.f;
        float variance = 0.f;
    };
    void readSettings();
    void emit();
    float random11();  // uniform in [-1, 1]

    std::string _file;
    ValueMap _settings;
    std::string _textureFileName;
    RefPtr<Texture2D> _texture;
    int _totalParticles = 0;
    float _duration = -1.f;
    float _elapsed = 0.f;
    float _emissionRate = 0.f;
    float _emitCounter = 0.f;
    bool _active = true;
    bool _autoRemoveOnFinish = false;
    bool _radiusMode = false;

    Range _life, _angle, _speed, _radialAccel, _tangentialAccel, _startSize, _endSize, _startSpin, _endSpin;
    Range _startRadius, _endRadius, _rotatePerSecond;
    bool _endSizeEqualsStart = false;
    Vec2 _gravity;
    Vec2 _positionVariance;
    float _startColor[4] = {1.f, 1.f, 1.f, 1.f};
    float _startColorVariance[4] = {0.f, 0.f, 0.f, 0.f};
    float _endColor[4] = {1.f, 1.f, 1.f, 1.f};
    float _endColorVariance[4] = {0.f, 0.f, 0.f, 0.f};
    render::BlendFunc _blend;
    std::uint32_t _random = 1;
    std::vector<Particle> _particles;  // room for every particle reserved once
};

}  // namespace eng
