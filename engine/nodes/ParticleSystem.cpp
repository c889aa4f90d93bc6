/*
 * Loads an emitter description into ranges, then each frame spawns, moves and draws short-lived
 * particles from it. Creation reads the file once: every number passes through a checking reader
 * that clamps it and gathers complaints for a single log line. After the node enters, the frame
 * update first emits and then ages the particles, and drawing turns each visible one into a
 * textured quad. Emission and update share the particle vector, whose capacity is reserved up
 * front, and the active flag, which decides when updates stop. Every random draw advances a
 * per-system state, so reordering the draws changes all later particles.
 */
#include "engine/nodes/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/render/Renderer.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Texture2D.h"
#include "engine/resources/TextureCache.h"

namespace eng {

namespace {

// Degrees to radians: 90 becomes about 1.5708.
constexpr float kDegrees = std::numbers::pi_v<float> / 180.f;

// Deterministic, distinct streams in the order systems are made.
std::uint32_t g_streams = 0;

// Reads the numbers of one emitter file, replacing what is unusable and noting it for one log line.
class SettingsReader {
public:
    // Keeps a reference, so the map must outlive the reader.
    SettingsReader(const ValueMap& map) : _map(map) {}

    // `fallback` when absent; clamped into [low, high], and NaN or infinite values replaced.
    float get(const char* key, float fallback, float low, float high) {
        auto it = _map.find(key);
        if (it == _map.end()) return fallback;
        const float v = it->second.asFloat();
        // Tested before the range check because NaN compares false both ways and would pass
        // through as valid. The fallback is clamped too, so the result stays inside [low, high] in
        // every case.
        if (!std::isfinite(v)) {
            note(key, std::isnan(v) ? "not a number" : "infinite");
            return std::clamp(fallback, low, high);
        }
        if (v < low || v > high) {
            note(key, "out of range");
            return std::clamp(v, low, high);
        }
        return v;
    }
    [[nodiscard]] const std::string& problems() const { return _problems; }

private:
    void note(const char* key, const char* what) {
        if (!_problems.empty()) _problems += ", ";
        _problems += std::string(key) + " " + what;
    }
    const ValueMap& _map;
    std::string _problems;
};

// Accepts 0, 1 and the run 0x0300 to 0x0308. One unknown factor makes readSettings replace both,
// since the two only work as a pair.
bool knownBlendFactor(int v) { return v == 0 || v == 1 || (v >= 0x0300 && v <= 0x0308); }

}  // namespace

ParticleSystemQuad::ParticleSystemQuad() { _anchorPoint = Vec2::ANCHOR_MIDDLE; }

ParticleSystemQuad::~ParticleSystemQuad() = default;

// The && covers a failed nothrow allocation; finishCreate then deletes null, which does nothing. A
// node whose file cannot be used is deleted there as well.
ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    return finishCreate(system, system && system->initWithFile(plistFile));
}

// Fails only when the base init fails, the file is missing or it yields no settings. A missing
// texture name is logged but still succeeds, leaving a system that updates without drawing.
bool ParticleSystemQuad::initWithFile(const std::string& plistFile) {
    if (!Node::init()) return false;
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(plistFile)) {
        log("ParticleSystem: no particle file '%s'", plistFile.c_str());
        return false;
    }
    _settings = files->getValueMapFromFile(plistFile);
    if (_settings.empty()) {
        log("ParticleSystem: '%s' holds no emitter settings", plistFile.c_str());
        return false;
    }
    // Set before readSettings, which puts this name in its log line.
    _file = plistFile;
    // The multiplier is odd, so different stream numbers give different seeds until the counter
    // wraps. Zero must be avoided because xorshift would stay at zero for good.
    _random = 0x9e3779b9u * ++g_streams;
    if (_random == 0) _random = 1;
    readSettings();
    if (auto it = _settings.find("textureFileName"); it != _settings.end()) _textureFileName = it->second.asString();
    if (!_textureFileName.empty()) {
        // Beside the emitter file first, then through the search paths.
        const std::string path = files->fullPathIfExists(plistFile);
        // With the emitter at /data/fx/fire.plist, "../img/spark.png" resolves to
        // /data/img/spark.png. If nothing exists there, or the name is absolute, the name is
        // passed on as written.
        std::string image = (std::filesystem::path(path).parent_path() / _textureFileName).lexically_normal().string();
        if (FileUtils::isAbsolutePath(_textureFileName) || !files->isFileExist(image)) image = _textureFileName;
        _texture = TextureCache::getInstance()->addImage(image);
    } else {
        log("ParticleSystem: '%s' names no texture; its particles draw nothing", plistFile.c_str());
    }
    return true;
}

