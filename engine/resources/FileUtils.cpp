/*
 * Looks up game files by name, reads them whole under a size limit, and writes files so that a
 * target is replaced in one step. Reading by name goes through resolve(), which turns the name
 * into a full path, then readFileCapped() or readPropertyList(). Writing goes through
 * writeTarget() and writeBytes(). One mutex guards the roots, search paths, writable path and the
 * names already logged, while a process-wide counter tells holders of resolved paths that the
 * look-up rules have changed. The mutex is not recursive, so code that holds it must not call the
 * public getters.
 */
#include "engine/resources/FileUtils.h"

#include <cerrno>

#include <atomic>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/resources/PropertyList.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

FileUtils* g_instance = nullptr;
// Process-wide, so that a new instance never repeats an old instance's number.
std::atomic<std::uint64_t> g_searchGeneration{1};

// Apart from prefixing the working directory, this works on the text alone: "/data/./res/../x/"
// becomes "/data/x" whether or not it exists. The slash loop stops at one character so that "/"
// survives.
std::string normalisedAbsolute(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec) p = fs::path(path);
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The error-code overload makes an unreadable folder count as "no file" instead of throwing.
bool isRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// True when the relative path, once normalised, stays below where it starts.
bool staysInside(const fs::path& relative) {
    // Normalising moves surplus ".." parts to the front, so the first part decides: "a/../b"
    // becomes "b" and passes, "a/../../b" becomes "../b" and fails.
    fs::path n = relative.lexically_normal();
    return n.empty() || *n.begin() != "..";
}

std::string defaultWritablePath() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.local/share";
    else base = fs::temp_directory_path().string();
    // Named after the running program, so each application gets its own folder.
    const char* program = program_invocation_short_name;
    return base + "/" + (program && *program ? program : "engine") + "/";
}

}  // namespace

