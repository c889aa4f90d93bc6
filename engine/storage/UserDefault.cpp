#include "engine/storage/UserDefault.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>

#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/platform/System.h"

#include "engine/resources/FileUtils.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "UserDefault.sqlite";
// A reader holding the store at launch is waited for this long; a flush waits less, since it
// fails softly and is tried again.
constexpr int kLoadLockWaitMs = 2000;
constexpr int kFlushLockWaitMs = 250;

// Created by getInstance() and deleted by destroyInstance(), after which pointers handed out
// earlier dangle.
UserDefault* g_instance = nullptr;
std::string g_storePath;  // empty: the default location

std::string defaultStorePath() {
    return FileUtils::getInstance()->getWritablePath() + kFileName;
}

std::string resolvedStorePath() { return g_storePath.empty() ? defaultStorePath() : g_storePath; }

// Shortest text that reads back to the same value.
template <class T>
std::string numberText(T v) {
    // The shortest form of a double takes well under 64 characters. A float is formatted as a
    // float, so 0.1f is stored as "0.1" and not as the longer digits of its widened double.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Succeeds only if the whole text, apart from spaces and tabs around it, is one number in range
// for T. On failure `out` may already be changed: "12abc" leaves 12 in an int, so callers use it
// only after true.
template <class T>
bool parseWhole(const std::string& text, T& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    while (b < e && (*b == ' ' || *b == '\t')) ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t')) --e;
    // from_chars accepts a minus sign but no leading plus.
    if (b < e && *b == '+') ++b;
    if (b == e) return false;
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

// Truncates toward zero, so 3.7 gives 3 and -3.7 gives -3. The limits are tested before the cast
// because converting an out-of-range double to int is undefined. NaN would pass both tests;
// readNumber() filters it out beforehand.
int clampToInt(double v) {
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

// The type decides how a getter converts the text and which name goes into the type column.
struct UserDefault::Entry {
    Value::Type type = Value::Type::STRING;
    std::string text;  // canonical text, as stored in the file
};

struct UserDefault::Impl {
    mutable std::mutex mutex;
    std::string path;
    sqlite3* db = nullptr;
    std::map<std::string, Entry> entries;
    std::set<std::string> dirty;  // keys written or deleted since the last good flush
    std::size_t flushes = 0;
    bool flushFailureReported = false;
    std::string openProblem;   // why no file is in use; empty when one is
    bool mayCreate = false;    // there was no file: a later flush may make it
    bool heldElsewhere = false;  // the last load failed on another process's lock
    std::string flushProblem;  // why the last flush failed; empty when it did not

    ~Impl() { close(); }

    void close() {
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    // These names are the on-disk format. They must stay the inverse of typeFromName(), or rows
    // written here would be skipped at the next load.
    static const char* typeName(Value::Type t) {
        switch (t) {
            case Value::Type::BOOLEAN: return "bool";
            case Value::Type::INTEGER: return "int";
            case Value::Type::FLOAT: return "float";
            case Value::Type::DOUBLE: return "double";
            default: return "string";
        }
    }

    static bool typeFromName(const std::string& name, Value::Type& out) {
        static const std::pair<const char*, Value::Type> kTypes[] = {
            {"bool", Value::Type::BOOLEAN}, {"int", Value::Type::INTEGER}, {"float", Value::Type::FLOAT},
            {"double", Value::Type::DOUBLE}, {"string", Value::Type::STRING}};
        for (const auto& [n, t] : kTypes)
            if (name == n) { out = t; return true; }
        return false;
    }

    // Runs one or more statements. SQLite allocates the message, so it is copied and then released
    // with sqlite3_free, which accepts null.
    bool exec(const char* sql, std::string& error) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        error = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return false;
    }

    enum class Load { Ok, Damaged, Unusable };

    // Only a file that is not a database, or is one with damage, is the store's to move aside; a
    // lock, a read error or a full disk says nothing about the file.
    Load failure(std::string& error, int rc) {
        error = sqlite3_errmsg(db);
        const int primary = rc & 0xff;
        heldElsewhere = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
        return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Load::Damaged : Load::Unusable;
    }

    Load run(const char* sql, std::string& error) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK ? Load::Ok : failure(error, rc);
    }

    // Opens the file and reads every row into `loaded`; else the reason, and whether the file
    // itself is at fault.
    Load tryLoad(std::string& error, std::map<std::string, Entry>& loaded) {
        heldElsewhere = false;
        // Not following a link: the store is written where it is, journal included, never beside
        // a file elsewhere.
        const int rc = sqlite3_open_v2(path.c_str(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
        if (rc != SQLITE_OK) {
            error = db ? sqlite3_errmsg(db) : "cannot open";
            return Load::Unusable;
        }
        // Another process holding the store (a second runner, a backup, the sqlite3 tool) is
        // waited for a while before the store gives up on the file.
        sqlite3_busy_timeout(db, kLoadLockWaitMs);
        // A rollback journal with full sync: a commit is on disk before flush() returns, and an
        // interrupted one is rolled back at the next open.
        if (Load l = run("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", error); l != Load::Ok) return l;
        if (Load l = run("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, type TEXT, value TEXT)", error);
            l != Load::Ok)
            return l;

        sqlite3_stmt* check = nullptr;
        if (const int prc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr); prc != SQLITE_OK)
            return failure(error, prc);
        int step = sqlite3_step(check);
        const std::string verdict = step == SQLITE_ROW && sqlite3_column_text(check, 0)
                                        ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0))
                                        : "";
        sqlite3_finalize(check);
        if (step != SQLITE_ROW) return failure(error, step);
        if (verdict != "ok") {
            error = verdict.empty() ? "integrity check failed" : verdict;
            return Load::Damaged;
        }

        sqlite3_stmt* select = nullptr;
        if (const int prc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv", -1, &select, nullptr);
            prc != SQLITE_OK) {
            // A table of that name with other columns: not this store's file.
            const Load l = failure(error, prc);
            return (prc & 0xff) == SQLITE_ERROR ? Load::Damaged : l;
        }
        loaded.clear();
        while ((step = sqlite3_step(select)) == SQLITE_ROW) {
            const unsigned char* k = sqlite3_column_text(select, 0);
            const unsigned char* t = sqlite3_column_text(select, 1);
            const unsigned char* v = sqlite3_column_text(select, 2);
            std::string key = k ? reinterpret_cast<const char*>(k) : "";
            std::string type = t ? reinterpret_cast<const char*>(t) : "";
            Entry e;
            if (!k || !typeFromName(type, e.type)) {
                log("UserDefault: ignoring entry '%s' of unknown type '%s' in '%s'", key.c_str(), type.c_str(),
                    path.c_str());
                continue;
            }
            if (v) e.text.assign(reinterpret_cast<const char*>(v), static_cast<std::size_t>(sqlite3_column_bytes(select, 2)));
            loaded[key] = std::move(e);
        }
        const Load l = step == SQLITE_DONE ? Load::Ok : failure(error, step);
        sqlite3_finalize(select);
        if (l == Load::Ok) sqlite3_busy_timeout(db, kFlushLockWaitMs);
        return l;
    }

    static std::string freeAsideName(const std::string& base) {
        std::error_code ec;
        std::string name = base;
        for (int i = 1; fs::exists(fs::symlink_status(name, ec)); ++i) name = base + "-" + std::to_string(i);
        return name;
    }

    // What keeps the store from using its file at all, as a phrase after the file's name.
    [[nodiscard]] std::string refusedFile() const {
        std::error_code ec;
        for (const std::string& file : {path, path + "-journal"}) {
            const fs::file_status status = fs::symlink_status(file, ec);
            const char* what = file == path ? "" : "'s journal";
            if (status.type() == fs::file_type::symlink)
                return std::string("is refused: its file") + what + " is a symbolic link, which is not followed";
            if (fs::exists(status) && status.type() != fs::file_type::regular)
                return std::string("is refused: its file") + what + " is not a regular file";
        }
        return {};
    }

    void removeMadeFiles() const {
        std::error_code ec;
        for (const char* suffix : {"", "-journal"}) fs::remove(path + suffix, ec);
    }

    void keepInMemory(std::string problem) {
        close();
        log("UserDefault: store '%s' %s; keeping settings in memory only", path.c_str(), problem.c_str());
        openProblem = std::move(problem);
    }

    void open(const std::string& newPath) {
        close();
        path = newPath;
        entries.clear();
        dirty.clear();
        flushFailureReported = false;
        openProblem.clear();
        flushProblem.clear();
        mayCreate = false;
        if (std::string refused = refusedFile(); !refused.empty()) return keepInMemory(std::move(refused));

        std::error_code ec;
        const bool existed = fs::exists(fs::symlink_status(path, ec));
        std::string error;
        std::map<std::string, Entry> loaded;
        const Load load = tryLoad(error, loaded);
        if (load == Load::Ok) {
            entries = std::move(loaded);
            return;
        }
        close();
        if (!existed) return failedToCreate(error);
        if (load == Load::Unusable) return keepInMemory("cannot be opened (" + error + "); it was left as it is");

        const std::string aside = freeAsideName(path + ".corrupt-" + std::to_string(sys::timeNow()));
        fs::rename(path, aside, ec);
        if (ec) {
            return keepInMemory("is unreadable (" + error + ") and cannot be moved aside (" + ec.message() + ")");
        }
        // A journal left beside a broken file belongs to it, not to the fresh store.
        const std::string journal = path + "-journal";
        if (fs::exists(journal, ec)) fs::rename(journal, aside + "-journal", ec);
        log("UserDefault: store '%s' is unreadable (%s); moved aside to '%s', starting from defaults", path.c_str(),
            error.c_str(), aside.c_str());
        if (tryLoad(error, loaded) != Load::Ok) {
            close();
            failedToCreate(error);
        }
    }

    // A file this store made holds nothing of the player's: it goes again rather than being taken
    // for a damaged one at the next launch, and a later flush may make it once more.
    void failedToCreate(const std::string& error) {
        // Unless another process holds it: then it is that one's, however new.
        if (heldElsewhere) return keepInMemory("cannot be opened (" + error + "); it was left as it is");
        removeMadeFiles();
        mayCreate = true;
        keepInMemory("cannot be opened (" + error + ")");
    }

    // Makes the file that could not be made at open, if it still is not there.
    bool createLate(std::string& error) {
        std::error_code ec;
        if (!mayCreate || fs::exists(fs::symlink_status(path, ec))) {
            error = "the store file is not in use: it " + openProblem;
            return false;
        }
        std::map<std::string, Entry> loaded;
        const Load load = tryLoad(error, loaded);
        if (load == Load::Ok && loaded.empty()) {
            mayCreate = false;
            openProblem.clear();
            return true;
        }
        close();
        // Another process made the file meanwhile: it is that one's to write.
        if (load == Load::Ok || heldElsewhere) {
            mayCreate = false;
            if (load == Load::Ok) error = "another process made the store meanwhile";
            return false;
        }
        removeMadeFiles();
        return false;
    }

    bool writeDirty(std::string& error) {
        if (!db && !createLate(error)) return false;
        if (!exec("BEGIN IMMEDIATE", error)) return false;
        sqlite3_stmt* upsert = nullptr;
        sqlite3_stmt* erase = nullptr;
        bool ok = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)", -1, &upsert,
                                     nullptr) == SQLITE_OK &&
                  sqlite3_prepare_v2(db, "DELETE FROM kv WHERE key = ?1", -1, &erase, nullptr) == SQLITE_OK;
        for (auto it = dirty.begin(); ok && it != dirty.end(); ++it) {
            const std::string& key = *it;
            auto found = entries.find(key);
            sqlite3_stmt* s = found != entries.end() ? upsert : erase;
            sqlite3_reset(s);
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (found != entries.end()) {
                sqlite3_bind_text(s, 2, typeName(found->second.type), -1, SQLITE_STATIC);
                const std::string& text = found->second.text;
                sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
            ok = sqlite3_step(s) == SQLITE_DONE;
        }
        if (!ok) error = sqlite3_errmsg(db);
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
        if (ok && exec("COMMIT", error)) return true;
        std::string ignored;
        exec("ROLLBACK", ignored);
        return false;
    }

    // For checks that kill the process at random: with BM_STORE_FLUSH_LOG naming a file, each
    // flush appends what it is about to write ("set KEY TYPE TEXT" / "delete KEY" lines, tab
    // separated) before its transaction, then "commit" once the transaction is committed (or
    // "failed"). A block without its "commit" may or may not be in the store.
    static void appendFlushLog(const std::string& text) {
        const char* logPath = std::getenv("BM_STORE_FLUSH_LOG");
        if (!logPath || !*logPath) return;
        const int fd = ::open(logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return;
        // write() may accept only part of the text, so the loop continues from where it stopped.
        // With no buffer in the process, lines already written survive a kill.
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }

    // Makes the same set-or-delete choice as writeDirty(), so it has to run before that call,
    // while `dirty` is still full. Lines come out in key order.
    std::string pendingForFlushLog() const {
        std::string text;
        for (const auto& key : dirty) {
            auto found = entries.find(key);
            if (found == entries.end()) text += "delete\t" + key + "\n";
            else text += "set\t" + key + "\t" + typeName(found->second.type) + "\t" + found->second.text + "\n";
        }
        return text;
    }

    void flushPending() {
        if (dirty.empty()) {
            flushProblem.clear();
            return;
        }
        std::string error;
        const bool logged = std::getenv("BM_STORE_FLUSH_LOG") != nullptr;
        if (logged) appendFlushLog(pendingForFlushLog());
        const bool written = writeDirty(error);
        if (logged) appendFlushLog(written ? "commit\n" : "failed\n");
        if (written) {
            if (flushFailureReported)
                log("UserDefault: flush to '%s' succeeded after failing; %zu change(s) written", path.c_str(),
                    dirty.size());
            dirty.clear();
            flushFailureReported = false;
            flushProblem.clear();
            return;
        }
        // Reported once per run of failures; the changes stay pending for the next flush.
        if (!flushFailureReported)
            log("UserDefault: flush to '%s' failed (%s); %zu change(s) kept pending", path.c_str(), error.c_str(),
                dirty.size());
        flushFailureReported = true;
        flushProblem = error.empty() ? "failed" : error;
    }

    // Replaces both type and text, so a key can change type. It is marked dirty even when the
    // value is unchanged.
    void set(const char* key, Value::Type type, std::string text) {
        if (!key) {
            log("UserDefault: write with a null key ignored");
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        entries[key] = Entry{type, std::move(text)};
        dirty.insert(key);
    }

    // Copies the entry out so conversions run unlocked.
    bool get(const char* key, Entry& out) const {
        if (!key) return false;
        std::lock_guard<std::mutex> lock(mutex);
        auto it = entries.find(key);
        if (it == entries.end()) return false;
        out = it->second;
        return true;
    }
};

// --- conversions ------------------------------------------------------------------------------
namespace {

// from_chars also reads "nan" and "inf". NaN is refused so that the getters return their default;
// infinity passes and becomes INT_MAX or INT_MIN as an int.
bool readNumber(const std::string& text, double& out) { return parseWhole(text, out) && !std::isnan(out); }

}  // namespace

UserDefault* UserDefault::getInstance() {
    if (!g_instance) {
        g_instance = new UserDefault();
        g_instance->_impl->open(resolvedStorePath());
    }
    return g_instance;
}

void UserDefault::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void UserDefault::setStorePath(const std::string& path) {
    // Set before open(), because resolvedStorePath() reads it. Without an instance it takes effect
    // when getInstance() next creates one.
    g_storePath = path;
    if (g_instance) {
        std::lock_guard<std::mutex> lock(g_instance->_impl->mutex);
        g_instance->_impl->open(resolvedStorePath());
    }
}

// With an instance this is the path it opened, which can differ from the current default if the
// writable path changed afterwards.
std::string UserDefault::getStorePath() {
    if (g_instance) {
        std::lock_guard<std::mutex> lock(g_instance->_impl->mutex);
        return g_instance->_impl->path;
    }
    return resolvedStorePath();
}

UserDefault::UserDefault() : _impl(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl, whose destructor closes
// the connection.
UserDefault::~UserDefault() = default;

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    Entry e;
    if (!_impl->get(key, e)) return defaultValue;
    switch (e.type) {
        case Value::Type::BOOLEAN: return e.text == "true";
        // Only the exact lower-case words count; other strings are tried as numbers. "0.5" gives
        // true, "0" false and "yes" the default.
        case Value::Type::STRING:
            if (e.text == "true") return true;
            if (e.text == "false") return false;
            [[fallthrough]];
        default: {
            double d = 0.0;
            return readNumber(e.text, d) ? d != 0.0 : defaultValue;
        }
    }
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    Entry e;
    if (!_impl->get(key, e)) return defaultValue;
    if (e.type == Value::Type::BOOLEAN) return e.text == "true" ? 1 : 0;
    int i = 0;
    // Text that is no whole int goes on to the double route: "3.7" gives 3, "1e3" gives 1000 and
    // "3000000000" is clamped to INT_MAX.
    if (parseWhole(e.text, i)) return i;
    double d = 0.0;
    if (readNumber(e.text, d)) return clampToInt(d);
    if (e.type == Value::Type::STRING && (e.text == "true" || e.text == "false")) return e.text == "true" ? 1 : 0;
    return defaultValue;
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    Entry e;
    if (!_impl->get(key, e)) return defaultValue;
    // A stored float is parsed straight back as a float, which restores the exact value. Other
    // types take the double conversion, which looks the key up again.
    if (e.type == Value::Type::FLOAT) {
        float f = 0.f;
        if (parseWhole(e.text, f)) return f;
    }
    return static_cast<float>(getDoubleForKey(key, static_cast<double>(defaultValue)));
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    Entry e;
    if (!_impl->get(key, e)) return defaultValue;
    if (e.type == Value::Type::BOOLEAN) return e.text == "true" ? 1.0 : 0.0;
    double d = 0.0;
    if (readNumber(e.text, d)) return d;
    if (e.type == Value::Type::STRING && (e.text == "true" || e.text == "false")) return e.text == "true" ? 1.0 : 0.0;
    return defaultValue;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    Entry e;
    return _impl->get(key, e) ? e.text : defaultValue;
}

void UserDefault::setBoolForKey(const char* key, bool value) {
    _impl->set(key, Value::Type::BOOLEAN, value ? "true" : "false");
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    _impl->set(key, Value::Type::INTEGER, std::to_string(value));
}

void UserDefault::setFloatForKey(const char* key, float value) {
    _impl->set(key, Value::Type::FLOAT, numberText(value));
}

void UserDefault::setDoubleForKey(const char* key, double value) {
    _impl->set(key, Value::Type::DOUBLE, numberText(value));
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    _impl->set(key, Value::Type::STRING, value);
}

void UserDefault::deleteValueForKey(const char* key) {
    if (!key) return;
    std::lock_guard<std::mutex> lock(_impl->mutex);
    // Deleting an absent key leaves nothing pending. A key set and deleted between flushes stays
    // dirty, and its DELETE simply matches no row.
    if (_impl->entries.erase(key) > 0) _impl->dirty.insert(key);
}

void UserDefault::flush() {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    ++_impl->flushes;
    _impl->flushPending();
}

void UserDefault::retryFailedFlush() {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    if (!_impl->flushProblem.empty()) _impl->flushPending();
}

std::string UserDefault::getOpenProblem() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->openProblem;
}

std::string UserDefault::getFlushProblem() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->flushProblem;
}