// Absent keys take the given defaults, so a sparse file still leaves every field set. The particle
// limit and lifespan must be read before the emission rate, which may be derived from them.
void ParticleSystemQuad::readSettings() {
    SettingsReader r(_settings);
    constexpr float kBig = 1e6f;
    _totalParticles = static_cast<int>(std::lround(r.get("maxParticles", 0.f, 0.f, static_cast<float>(MAX_PARTICLES))));
    _duration = r.get("duration", -1.f, -1.f, kBig);
    // Folds every negative duration into one "no end" value: -0.5 becomes -1.
    if (_duration < 0.f) _duration = -1.f;
    _life = {r.get("particleLifespan", 0.f, 0.f, 1e4f), r.get("particleLifespanVariance", 0.f, 0.f, 1e4f)};
    _angle = {r.get("angle", 0.f, -kBig, kBig), r.get("angleVariance", 0.f, -kBig, kBig)};
    _speed = {r.get("speed", 0.f, -kBig, kBig), r.get("speedVariance", 0.f, -kBig, kBig)};
    _gravity = Vec2(r.get("gravityx", 0.f, -kBig, kBig), r.get("gravityy", 0.f, -kBig, kBig));
    _radialAccel = {r.get("radialAcceleration", 0.f, -kBig, kBig), r.get("radialAccelVariance", 0.f, -kBig, kBig)};
    _tangentialAccel = {r.get("tangentialAcceleration", 0.f, -kBig, kBig),
                        r.get("tangentialAccelVariance", 0.f, -kBig, kBig)};
    _positionVariance =
        Vec2(r.get("sourcePositionVariancex", 0.f, -kBig, kBig), r.get("sourcePositionVariancey", 0.f, -kBig, kBig));
    _startSize = {r.get("startParticleSize", 0.f, 0.f, 4096.f), r.get("startParticleSizeVariance", 0.f, 0.f, 4096.f)};
    // -1 keeps each particle at its start size.
    const float endSize = r.get("finishParticleSize", 0.f, -1.f, 4096.f);
    // Exact comparison works because the clamp's lower bound is -1, so -5 also lands here. Values
    // between -1 and 0, such as -0.5, become an end size of 0 instead.
    _endSizeEqualsStart = endSize == -1.f;
    _endSize = {std::max(endSize, 0.f), r.get("finishParticleSizeVariance", 0.f, 0.f, 4096.f)};
    _startSpin = {r.get("rotationStart", 0.f, -kBig, kBig), r.get("rotationStartVariance", 0.f, -kBig, kBig)};
    _endSpin = {r.get("rotationEnd", 0.f, -kBig, kBig), r.get("rotationEndVariance", 0.f, -kBig, kBig)};
    static constexpr const char* kChannels[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int c = 0; c < 4; ++c) {
        const std::string ch = kChannels[c];
        _startColor[c] = r.get(("startColor" + ch).c_str(), 1.f, 0.f, 1.f);
        _startColorVariance[c] = r.get(("startColorVariance" + ch).c_str(), 0.f, 0.f, 1.f);
        _endColor[c] = r.get(("finishColor" + ch).c_str(), 1.f, 0.f, 1.f);
        _endColorVariance[c] = r.get(("finishColorVariance" + ch).c_str(), 0.f, 0.f, 1.f);
    }
    // Rounds to the nearer mode, so 0.4 selects gravity and 0.5 selects radius.
    _radiusMode = std::lround(r.get("emitterType", 0.f, 0.f, 1.f)) == 1;
    _startRadius = {r.get("maxRadius", 0.f, -kBig, kBig), r.get("maxRadiusVariance", 0.f, -kBig, kBig)};
    _endRadius = {r.get("minRadius", 0.f, -kBig, kBig), r.get("minRadiusVariance", 0.f, -kBig, kBig)};
    _rotatePerSecond = {r.get("rotatePerSecond", 0.f, -kBig, kBig), r.get("rotatePerSecondVariance", 0.f, -kBig, kBig)};
    // Without an explicit rate, 200 particles living 4 seconds give 50 per second, which keeps the
    // system about full. A zero lifespan gives rate 0 and so no emission.
    if (_settings.count("emissionRate"))
        _emissionRate = r.get("emissionRate", 0.f, 0.f, 1e5f);
    else
        _emissionRate = _life.value > 0.f ? static_cast<float>(_totalParticles) / _life.value : 0.f;
    const int src = static_cast<int>(r.get("blendFuncSource", 0x0302, 0.f, 65535.f));
    const int dst = static_cast<int>(r.get("blendFuncDestination", 0x0303, 0.f, 65535.f));
    std::string problems = r.problems();
    if (!knownBlendFactor(src) || !knownBlendFactor(dst)) {
        if (!problems.empty()) problems += ", ";
        problems += "blend factors unknown";
        _blend = render::BlendFunc::premultiplied();
    } else {
        // Textures are premultiplied: a source factor of SRC_ALPHA is already in the colour.
        _blend = render::BlendFunc{src == 0x0302 ? render::BlendFunc::ONE : static_cast<std::uint32_t>(src),
                                   static_cast<std::uint32_t>(dst)};
    }
    if (!problems.empty()) log("ParticleSystem: '%s': %s; clamped", _file.c_str(), problems.c_str());
    _particles.clear();
    // Reserving the limit here means emission during play never reallocates, as update refuses to
    // go past _totalParticles.
    _particles.reserve(static_cast<std::size_t>(_totalParticles));
}

