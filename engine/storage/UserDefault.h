#pragma once
// The key-value settings store. Reads and writes go to memory; flush() makes the pending writes
// durable in one SQLite transaction, so a crash leaves either the old or the new store, never a mix.
// Writes not yet flushed are lost when the process dies (and when the instance is destroyed):
// only flush() persists. Reads never create a key.
//
// A store file that is not a database, or one with damage, is moved aside and the store starts
// from defaults. Any other file it cannot use is left exactly as it is and the settings are kept
// in memory only (getOpenProblem() says why): one still locked by another process after a wait of
// two seconds, a read error, a symbolic link (never followed) or anything but a regular file. A
// file the store made itself and could not set up, as on a full disk, is removed again; a later
// flush tries to make it once more.
//
// On disk: one file (default: the writable directory + "UserDefault.sqlite") with the table
// kv(key TEXT PRIMARY KEY, type TEXT, value TEXT), types "bool", "int", "float", "double", "string".
// The default location is read when the instance is created, so set the writable path first.
// Main thread only, like the rest of the engine (calls are serialised, but not ordered).
#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "engine/base/Value.h"

namespace eng {

class UserDefault {
public:
    static UserDefault* getInstance();
    // Drops the instance without flushing.
    static void destroyInstance();
    // The store file to use. With an instance alive it reopens from the new file (pending writes
    // are dropped). An empty path goes back to the default location.
    static void setStorePath(const std::string& path);
    [[nodiscard]] static std::string getStorePath();

    // Mixed-type reads convert: a bool reads as int 0/1, a number as bool (non-zero), a number
    // as its text, a numeric string as its number; anything else yields the default.
    [[nodiscard]] bool getBoolForKey(const char* key, bool defaultValue = false);
    [[nodiscard]] int getIntegerForKey(const char* key, int defaultValue = 0);
    [[nodiscard]] float getFloatForKey(const char* key, float defaultValue = 0.f);
    [[nodiscard]] double getDoubleForKey(const char* key, double defaultValue = 0.0);
    [[nodiscard]] std::string getStringForKey(const char* key, const std::string& defaultValue = "");

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);
    void deleteValueForKey(const char* key);

    // Writes every pending change in one transaction. On failure the changes stay pending (and
    // are retried by the next flush), with one log line.
    void flush();
    // Flushes again when the last flush failed (a full disk, a lock), else does nothing, so a
    // caller can retry now and then without writing what the game left unflushed. Not counted by
    // flushCount().
    void retryFailedFlush();
    // Empty when the store file is in use; else, as a phrase after the file's name, why the
    // settings are kept in memory only.
    [[nodiscard]] std::string getOpenProblem() const;
    // Why the last flush failed, empty when it did not; its changes are still pending.
    [[nodiscard]] std::string getFlushProblem() const;

    // --- test and runner hooks --------------------------------------------------------------
    // Every key as the reads see it (pending writes included), typed.
    [[nodiscard]] std::map<std::string, Value> getAllKeys();
    // Calls of flush() since the instance was created (or reset).
    [[nodiscard]] std::size_t flushCount() const;
    [[nodiscard]] std::size_t pendingCount() const;
    // As if the process died now: pending writes are lost, the store is read back from disk.
    void simulateCrashLosingUnflushed();
    // A clean relaunch: flush, then read the store back from disk.
    void reopen();
    // A fresh install: deletes the file, empties the store and zeroes the flush count.
    void resetForTests();

    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

private:
    struct Entry;
    struct Impl;
    UserDefault();
    ~UserDefault();

    std::unique_ptr<Impl> _impl;
};

}  // namespace eng
