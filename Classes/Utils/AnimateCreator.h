#pragma once
// Frame animations from sprite-frame names: a printf-style pattern with one integer field walked
// from the first to the last number (up or down, both included), or an explicit list of names.
// The animation plays once and keeps its last frame. Names missing from the cache are skipped
// with one log line; a bad pattern gives an empty animation.
#include <string>
#include <vector>

namespace eng {
class Animate;
class Animation;
}  // namespace eng

class AnimateCreator {
public:
    [[nodiscard]] static eng::Animation* createAnimation(const char* pattern, int first, int last, float delay);
    [[nodiscard]] static eng::Animation* createAnimation(const std::vector<std::string>& frameNames, float delay);
    [[nodiscard]] static eng::Animate* createAnimate(const char* pattern, int first, int last, float delay);
    [[nodiscard]] static eng::Animate* createAnimate(const std::vector<std::string>& frameNames, float delay);

    // True when the pattern holds exactly one integer field (%d or %i, with flags and width)
    // and no other conversion, so formatting an int into it is well defined.
    [[nodiscard]] static bool isFramePattern(const char* pattern);
    // The names the pattern gives from first to last; empty for a bad pattern.
    [[nodiscard]] static std::vector<std::string> frameNames(const char* pattern, int first, int last);
};
