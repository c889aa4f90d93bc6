#pragma once
// Property lists (XML or binary) to engine values and back. dict -> ValueMap, array -> ValueVector,
// string, integer -> int (clamped to 32 bits), real -> double, true/false -> bool; date and data
// elements are skipped. Anything unreadable gives a log line and a null Value.
#include <cstddef>
#include <string>

#include "engine/base/Value.h"

namespace eng {

// `source` names the input in log lines.
[[nodiscard]] Value parsePropertyList(const char* data, std::size_t size, const std::string& source);
// Reads a file by path as given (no search-path look-up).
[[nodiscard]] Value readPropertyList(const std::string& path);
// XML text of a value; null values inside containers are left out.
[[nodiscard]] std::string propertyListXml(const Value& value);
// Writes the XML form beside `path` and renames it into place.
bool writePropertyList(const std::string& path, const Value& value);

}  // namespace eng