// Converts by stored type alone, without the getters' cross-type rules; a number that does not
// parse as its own type appears as zero.
std::map<std::string, Value> UserDefault::getAllKeys() {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    std::map<std::string, Value> out;
    for (const auto& [key, e] : _impl->entries) {
        Value v;
        switch (e.type) {
            case Value::Type::BOOLEAN: v = Value(e.text == "true"); break;
            case Value::Type::INTEGER: {
                int i = 0;
                v = Value(parseWhole(e.text, i) ? i : 0);
                break;
            }
            case Value::Type::FLOAT: {
                float f = 0.f;
                v = Value(parseWhole(e.text, f) ? f : 0.f);
                break;
            }
            case Value::Type::DOUBLE: {
                double d = 0.0;
                v = Value(parseWhole(e.text, d) ? d : 0.0);
                break;
            }
            default: v = Value(e.text); break;
        }
        out.emplace(key, std::move(v));
    }
    return out;
}

std::size_t UserDefault::flushCount() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->flushes;
}

// Counts distinct changed keys, not calls to the setters.
std::size_t UserDefault::pendingCount() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->dirty.size();
}

void UserDefault::simulateCrashLosingUnflushed() {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->open(_impl->path);
}

void UserDefault::reopen() {
    // Must come before the lock below, because flush() takes the same mutex.
    flush();
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->open(_impl->path);
}

void UserDefault::resetForTests() {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    // Closed first so that SQLite does not keep using deleted files. Errors from remove() are
    // ignored, as the side files often do not exist.
    _impl->close();
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(_impl->path + suffix, ec);
    // open() leaves this count alone, so it is reset here.
    _impl->flushes = 0;
    _impl->open(_impl->path);
}

}  // namespace eng
