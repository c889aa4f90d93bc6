#include "engine/nodes/ParticleSystem.h"

#include "engine/base/Saturating.h"

#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/resources/FileUtils.h"

namespace eng {

namespace {

float floatOr(const ValueMap& map, const char* key, float fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second.asFloat();
}

}  // namespace

ParticleSystemQuad::ParticleSystemQuad() { _anchorPoint = Vec2::ANCHOR_MIDDLE; }

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    return detail::finishCreate(system, system && system->initWithFile(plistFile));
}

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
    _file = plistFile;
    _totalParticles = saturatingCast<int>(floatOr(_settings, "maxParticles", 0.f));
    _duration = floatOr(_settings, "duration", -1.f);
    if (auto it = _settings.find("textureFileName"); it != _settings.end()) _textureFileName = it->second.asString();
    return true;
}

void ParticleSystemQuad::onEnter() {
    Node::onEnter();
    if (_duration >= 0.f) scheduleUpdate();
}

void ParticleSystemQuad::update(float dt) {
    if (!_active || _duration < 0.f) return;
    _elapsed += dt;
    if (_elapsed < _duration) return;
    _active = false;
    unscheduleUpdate();
    if (_autoRemoveOnFinish && _parent) removeFromParent();
}

}  // namespace eng
