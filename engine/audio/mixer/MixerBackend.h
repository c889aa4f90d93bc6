#pragma once
// The audio engine's sounds heard through SDL2_mixer: effects decoded whole and mixed on a fixed
// set of channels, music streamed from its file. A library of its own (engine_audio_mixer), so
// the engine and its tests build and run without SDL; the desktop glue links it and hands the
// back-end to SimpleAudioEngine::setBackend.
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace eng {

// Opens the default audio device (SDL_AUDIODRIVER picks another, for example "disk" for tests).
// nullptr, with the reason in `whyNot`, when there is no device to play on.
[[nodiscard]] std::unique_ptr<AudioBackend> openMixerBackend(std::string& whyNot);

}  // namespace eng
