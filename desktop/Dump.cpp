/*
 * Builds a JSON snapshot of the running scene, the settings store and the last frame's render
 * figures, and writes it to a path. dumpAll gathers the parts: dumpNode walks the node tree
 * recursively, and dumpSettings converts the stored values through valueToJson. writeDump turns
 * the whole into text before it opens a file, then either renames a finished part file over the
 * target or writes straight into a device, pipe or link.
 */
#include "desktop/Dump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "engine/director/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/storage/UserDefault.h"

namespace desktop {
namespace {

// Arrays and maps are converted recursively. A type without a case here ends as null, as NONE
// does.
nlohmann::json valueToJson(const eng::Value& value) {
    using Type = eng::Value::Type;
    switch (value.getType()) {
        case Type::BOOLEAN: return value.asBool();
        case Type::INTEGER: return value.asInt();
        case Type::FLOAT: return jsonFloat(value.asFloat());
        case Type::DOUBLE: {
            const double d = value.asDouble();
            // JSON has no infinity or NaN, so such a double becomes null; a float goes through
            // jsonFloat, which gives 0 instead.
            return std::isfinite(d) ? nlohmann::json(d) : nlohmann::json(nullptr);
        }
        case Type::STRING: return value.asString();
        case Type::VECTOR: {
            auto array = nlohmann::json::array();
            for (const auto& v : value.asValueVector()) array.push_back(valueToJson(v));
            return array;
        }
        case Type::MAP: {
            auto object = nlohmann::json::object();
            for (const auto& [k, v] : value.asValueMap()) object[k] = valueToJson(v);
            return object;
        }
        case Type::NONE: break;
    }
    return nullptr;
}

}  // namespace

// Widening 0.1f straight to double gives 0.10000000149011612, and the dump would print that. Going
// through the shortest text, "0.1", and back gives the double that prints as 0.1.
double jsonFloat(float value) {
    // A NaN or infinity would be dumped as null; 0 keeps the field a number.
    if (!std::isfinite(value)) return 0.0;
    char buffer[32];
    // to_chars adds no terminator, so one byte is held back for the one strtod needs.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    if (ec != std::errc{}) return value;
    *end = '\0';
    return std::strtod(buffer, nullptr);
}

nlohmann::json dumpNode(const eng::Node* node) {
    // Without a running scene this is what makes "scene" null in the whole dump.
    if (!node) return nullptr;
    nlohmann::json j;
    j["class"] = node->getClassName();
    j["tag"] = node->getTag();
    j["z"] = node->getLocalZOrder();
    j["position"] = {jsonFloat(node->getPosition().x), jsonFloat(node->getPosition().y)};
    j["size"] = {jsonFloat(node->getContentSize().width), jsonFloat(node->getContentSize().height)};
    const eng::Rect box = node->getWorldBoundingBox();
    j["box"] = {jsonFloat(box.origin.x), jsonFloat(box.origin.y), jsonFloat(box.size.width), jsonFloat(box.size.height)};
    j["visible"] = node->isVisible();
    j["opacity"] = node->getOpacity();
    // A sprite without a frame gets no "frame" key at all, so a reader must not expect one on
    // every sprite.
    if (const auto* sprite = dynamic_cast<const eng::Sprite*>(node); sprite && sprite->getSpriteFrame())
        j["frame"] = sprite->getSpriteFrame()->getName();
    if (const auto* label = dynamic_cast<const eng::Label*>(node)) j["text"] = label->getString();
    if (const auto* menu = dynamic_cast<const eng::Menu*>(node)) j["enabled"] = menu->isEnabled();
    if (const auto* item = dynamic_cast<const eng::MenuItem*>(node)) j["enabled"] = item->isEnabled();
    auto children = nlohmann::json::array();
    for (const eng::Node* child : node->getChildren()) children.push_back(dumpNode(child));
    j["children"] = std::move(children);
    return j;
}

nlohmann::json dumpSettings() {
    auto settings = nlohmann::json::object();
    // nlohmann::json sorts object keys, so dumps can be compared whatever order the store gives.
    for (const auto& [key, value] : eng::UserDefault::getInstance()->getAllKeys()) settings[key] = valueToJson(value);
    return settings;
}

nlohmann::json dumpAll() {
    nlohmann::json j;
    j["scene"] = dumpNode(eng::Director::getInstance()->getRunningScene());
    j["settings"] = dumpSettings();
    const eng::render::FrameStats& stats = eng::Director::getInstance()->getFrameStats();
    j["render"] = {{"drawCalls", stats.drawCalls}, {"quads", stats.quads}};
    return j;
}

namespace {

// Empty when all of `text` reached `path`, else why not.
std::string writeWhole(const std::string& path, const std::string& text) {
    // O_TRUNC empties an existing file at once, which is why writeDump points this at a part file
    // when the target is a regular file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    // write may take only part of the text: if 4096 of 10000 bytes go out, the next round offers
    // the remaining 5904. Empty text skips the loop and leaves an empty file.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A signal came before anything was written, so the same bytes are offered again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved before close, which may change errno. A write of 0 bytes sets no errno, so it
            // is reported as a full disk instead of being retried without end.
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            return std::strerror(error);
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    return ::close(fd) == 0 ? std::string() : std::strerror(errno);
}

}  // namespace

bool writeDump(const std::string& path, std::string& error) {
    // Replaces bytes that are not UTF-8 instead of throwing in the middle of the file.
    const std::string text = dumpAll().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
    // A regular file (or none yet) is written beside the target and renamed into place, so a
    // reader polling it never sees half. Anything else, a device, a pipe or a link such as
    // /dev/stdout, is written where it is, never replaced.
    struct stat status {};
    // lstat looks at a link itself and not at its target, so a link takes this branch. For a path
    // that does not exist yet lstat fails, and the part file is used.
    if (::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        if (const std::string problem = writeWhole(path, text); !problem.empty()) {
            error = "writing the dump " + path + " failed (" + problem + ")";
            return false;
        }
        return true;
    }
    const std::string part = path + ".part";
    if (const std::string problem = writeWhole(part, text); !problem.empty()) {
        error = "cannot write the dump " + path + " (" + problem + ")";
        std::remove(part.c_str());
        return false;
    }
    // The part file is in the target's own directory, so the rename stays on one file system and
    // replaces the target in one step. If it fails, the target keeps its earlier content.
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        error = "cannot write the dump " + path + " (" + std::strerror(errno) + ")";
        std::remove(part.c_str());
        return false;
    }
    return true;
}

}  // namespace desktop