bool readFileCapped(const std::string& path, std::size_t maxBytes, std::string& out, const char* who) {
    out.clear();
    std::error_code ec;
    // Opening a directory can succeed and opening a pipe can block, so both are refused before the
    // stream is made.
    if (!fs::is_regular_file(path, ec)) {
        log("%s: cannot open '%s'", who, path.c_str());
        return false;
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    // A failed size query is not fatal: the size is then ignored and the read loop enforces the
    // limit alone.
    if (!ec && size > maxBytes) {
        log("%s: '%s' is %ju bytes, more than the %zu allowed for it; ignored", who, path.c_str(), size, maxBytes);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("%s: cannot open '%s'", who, path.c_str());
        return false;
    }
    // Read in pieces up to one byte past the cap: the file may have grown since its size was taken.
    out.reserve(ec ? 0 : static_cast<std::size_t>(size));
    char piece[64 * 1024];
    // With a limit of 100000, the first piece brings 65536 bytes and the second up to 131072,
    // where the loop stops. The last read of a file usually comes up short, but gcount() still
    // tells how much arrived.
    while (in && out.size() <= maxBytes) {
        in.read(piece, sizeof piece);
        out.append(piece, static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end sets eof and fail but not bad, so a short last piece does not count as an
    // error.
    if (in.bad()) {
        log("%s: error reading '%s'", who, path.c_str());
        out.clear();
        return false;
    }
    if (out.size() > maxBytes) {
        log("%s: '%s' is more than the %zu bytes allowed for it; ignored", who, path.c_str(), maxBytes);
        out.clear();
        return false;
    }
    return true;
}

FileUtils* FileUtils::getInstance() {
    if (!g_instance) g_instance = new FileUtils();
    return g_instance;
}

void FileUtils::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

// A new instance starts without roots, so paths resolved through the previous one must count as
// stale.
FileUtils::FileUtils() { bumpSearchGeneration(); }

// Read the number before resolving a path, not after: a change that falls in between then shows up
// as a difference later.
std::uint64_t FileUtils::getSearchGeneration() { return g_searchGeneration.load(std::memory_order_acquire); }

void FileUtils::bumpSearchGeneration() { g_searchGeneration.fetch_add(1, std::memory_order_acq_rel); }

void FileUtils::setResourceRoots(const std::vector<std::string>& roots) {
    std::lock_guard lock(_mutex);
    _roots.clear();
    for (const auto& r : roots)
        if (!r.empty()) _roots.push_back(normalisedAbsolute(r));
    // The answer for a name logged as missing may now differ, so it may be logged afresh.
    _reportedMissing.clear();
    // Raised under the lock and after the change, so whoever sees the new number cannot resolve
    // against the old roots.
    bumpSearchGeneration();
}

void FileUtils::addResourceRoot(const std::string& root) {
    if (root.empty()) return;
    std::lock_guard lock(_mutex);
    _roots.push_back(normalisedAbsolute(root));
    _reportedMissing.clear();
    bumpSearchGeneration();
}

std::vector<std::string> FileUtils::getResourceRoots() const {
    std::lock_guard lock(_mutex);
    return _roots;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard lock(_mutex);
    // Entries are stored as given. A relative one is joined to the roots at look-up time, so it
    // also covers roots added later.
    _searchPaths.clear();
    for (const auto& p : paths)
        if (!p.empty()) _searchPaths.push_back(p);
    _reportedMissing.clear();
    bumpSearchGeneration();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (path.empty()) return;  // the root itself is always searched
    std::lock_guard lock(_mutex);
    if (front) _searchPaths.insert(_searchPaths.begin(), path);
    else _searchPaths.push_back(path);
    _reportedMissing.clear();
    bumpSearchGeneration();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard lock(_mutex);
    return _searchPaths;
}

bool FileUtils::isAbsolutePath(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string FileUtils::resolve(const std::string& filename, bool logMissing) const {
    if (filename.empty()) {
        std::lock_guard lock(_mutex);
        if (logMissing && _reportedMissing.insert(filename).second) log("FileUtils: empty file name");
        return {};
    }
    if (isAbsolutePath(filename)) {
        if (isRegularFile(filename)) return fs::path(filename).lexically_normal().string();
        std::lock_guard lock(_mutex);
        // logMissing is tested first, so a quiet look-up does not use up the name's one log line.
        if (logMissing && _reportedMissing.insert(filename).second)
            log("FileUtils: file '%s' not found", filename.c_str());
        return {};
    }

    std::lock_guard lock(_mutex);
    // A climbing name is logged once even when logMissing is false.
    if (!staysInside(filename)) {
        if (_reportedMissing.insert(filename).second)
            log("FileUtils: rejected '%s': it climbs out of the resource roots", filename.c_str());
        return {};
    }
    // Fixed at the first look-up without roots, so a later change of working directory does not
    // move the search.
    if (_roots.empty() && _implicitRoot.empty()) _implicitRoot = normalisedAbsolute(".");
    const std::vector<std::string> implicit{_implicitRoot};
    // This may refer to the member itself, so the lock has to stay held for the whole search.
    const std::vector<std::string>& roots = _roots.empty() ? implicit : _roots;

    auto tryPath = [](const fs::path& p) -> std::string {
        return isRegularFile(p) ? p.lexically_normal().string() : std::string();
    };
    // With roots /a and /b and search path "hd", "img.png" is tried as /a/hd/img.png, /a/img.png,
    // /b/hd/img.png, /b/img.png. An earlier root therefore beats an earlier search path.
    for (const auto& root : roots) {
        for (const auto& search : _searchPaths) {
            if (isAbsolutePath(search)) continue;
            fs::path rel = fs::path(search) / filename;
            // The name alone has passed already; this catches a search path such as "../shared"
            // that would lead out of the root.
            if (!staysInside(rel)) continue;
            if (auto found = tryPath(fs::path(root) / rel); !found.empty()) return found;
        }
        if (auto found = tryPath(fs::path(root) / filename); !found.empty()) return found;
    }
    // Absolute search paths stand outside the roots and come after them.
    for (const auto& search : _searchPaths) {
        if (!isAbsolutePath(search)) continue;
        if (auto found = tryPath(fs::path(search) / filename); !found.empty()) return found;
    }
    if (logMissing && _reportedMissing.insert(filename).second)
        log("FileUtils: file '%s' not found", filename.c_str());
    return {};
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const { return resolve(filename, true); }

std::string FileUtils::fullPathIfExists(const std::string& filename) const { return resolve(filename, false); }

bool FileUtils::isFileExist(const std::string& filename) const { return !resolve(filename, false).empty(); }

bool FileUtils::isDirectoryExist(const std::string& path) const {
    std::error_code ec;
    if (isAbsolutePath(path)) return fs::is_directory(path, ec);
    if (!staysInside(path)) return false;
    std::vector<std::string> roots = getResourceRoots();
    if (roots.empty()) roots.push_back(normalisedAbsolute("."));
    for (const auto& root : roots) {
        for (const auto& search : getSearchPaths())
            if (!isAbsolutePath(search) && fs::is_directory(fs::path(root) / search / path, ec)) return true;
        if (fs::is_directory(fs::path(root) / path, ec)) return true;
    }
    return false;
}

// An empty result stands for a failure and for an empty file alike.
std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& filename, std::size_t maxBytes) const {
    const std::string path = fullPathForFilename(filename);
    if (path.empty()) return {};
    std::string bytes;
    if (!readFileCapped(path, maxBytes, bytes, "FileUtils")) return {};
    return {bytes.begin(), bytes.end()};
}

std::string FileUtils::getStringFromFile(const std::string& filename, std::size_t maxBytes) const {
    const std::string path = fullPathForFilename(filename);
    if (path.empty()) return {};
    std::string bytes;
    if (!readFileCapped(path, maxBytes, bytes, "FileUtils")) return {};
    return bytes;
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    const std::string path = fullPathForFilename(filename);
    if (path.empty()) return {};
    Value v = readPropertyList(path);
    if (v.getType() != Value::Type::MAP) {
        if (!v.isNull()) log("FileUtils: '%s' does not hold a dictionary", path.c_str());
        return {};
    }
    // v is local, so its map is moved out instead of copied.
    return std::move(v.asValueMap());
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    const std::string path = fullPathForFilename(filename);
    if (path.empty()) return {};
    Value v = readPropertyList(path);
    if (v.getType() != Value::Type::VECTOR) {
        if (!v.isNull()) log("FileUtils: '%s' does not hold an array", path.c_str());
        return {};
    }
    return std::move(v.asValueVector());
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard lock(_mutex);
    // Worked out once and kept even if the folder cannot be created; writeBytes() tries to create
    // it again.
    if (_writablePath.empty()) {
        _writablePath = defaultWritablePath();
        std::error_code ec;
        fs::create_directories(_writablePath, ec);
        if (ec) log("FileUtils: cannot create writable folder '%s': %s", _writablePath.c_str(), ec.message().c_str());
    }
    return _writablePath;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard lock(_mutex);
    if (path.empty()) {
        _writablePath.clear();  // back to the default on next use
        return;
    }
    _writablePath = normalisedAbsolute(path);
    // normalisedAbsolute() strips the closing slash except from "/" itself: "/tmp/save/" becomes
    // "/tmp/save" and gets its slash back here.
    if (_writablePath.back() != '/') _writablePath += '/';
    std::error_code ec;
    fs::create_directories(_writablePath, ec);
    if (ec) log("FileUtils: cannot create writable folder '%s': %s", _writablePath.c_str(), ec.message().c_str());
}

// For a relative path getWritablePath() takes _mutex, so callers must not hold it.
std::string FileUtils::writeTarget(const std::string& path) const {
    return isAbsolutePath(path) ? path : getWritablePath() + path;
}

bool FileUtils::writeBytes(const char* data, std::size_t size, const std::string& path) const {
    if (path.empty()) {
        log("FileUtils: cannot write a file without a name");
        return false;
    }
    const fs::path target = writeTarget(path);
    std::error_code ec;
    // The result is not checked here: if the folder is still missing, mkstemp() fails and that is
    // reported.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);

    // The temporary file sits in the target's folder because a rename replaces a file in one step
    // only within one file system. mkstemp() overwrites the six X's in place, so it needs a
    // writable buffer.
    std::string temp = target.string() + ".tmpXXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        log("FileUtils: cannot write '%s'", target.c_str());
        return false;
    }
    bool ok = true;
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped. With
    // size 0 it is skipped and an empty file results.
    for (std::size_t done = 0; ok && done < size;) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    // The bytes must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file. close() can also report a late write error, so it counts too.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok) {
        // mkstemp() creates the file for its owner alone; this opens it for reading by others. A
        // failure here does not fail the write, since rename() overwrites ec.
        fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::others_read, ec);
        fs::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok) {
        // The target is still untouched at this point, so just the temporary file has to go.
        fs::remove(temp, ec);
        log("FileUtils: cannot write '%s'", target.c_str());
    }
    return ok;
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& path) const {
    return writeBytes(data.data(), data.size(), path);
}

bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const {
    return writeBytes(reinterpret_cast<const char*>(data.data()), data.size(), path);
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& path) const {
    return writeStringToFile(propertyListXml(Value(map)), path);
}

bool FileUtils::removeFile(const std::string& path) const {
    std::error_code ec;
    // False also when there was nothing to remove.
    return fs::remove(writeTarget(path), ec);
}

bool FileUtils::createDirectory(const std::string& path) const {
    std::error_code ec;
    fs::path target = writeTarget(path);
    fs::create_directories(target, ec);
    // create_directories() returns false for a folder that already exists, so the answer comes
    // from looking at the result.
    return fs::is_directory(target, ec);
}

}  // namespace eng
