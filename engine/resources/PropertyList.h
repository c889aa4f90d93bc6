#pragma once
// Property lists (XML or binary) to engine values and back. dict -> ValueMap, array -> ValueVector,
// string, integer -> int (clamped to 32 bits), real -> double, true/false -> bool; date and data
// elements are skipped. Anything unreadable gives a log line and a null Value: so does a damaged
// file (a NUL inside a string, nesting or shared binary objects past the limits below, a file past
// the size cap), which never aborts, overflows the stack or takes unbounded memory or time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Value.h"

namespace eng {

// Far above any real stage file, frame list or particle file (the largest shipped is 41 KB, 4 deep).
inline constexpr std::size_t kMaxPropertyListBytes = std::size_t{512} * 1024;
inline constexpr int kMaxPropertyListDepth = 256;
// Elements and string bytes once shared binary objects are expanded.
inline constexpr std::size_t kMaxPropertyListNodes = 1 << 18;
inline constexpr std::uint64_t kMaxPropertyListExpandedBytes = 16 << 20;

// `source` names the input in log lines.
[[nodiscard]] Value parsePropertyList(const char* data, std::size_t size, const std::string& source);
// Reads a file by path as given (no search-path look-up), refusing one past kMaxPropertyListBytes.
[[nodiscard]] Value readPropertyList(const std::string& path);
// XML text of a value; null values inside containers are left out.
[[nodiscard]] std::string propertyListXml(const Value& value);
// Writes the XML form beside `path` and renames it into place.
bool writePropertyList(const std::string& path, const Value& value);

}  // namespace eng
