/*
 * Gives each storage test a fresh UserDefault file and ways to look at it from outside. SetUp()
 * points the singleton at a path in the temporary directory before anything opens it, and the
 * store comes into being on the first store() call, so a test can prepare or damage the file
 * first. The helpers read rows, integrity and raw bytes without going through the singleton, and
 * so show what has been committed rather than what is still pending.
 */
#pragma once
// A store in its own temporary directory, plus direct SQLite access to check what is on disk.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "harness/TempDir.h"
#include "engine/storage/UserDefault.h"

namespace eng::test {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogToStderr(false);
        // A failure here ends SetUp() and skips the test body, but TearDown() still runs.
        ASSERT_TRUE(temp.ok());
        dir = temp.str();
        path = dir + "/UserDefault.sqlite";
        UserDefault::setStorePath(path);
    }

    void TearDown() override {
        // The instance goes first, while its directory still exists: temp is a member and is
        // destroyed after TearDown().
        UserDefault::destroyInstance();
        UserDefault::setStorePath("");
        setLogToStderr(true);
    }

    // Asks for the instance on every call, so a test can destroy it and go on with a new one. A
    // reference kept across destroyInstance() would dangle.
    static UserDefault& store() { return *UserDefault::getInstance(); }

    // Rows as they are on disk, read through a separate connection: (key, type, value).
    [[nodiscard]] std::vector<std::vector<std::string>> rowsOnDisk() const {
        std::vector<std::vector<std::string>> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails, and it has to be closed
            // as well; closing a null one does nothing.
            sqlite3_close(db);
            ADD_FAILURE() << "cannot open " << path;
            return rows;
        }
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv ORDER BY key", -1, &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) {
                std::vector<std::string> row;
                for (int c = 0; c < 3; ++c) {
                    // A null pointer here means SQL NULL, and the marker keeps it apart from empty
                    // text. The copy stops at the first NUL byte, so values containing one appear
                    // cut off.
                    auto* t = sqlite3_column_text(s, c);
                    row.emplace_back(t ? reinterpret_cast<const char*>(t) : "<null>");
                }
                rows.push_back(std::move(row));
            }
        } else {
            ADD_FAILURE() << sqlite3_errmsg(db);
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
        return rows;
    }

    // Returns "ok" for a sound file, otherwise the first problem found or SQLite's error message.
    [[nodiscard]] std::string integrity() const {
        sqlite3* db = nullptr;
        std::string verdict = "cannot open";
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
                sqlite3_step(s) == SQLITE_ROW)
                verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            else
                verdict = sqlite3_errmsg(db);
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
        return verdict;
    }

    void writeFile(const std::string& file, const std::string& bytes) const {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    [[nodiscard]] static std::string readFile(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Files in the store's directory whose names start with `prefix`.
    [[nodiscard]] std::vector<std::string> filesStartingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            if (name.rfind(prefix, 0) == 0) found.push_back(e.path().string());
        }
        return found;
    }

    TempDir temp{"bm_store"};
    std::string dir;
    std::string path;
};

}  // namespace eng::test
