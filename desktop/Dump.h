#pragma once
// The runner's dump: the running scene's node tree and every key of the settings store, as JSON.
#include <nlohmann/json.hpp>

#include <string>

namespace eng {
class Node;
}

namespace desktop {

// {"class", "tag", "z", "position", "size", "visible", "opacity", "children"}, plus "frame" for
// sprites with a frame, "text" for labels and "enabled" for menus and menu items.
[[nodiscard]] nlohmann::json dumpNode(const eng::Node* node);
// Every key of the store, typed as stored.
[[nodiscard]] nlohmann::json dumpSettings();
// {"scene": NODE or null, "settings": {...}, "render": {"drawCalls": N, "quads": N}}, the last
// drawn frame's figures (zero when nothing is drawn).
[[nodiscard]] nlohmann::json dumpAll();
bool writeDump(const std::string& path, std::string& error);

// A float as the shortest decimal that reads back as the same float (0.1f dumps as 0.1).
[[nodiscard]] double jsonFloat(float value);

}  // namespace desktop
