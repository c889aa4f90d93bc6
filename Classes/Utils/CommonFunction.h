#pragma once
// A facade over the other utilities and the sound manager, plus a few small helpers of its own.
// The title screen's new-badge rule reads getEntryReleaseDate; the rest are conveniences.
#include <ctime>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/base/Value.h"

namespace eng {
class Animate;
class Animation;
class MenuItemSprite;
class Node;
}  // namespace eng

class CommonFunction {
public:
    // 9 September 2013, 00:00:00 local time.
    [[nodiscard]] static std::time_t getEntryReleaseDate();
    // "ss:hh": whole seconds and hundredths, each at least two digits.
    [[nodiscard]] static std::string getFormatTimerString(float seconds);
    // Degrees from the upward axis towards +x: 0 up, 90 right, -90 left.
    [[nodiscard]] static float getAngle(const eng::Vec2& from, const eng::Vec2& to);
    // Shows a named frame through a one-frame animation; null or empty arguments do nothing.
    static void setNodeFrameName(eng::Node* node, const char* frameName);
    static void setNodeFrameName(eng::MenuItemSprite* item, const char* frameName);

    // Through the sound manager, which honours the stored switches.
    static unsigned int myEffectPlayWithFile(const char* file, bool loop = false);
    static void myBackgroundMusicPlayWithFile(const char* file, bool loop = false);
    // Straight to the audio engine, bypassing the stored switches.
    static void myEffectSetVolume(float volume);
    static void stopEffect(unsigned int soundId);
    static void myBackgroundMusicSetVolume(float volume);
    static void stopBackPlayMusic();
    static void stopAllMyEffects();

    [[nodiscard]] static eng::Size getBGScaleRate();
    [[nodiscard]] static float getAdHeight();
    [[nodiscard]] static bool isOrientationPortrait();

    [[nodiscard]] static eng::Animation* createCCAnimation(const char* pattern, int first, int last, float delay);
    [[nodiscard]] static eng::Animation* createCCAnimation(const std::vector<std::string>& frameNames, float delay);
    [[nodiscard]] static eng::Animate* createCCAnimate(const char* pattern, int first, int last, float delay);
    [[nodiscard]] static eng::Animate* createCCAnimate(const std::vector<std::string>& frameNames, float delay);

    [[nodiscard]] static int getRandInt(int min, int max);
    [[nodiscard]] static int getRandomByWeight(const int* weights, int n);
    static void randomizedArray(eng::ValueVector& values);
    [[nodiscard]] static bool coinToss();
};
