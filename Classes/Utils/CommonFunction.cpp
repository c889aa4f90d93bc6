/*
 * Gathers small static helpers with no state of their own: a fixed date, time text, an angle, and
 * showing a sprite frame on a node or menu item. The remaining calls are passed on to the sound,
 * screen, animation and random utilities. Playing a sound or music goes through SoundManager,
 * while volume and stop calls go directly to the audio engine.
 */
#include "Utils/CommonFunction.h"

#include <cmath>
#include <cstdio>

#include "Utils/AnimateCreator.h"
#include "Utils/GameViewHelper.h"
#include "Utils/RandomHelper.h"
#include "Utils/SoundManager.h"
#include "engine/actions/Animation.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/nodes/MenuItem.h"

std::time_t CommonFunction::getEntryReleaseDate() {
    std::tm release{};
    // std::tm counts years from 1900 and months from 0, so month 8 is September, while the day
    // counts from 1.
    release.tm_year = 2013 - 1900;
    release.tm_mon = 8;
    release.tm_mday = 9;
    release.tm_isdst = -1;  // left for mktime to decide
    // The fields are read as local time, so the same date gives a different time_t in another time
    // zone.
    return std::mktime(&release);
}

// Seconds are not carried into minutes: 75.25 gives "75:25".
std::string CommonFunction::getFormatTimerString(float seconds) {
    // Converting a float outside int's range is undefined, so a time that is not a time shows
    // 0 and a huge one stops at 2e7 s, whose hundredths still fit an int.
    constexpr float kLongest = 2e7f;
    if (!std::isfinite(seconds) || seconds < 0.f || seconds > kLongest) {
        // NaN and negative infinity fail the comparison and show 0; positive infinity passes it
        // and shows the longest time.
        const float shown = seconds > kLongest ? kLongest : 0.f;
        eng::log("CommonFunction::getFormatTimerString: %f is not a shown time, showing %f",
                 static_cast<double>(seconds), static_cast<double>(shown));
        seconds = shown;
    }
    char text[32];
    // Both casts truncate, so 1.999 shows as "01:99" and not as 2 seconds. The longest text,
    // "20000000:00", fits the buffer easily.
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(seconds), static_cast<int>(seconds * 100.f) % 100);
    return text;
}

float CommonFunction::getAngle(const eng::Vec2& from, const eng::Vec2& to) {
    const eng::Vec2 d = to - from;
    // x is passed first, so the angle is measured from +y: an offset of (1, 1) gives 45 and (0,
    // -1) gives 180. Equal points give 0. The factor turns radians into degrees.
    return std::atan2(d.x, d.y) * 57.29578f;
}

void CommonFunction::setNodeFrameName(eng::Node* node, const char* frameName) {
    if (!node || !frameName || !*frameName) return;
    // The one-element vector picks the overload taking names, so a percent sign in the name is not
    // read as a pattern.
    node->runAction(AnimateCreator::createAnimate(std::vector<std::string>{frameName}, 1.f / 60.f));
}

void CommonFunction::setNodeFrameName(eng::MenuItemSprite* item, const char* frameName) {
    if (!item || !frameName || !*frameName) return;
    // The loop variable is a plain Node pointer, so the call below picks the Node overload instead
    // of calling this one again. An item may lack some of the three images.
    for (eng::Node* image : {item->getNormalImage(), item->getSelectedImage(), item->getDisabledImage()})
        if (image) setNodeFrameName(image, frameName);
}

unsigned int CommonFunction::myEffectPlayWithFile(const char* file, bool loop) {
    return SoundManager::getInstance()->playSound(file, loop, 1.f, 0.f, 1.f);
}

void CommonFunction::myBackgroundMusicPlayWithFile(const char* file, bool loop) {
    SoundManager::getInstance()->playBackgroundMusic(file, loop);
}

void CommonFunction::myEffectSetVolume(float volume) { eng::SimpleAudioEngine::getInstance()->setEffectsVolume(volume); }

void CommonFunction::stopEffect(unsigned int soundId) { eng::SimpleAudioEngine::getInstance()->stopEffect(soundId); }

void CommonFunction::myBackgroundMusicSetVolume(float volume) {
    eng::SimpleAudioEngine::getInstance()->setBackgroundMusicVolume(volume);
}

void CommonFunction::stopBackPlayMusic() { eng::SimpleAudioEngine::getInstance()->stopBackgroundMusic(); }

void CommonFunction::stopAllMyEffects() { eng::SimpleAudioEngine::getInstance()->stopAllEffects(); }

// Size only carries two ratios here: width is the horizontal factor and height the vertical one.
eng::Size CommonFunction::getBGScaleRate() {
    const eng::Vec2 rate = GameViewHelper::getBGScaleRate();
    return {rate.x, rate.y};
}

float CommonFunction::getAdHeight() { return GameViewHelper::getAdHeight(); }

bool CommonFunction::isOrientationPortrait() { return GameViewHelper::isOrientationPortrait(); }

eng::Animation* CommonFunction::createCCAnimation(const char* pattern, int first, int last, float delay) {
    return AnimateCreator::createAnimation(pattern, first, last, delay);
}

eng::Animation* CommonFunction::createCCAnimation(const std::vector<std::string>& frameNames, float delay) {
    return AnimateCreator::createAnimation(frameNames, delay);
}

eng::Animate* CommonFunction::createCCAnimate(const char* pattern, int first, int last, float delay) {
    return AnimateCreator::createAnimate(pattern, first, last, delay);
}

eng::Animate* CommonFunction::createCCAnimate(const std::vector<std::string>& frameNames, float delay) {
    return AnimateCreator::createAnimate(frameNames, delay);
}

int CommonFunction::getRandInt(int min, int max) { return RandomHelper::getRandInt(min, max); }

int CommonFunction::getRandomByWeight(const int* weights, int n) { return RandomHelper::getRandomByWeight(weights, n); }

void CommonFunction::randomizedArray(eng::ValueVector& values) { RandomHelper::randomizedArray(values); }

bool CommonFunction::coinToss() { return RandomHelper::coinToss(); }