float ParticleSystemQuad::random11() {
    // xorshift32
    _random ^= _random << 13;
    _random ^= _random >> 17;
    _random ^= _random << 5;
    // The largest state maps to 1 and the smallest, 1, to about -1.
    return static_cast<float>(_random) / 2147483647.5f - 1.f;
}

// Keeps the settings and the random state, so the new run draws different particles from the last
// one.
void ParticleSystemQuad::resetSystem() {
    _active = true;
    _elapsed = 0.f;
    _emitCounter = 0.f;
    _particles.clear();
}

void ParticleSystemQuad::onEnter() {
    Node::onEnter();
    // Runs on every entry, so a system put back into a scene is scheduled again.
    scheduleUpdate();
}

void ParticleSystemQuad::emit() {
    Particle p;
    // Life 1 with variance 2 and a draw of -0.8 gives -0.6, clamped to 0. Such a particle is
    // dropped, which also keeps the division below away from zero.
    p.timeToLive = std::max(0.f, _life.value + _life.variance * random11());
    if (p.timeToLive <= 0.f) return;
    p.position = Vec2(_positionVariance.x * random11(), _positionVariance.y * random11());
    float start[4], end[4];
    for (int c = 0; c < 4; ++c) {
        start[c] = std::clamp(_startColor[c] + _startColorVariance[c] * random11(), 0.f, 1.f);
        end[c] = std::clamp(_endColor[c] + _endColorVariance[c] * random11(), 0.f, 1.f);
    }
    // Turns start-to-end differences into rates per second: red going from 0.2 to 1.0 over 2
    // seconds changes by 0.4 per second.
    const float inv = 1.f / p.timeToLive;
    p.r = start[0], p.g = start[1], p.b = start[2], p.a = start[3];
    p.dr = (end[0] - start[0]) * inv, p.dg = (end[1] - start[1]) * inv;
    p.db = (end[2] - start[2]) * inv, p.da = (end[3] - start[3]) * inv;
    p.size = std::max(0.f, _startSize.value + _startSize.variance * random11());
    const float endSize = _endSizeEqualsStart ? p.size : std::max(0.f, _endSize.value + _endSize.variance * random11());
    p.deltaSize = (endSize - p.size) * inv;
    p.rotation = _startSpin.value + _startSpin.variance * random11();
    p.deltaRotation = (_endSpin.value + _endSpin.variance * random11() - p.rotation) * inv;
    const float angle = (_angle.value + _angle.variance * random11()) * kDegrees;
    if (_radiusMode) {
        p.radius = _startRadius.value + _startRadius.variance * random11();
        p.deltaRadius = (_endRadius.value + _endRadius.variance * random11() - p.radius) * inv;
        p.angle = angle;
        // Despite the field's name, the stored value is in radians per second, matching p.angle.
        p.degreesPerSecond = (_rotatePerSecond.value + _rotatePerSecond.variance * random11()) * kDegrees;
        // Overwrites the position drawn earlier, so the source position variance has no effect in
        // radius mode. Angle 0 with radius 100 starts at (-100, 0).
        p.position = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    } else {
        const float speed = _speed.value + _speed.variance * random11();
        p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = _radialAccel.value + _radialAccel.variance * random11();
        p.tangentialAccel = _tangentialAccel.value + _tangentialAccel.variance * random11();
    }
    _particles.push_back(p);
}

