/*
 * Keeps typed settings as text in an in-memory map and mirrors them to one SQLite table. Setters
 * turn a value into canonical text, store it with its type and mark the key dirty; getters copy
 * the entry out and convert it to the type asked for. flush() replays the dirty keys as upserts or
 * deletes and forgets them only after the commit. Loading goes through Impl::open(), which falls
 * back to a fresh file, or to memory alone, when the old one cannot be read. Getters, setters and
 * flush() share one mutex.
 */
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

// open(), writeDirty() and pendingForFlushLog() do not lock: callers hold the mutex, except
// getInstance(), which opens an instance it has just created. set() and get() lock it themselves
// and must not be called with it held, as std::mutex is not recursive.
struct UserDefault::Impl {
    mutable std::mutex mutex;
    std::string path;
    sqlite3* db = nullptr;
    std::map<std::string, Entry> entries;
    // A set, so ten writes to one key between flushes cost one row.
    std::set<std::string> dirty;  // keys written or deleted since the last good flush
    std::size_t flushes = 0;
    // Limits logging to the first of several failed flushes; a successful write or open() rearms
    // it.
    bool flushFailureReported = false;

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

    // Opens the file and reads every row; false with the reason if the file is not a usable store.
    bool tryLoad(std::string& error) {
        // SQLite usually hands back a handle even when opening fails; it carries the error text
        // and still has to be closed, which open() does after a false result.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            error = db ? sqlite3_errmsg(db) : "cannot open";
            return false;
        }
        // One process owns the store; a short wait only covers a reader such as the sqlite3 tool.
        sqlite3_busy_timeout(db, 250);
        // A rollback journal with full sync: a commit is on disk before flush() returns, and an
        // interrupted one is rolled back at the next open.
        if (!exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", error)) return false;
        if (!exec("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, type TEXT, value TEXT)", error)) return false;

        // quick_check yields a single row "ok" for a sound file and descriptions of problems
        // otherwise, so the first row is enough to decide.
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db);
            return false;
        }
        int rc = sqlite3_step(check);
        // Copied into a string here because the column text belongs to the statement and dies with
        // sqlite3_finalize.
        std::string verdict =
            rc == SQLITE_ROW && sqlite3_column_text(check, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : "";
        if (rc != SQLITE_ROW) verdict = sqlite3_errmsg(db);
        sqlite3_finalize(check);
        if (verdict != "ok") {
            error = verdict.empty() ? "integrity check failed" : verdict;
            return false;
        }

        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv", -1, &select, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db);
            return false;
        }
        // Rows collect in a local map that replaces `entries` only after SQLITE_DONE, so a read
        // that breaks off halfway leaves no partial settings behind.
        std::map<std::string, Entry> loaded;
        while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
            const unsigned char* k = sqlite3_column_text(select, 0);
            const unsigned char* t = sqlite3_column_text(select, 1);
            const unsigned char* v = sqlite3_column_text(select, 2);
            std::string key = k ? reinterpret_cast<const char*>(k) : "";
            std::string type = t ? reinterpret_cast<const char*>(t) : "";
            Entry e;
            // A skipped row is missing from memory but stays in the file until a write to the same
            // key replaces it.
            if (!k || !typeFromName(type, e.type)) {
                log("UserDefault: ignoring entry '%s' of unknown type '%s' in '%s'", key.c_str(), type.c_str(),
                    path.c_str());
                continue;
            }
            // The explicit byte count keeps any embedded NUL in the value. A NULL value leaves the
            // text empty.
            if (v) e.text.assign(reinterpret_cast<const char*>(v), static_cast<std::size_t>(sqlite3_column_bytes(select, 2)));
            loaded[key] = std::move(e);
        }
        // The message is taken before finalizing, since later calls on the connection can replace
        // it.
        if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
        sqlite3_finalize(select);
        if (rc != SQLITE_DONE) return false;
        entries = std::move(loaded);
        return true;
    }

    // Tries base, then base-1, base-2 and so on. The check matters because a rename onto an
    // existing file replaces it on POSIX, which would destroy a store set aside earlier with the
    // same time value. An error from exists() counts as free and ends the loop.
    static std::string freeAsideName(const std::string& base) {
        std::error_code ec;
        std::string name = base;
        for (int i = 1; fs::exists(name, ec); ++i) name = base + "-" + std::to_string(i);
        return name;
    }

    // Switches to the store at newPath, discarding all entries and pending writes first. It ends
    // in one of three states: the existing file loaded, a fresh file after moving the old one
    // aside, or no connection at all. In the last state reads and writes still work in memory,
    // while each flush with pending changes fails and keeps them dirty.
    void open(const std::string& newPath) {
        close();
        path = newPath;
        entries.clear();
        dirty.clear();
        flushFailureReported = false;
        std::string error;
        if (tryLoad(error)) return;
        // The failed connection must be closed before its file is renamed and the path is opened
        // again.
        close();

        std::error_code ec;
        if (!fs::exists(path, ec)) {
            // Nothing to move aside: the location itself is unusable (e.g. a missing directory).
            log("UserDefault: store '%s' cannot be opened (%s); keeping settings in memory only", path.c_str(),
                error.c_str());
            return;
        }
        const std::string aside = freeAsideName(path + ".corrupt-" + std::to_string(sys::timeNow()));
        fs::rename(path, aside, ec);
        if (ec) {
            log("UserDefault: store '%s' is unreadable (%s) and cannot be moved aside (%s); keeping settings in "
                "memory only",
                path.c_str(), error.c_str(), ec.message().c_str());
            return;
        }
        // A journal left beside a broken file belongs to it, not to the fresh store.
        const std::string journal = path + "-journal";
        // The journal takes the moved file's name plus "-journal", the name SQLite looks for, so
        // the pair stays together. Left in place, it could be rolled back into the new store.
        if (fs::exists(journal, ec)) fs::rename(journal, aside + "-journal", ec);
        log("UserDefault: store '%s' is unreadable (%s); moved aside to '%s', starting from defaults", path.c_str(),
            error.c_str(), aside.c_str());
        entries.clear();
        // The path is free now, so this second attempt creates an empty file and table.
        if (!tryLoad(error)) {
            close();
            entries.clear();
            log("UserDefault: cannot create a fresh store at '%s' (%s); keeping settings in memory only",
                path.c_str(), error.c_str());
        }
    }

    // Writes all dirty keys or none. It leaves `dirty` untouched either way; flush() clears it on
    // success.
    bool writeDirty(std::string& error) {
        if (!db) {
            error = "no store file";
            return false;
        }
        // IMMEDIATE takes the write lock at once, so a busy database fails here rather than
        // partway through the rows.
        if (!exec("BEGIN IMMEDIATE", error)) return false;
        sqlite3_stmt* upsert = nullptr;
        sqlite3_stmt* erase = nullptr;
        bool ok = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)", -1, &upsert,
                                     nullptr) == SQLITE_OK &&
                  sqlite3_prepare_v2(db, "DELETE FROM kv WHERE key = ?1", -1, &erase, nullptr) == SQLITE_OK;
        for (auto it = dirty.begin(); ok && it != dirty.end(); ++it) {
            const std::string& key = *it;
            auto found = entries.find(key);
            // A dirty key still in the map was written; one no longer there was deleted.
            sqlite3_stmt* s = found != entries.end() ? upsert : erase;
            // A statement that has been stepped must be reset before it takes new bindings.
            sqlite3_reset(s);
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (found != entries.end()) {
                // SQLITE_STATIC skips the copy, which is fine for the string literals typeName()
                // returns.
                sqlite3_bind_text(s, 2, typeName(found->second.type), -1, SQLITE_STATIC);
                const std::string& text = found->second.text;
                sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
            ok = sqlite3_step(s) == SQLITE_DONE;
        }
        // Saved before the finalize calls and the rollback can overwrite it. Finalizing a null
        // statement, left when a prepare failed, does nothing.
        if (!ok) error = sqlite3_errmsg(db);
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
        if (ok && exec("COMMIT", error)) return true;
        std::string ignored;
        // Ends the open transaction, since otherwise the next BEGIN would fail. Its own error goes
        // to `ignored` so that the caller sees the original cause.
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

// The lock is held through the disk write, so no setter can add a key between the commit and
// dirty.clear() and have it forgotten. Calls with nothing pending are counted too.
void UserDefault::flush() {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    ++_impl->flushes;
    if (_impl->dirty.empty()) return;
    std::string error;
    const bool logged = std::getenv("BM_STORE_FLUSH_LOG") != nullptr;
    if (logged) Impl::appendFlushLog(_impl->pendingForFlushLog());
    const bool written = _impl->writeDirty(error);
    if (logged) Impl::appendFlushLog(written ? "commit\n" : "failed\n");
    if (written) {
        _impl->dirty.clear();
        _impl->flushFailureReported = false;
        return;
    }
    // Reported once per run of failures; the changes stay pending for the next flush.
    if (!_impl->flushFailureReported)
        log("UserDefault: flush to '%s' failed (%s); %zu change(s) kept pending", _impl->path.c_str(), error.c_str(),
            _impl->dirty.size());
    _impl->flushFailureReported = true;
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
