// A particle file through the particle system's reader.
#include "FuzzSupport.h"
#include "engine/nodes/ParticleSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::writeInput("particle_fuzz.plist", data, size);
    if (auto* system = eng::ParticleSystemQuad::create("particle_fuzz.plist")) (void)system->getTotalParticles();
    fuzz::endInput();
    return 0;
}