void ParticleSystemQuad::update(float dt) {
    // Written as a negation so that a NaN step is rejected along with zero and negative ones.
    if (!(dt > 0.f)) return;
    if (_active) {
        if (_emissionRate > 0.f) {
            const float interval = 1.f / _emissionRate;
            // Caps the backlog after a long frame. At 100 per second with a limit of 50, the
            // counter stops at 0.51 seconds, so a 2 second step makes about 51 attempts instead of
            // 200.
            _emitCounter = std::min(_emitCounter + dt, interval * static_cast<float>(_totalParticles + 1));
            while (_emitCounter >= interval) {
                _emitCounter -= interval;
                // The interval is spent even when the system is full, so refused particles are not
                // saved up for a later burst.
                if (static_cast<int>(_particles.size()) < _totalParticles) emit();
            }
        }
        _elapsed += dt;
        // Checked after emitting, so a duration of 0 still emits during its first update.
        if (_duration >= 0.f && _elapsed >= _duration) _active = false;
    }
    // Includes particles emitted just above, which age by the whole dt; one with a life no longer
    // than dt is gone before it is drawn.
    for (std::size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            // Fills the gap with the last particle instead of shifting the rest, so drawing order
            // is not kept. The index stays put because the moved particle has not been stepped
            // yet.
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        if (_radiusMode) {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.position = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        } else {
            Vec2 radial;
            const float length = p.position.length();
            // A particle exactly at the emitter's origin has no outward direction, and dividing by
            // its length would divide by zero.
            if (length > 0.f) radial = p.position / length;
            // The outward direction turned a quarter: (1, 0) becomes (0, 1).
            const Vec2 tangential = Vec2(-radial.y, radial.x) * p.tangentialAccel;
            p.velocity += (radial * p.radialAccel + tangential + _gravity) * dt;
            p.position += p.velocity * dt;
        }
        // Colours may drift slightly past 0 or 1 here; draw clamps them.
        p.r += p.dr * dt, p.g += p.dg * dt, p.b += p.db * dt, p.a += p.da * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    // Also reached after stopSystem, so an endless emitter can be removed automatically too.
    // Removal comes last so that no member is touched once the node has left its parent.
    if (!_active && _particles.empty()) {
        unscheduleUpdate();
        if (_autoRemoveOnFinish && _parent) removeFromParent();
    }
}

void ParticleSystemQuad::draw(render::Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (_particles.empty() || !_texture || _displayedOpacity == 0) return;
    const render::DrawState state{_texture.get(), _glProgram.get(), _blend};
    auto channel = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    for (const Particle& p : _particles) {
        if (p.size <= 0.f) continue;
        const float half = p.size / 2.f;
        float c = 1.f, s = 0.f;
        if (p.rotation != 0.f) {
            // The angle is negated because positive rotation is clockwise while y points up: at 90
            // degrees the top right corner moves to the bottom right.
            c = std::cos(-p.rotation * kDegrees);
            s = std::sin(-p.rotation * kDegrees);
        }
        // Corners run bottom left, bottom right, top left, top right, with v opposite to y.
        // Positions and texture coordinates must keep the same order.
        const float xs[4] = {-half, half, -half, half}, ys[4] = {-half, -half, half, half};
        const float us[4] = {0.f, 1.f, 0.f, 1.f}, vs[4] = {1.f, 1.f, 0.f, 0.f};
        // Tints by the node's displayed colour: channel 200 under 128 gives 25600 / 255, truncated
        // to 100.
        const Color3B rgb(static_cast<std::uint8_t>(channel(p.r) * _displayedColor.r / 255),
                          static_cast<std::uint8_t>(channel(p.g) * _displayedColor.g / 255),
                          static_cast<std::uint8_t>(channel(p.b) * _displayedColor.b / 255));
        const auto alpha = static_cast<std::uint8_t>(channel(p.a) * _displayedOpacity / 255);
        if (alpha == 0) continue;
        render::Vertex quad[4];
        for (int i = 0; i < 4; ++i) {
            const Vec2 local(p.position.x + xs[i] * c - ys[i] * s, p.position.y + xs[i] * s + ys[i] * c);
            const Vec2 w = nodeToWorld.apply(local);
            quad[i].x = w.x;
            quad[i].y = w.y;
            quad[i].u = us[i];
            quad[i].v = vs[i];
            render::setVertexColor(quad[i], rgb, alpha);
        }
        renderer.addQuad(state, quad);
    }
}

}  // namespace eng
