/*
 * Turns a numbered file name pattern, or a ready list of names, into an animation of cached sprite
 * frames. The pattern is checked, expanded into names, and each name is looked up in the frame
 * cache; frames not found are left out and logged once per animation. A rejected pattern gives an
 * empty list and so an animation without frames, not a null.
 */
#include "Utils/AnimateCreator.h"

#include <cctype>
#include <cstdio>

#include "engine/actions/Animation.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"

// The pattern becomes a printf format with a single int argument, so any other field would read an
// argument that is absent or of the wrong type. "a_%02d.png" passes and "%%" counts as plain text,
// while "%s", "%ld", "%*d" and "%d_%d" are refused.
bool AnimateCreator::isFramePattern(const char* pattern) {
    if (!pattern) return false;
    int fields = 0;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        // A pattern ending in a lone "%" stops here on the terminator, before the loop could step
        // past it.
        if (*p != 'd' && *p != 'i') return false;
        ++fields;
    }
    return fields == 1;
}

std::vector<std::string> AnimateCreator::frameNames(const char* pattern, int first, int last) {
    std::vector<std::string> names;
    if (!isFramePattern(pattern)) {
        eng::log("AnimateCreator: \"%s\" is not a frame pattern with one integer field", pattern ? pattern : "(null)");
        return names;
    }
    // Counting down is allowed: 3 to 1 gives 3, 2, 1, and equal ends give one name.
    const int step = first <= last ? 1 : -1;
    // Walks first, then towards last, stopping after last has been used.
    for (int i = first;; i += step) {
        // The first call only measures, the second writes. "main_player_stay_%d.png" with 1 needs
        // 22 characters, and the extra one in the size below is for the terminator.
        const int length = std::snprintf(nullptr, 0, pattern, i);
        std::string name(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
        std::snprintf(name.data(), name.size() + 1, pattern, i);
        names.push_back(std::move(name));
        // Testing before the step means i never moves beyond last, so even the largest int cannot
        // overflow.
        if (i == last) break;
    }
    return names;
}

eng::Animation* AnimateCreator::createAnimation(const std::vector<std::string>& frameNames, float delay) {
    eng::Animation* animation = eng::Animation::create();
    auto* cache = eng::SpriteFrameCache::getInstance();
    std::size_t missing = 0;
    for (const std::string& name : frameNames) {
        if (eng::SpriteFrame* frame = cache->getSpriteFrameByName(name))
            animation->addSpriteFrame(frame);
        else
            ++missing;
    }
    // A missing frame implies a non-empty list, which makes front() valid. It names the first
    // frame requested, not necessarily one that is missing.
    if (missing > 0)
        eng::log("AnimateCreator: %zu of %zu frames missing (first \"%s\"), skipped", missing, frameNames.size(),
                 frameNames.front().c_str());
    animation->setDelayPerUnit(delay);
    // One pass per play; callers wrap the result in Repeat or RepeatForever for more. Without
    // restoring, the last frame stays on show afterwards.
    animation->setLoops(1);
    animation->setRestoreOriginalFrame(false);
    return animation;
}

eng::Animation* AnimateCreator::createAnimation(const char* pattern, int first, int last, float delay) {
    return createAnimation(frameNames(pattern, first, last), delay);
}

eng::Animate* AnimateCreator::createAnimate(const char* pattern, int first, int last, float delay) {
    return eng::Animate::create(createAnimation(pattern, first, last, delay));
}

eng::Animate* AnimateCreator::createAnimate(const std::vector<std::string>& frameNames, float delay) {
    return eng::Animate::create(createAnimation(frameNames, delay));
}
