#pragma once
// Finds and reads the game's files. Relative names are looked up below each resource root, in root
// order, and below each root in search-path order ("" — the root itself — always last); the first
// existing file wins. Absolute names are used as they are. Files the game writes (settings,
// captures) live under the writable path.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/Value.h"

namespace eng {

// Generic data files (fonts' glyph tables, shaders, scripts); kinds with their own cap pass it.
inline constexpr std::size_t kMaxDataFileBytes = 16 << 20;

// Reads a whole file by path as given, refusing (with one log line prefixed by `who`) a file that
// cannot be opened, is not a regular file or is larger than `maxBytes`.
bool readFileCapped(const std::string& path, std::size_t maxBytes, std::string& out, const char* who);

class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    // Without roots, the working directory at the first look-up is the only root.
    void setResourceRoots(const std::vector<std::string>& roots);
    void addResourceRoot(const std::string& root);
    [[nodiscard]] std::vector<std::string> getResourceRoots() const;

    // Relative search paths apply below every root; an absolute one is searched on its own.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    [[nodiscard]] std::vector<std::string> getSearchPaths() const;
    // Changes whenever a look-up could find another file (roots or search paths set or added, a
    // new instance), and never repeats in a process: callers that keep resolved paths compare it
    // to know when to look again. Reading it touches no lock.
    [[nodiscard]] static std::uint64_t getSearchGeneration();

    // The absolute path of the first match, or "" (logged once per name) when there is none,
    // including names that climb out of the roots with "..".
    [[nodiscard]] std::string fullPathForFilename(const std::string& filename) const;
    // The same look-up without logging: for "use it if it is there" callers.
    [[nodiscard]] std::string fullPathIfExists(const std::string& filename) const;
    [[nodiscard]] bool isFileExist(const std::string& filename) const;
    [[nodiscard]] bool isDirectoryExist(const std::string& path) const;
    [[nodiscard]] static bool isAbsolutePath(const std::string& path);

    // Empty results (with a log line) for missing or unreadable files and for files past `maxBytes`.
    [[nodiscard]] std::string getStringFromFile(const std::string& filename,
                                                std::size_t maxBytes = kMaxDataFileBytes) const;
    [[nodiscard]] std::vector<unsigned char> getDataFromFile(const std::string& filename,
                                                             std::size_t maxBytes = kMaxDataFileBytes) const;
    // Property lists, XML or binary; an empty container when the root is of another kind.
    [[nodiscard]] ValueMap getValueMapFromFile(const std::string& filename) const;
    [[nodiscard]] ValueVector getValueVectorFromFile(const std::string& filename) const;

    // Always ends with '/'. Default: $XDG_DATA_HOME/<program>/ or ~/.local/share/<program>/,
    // created on first use.
    [[nodiscard]] std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    // Relative paths are taken below the writable path. The file is written beside its target and
    // renamed into place, so readers never see half a file. Missing parent folders are created.
    bool writeStringToFile(const std::string& data, const std::string& path) const;
    bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const;
    bool writeValueMapToFile(const ValueMap& map, const std::string& path) const;
    bool removeFile(const std::string& path) const;
    bool createDirectory(const std::string& path) const;

private:
    FileUtils();
    static void bumpSearchGeneration();
    [[nodiscard]] std::string resolve(const std::string& filename, bool logMissing) const;
    [[nodiscard]] std::string writeTarget(const std::string& path) const;
    bool writeBytes(const char* data, std::size_t size, const std::string& path) const;

    mutable std::mutex _mutex;
    std::vector<std::string> _roots;  // absolute, normalised
    mutable std::string _implicitRoot;
    std::vector<std::string> _searchPaths;
    mutable std::string _writablePath;
    mutable std::unordered_set<std::string> _reportedMissing;
};

}  // namespace eng
