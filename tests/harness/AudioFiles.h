#pragma once
// Sound files for tests and a reader of what SDL's disk audio driver wrote: a test hears the
// output by looking at its samples (signed 16-bit, stereo, 44100 frames a second).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace eng::test {

// A 16-bit mono PCM WAV file holding a sine tone; amplitude 0 writes silence of that length.
inline void writeToneWav(const std::string& path, double seconds, double amplitude = 0.5, double hertz = 440.0) {
    constexpr int kRate = 44100;
    const auto frames = static_cast<std::uint32_t>(seconds * kRate);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double s = amplitude * std::sin(2.0 * M_PI * hertz * i / kRate);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767.0))));
    }
}

// The raw output of SDL's disk audio driver (SDL_DISKAUDIOFILE).
class DiskAudio {
public:
    static constexpr std::size_t kFrameBytes = 4;  // two 16-bit channels
    static constexpr double kRate = 44100.0;

    explicit DiskAudio(std::string path) : _path(std::move(path)) {}

    // Bytes written so far: where "now" is in the output while it is being written.
    [[nodiscard]] std::uintmax_t size() const {
        std::error_code ec;
        const auto n = std::filesystem::file_size(_path, ec);
        return ec ? 0 : n;
    }

    // The largest absolute sample in [fromByte, toByte) on a channel (0 left, 1 right, -1 both).
    [[nodiscard]] int peak(std::uintmax_t fromByte, std::uintmax_t toByte, int channel = -1) const {
        std::ifstream in(_path, std::ios::binary);
        fromByte -= fromByte % kFrameBytes;
        in.seekg(static_cast<std::streamoff>(fromByte));
        std::vector<std::int16_t> samples((toByte - fromByte) / 2);
        in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
        samples.resize(static_cast<std::size_t>(in.gcount()) / 2);
        int best = 0;
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (channel < 0 || static_cast<int>(i % 2) == channel) best = std::max(best, std::abs(int{samples[i]}));
        return best;
    }
    [[nodiscard]] int peakAll(int channel = -1) const { return peak(0, size(), channel); }

    // Seconds of output from the start to a byte position.
    [[nodiscard]] static double secondsAt(std::uintmax_t byte) { return static_cast<double>(byte) / kFrameBytes / kRate; }
    [[nodiscard]] static std::uintmax_t byteAt(double seconds) {
        return static_cast<std::uintmax_t>(seconds * kRate) * kFrameBytes;
    }

private:
    std::string _path;
};

// Loud and silent as the tests mean them: a tone at half scale peaks near 16000.
constexpr int kAudible = 2000;
constexpr int kSilent = 40;

}  // namespace eng::test
