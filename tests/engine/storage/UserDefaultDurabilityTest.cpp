// What survives a dead process, a corrupt file and a failed flush.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "StoreFixture.h"

namespace eng::test {
namespace {

// Runs `body` in a child process that then dies by SIGKILL, as a phone kills a backgrounded app.
// The parent must not have the store open: a SQLite connection does not survive fork().
void runAndKillChild(const std::function<void()>& body) {
    const pid_t pid = fork();
    // A failed ASSERT only leaves this helper; the calling test goes on.
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        body();
        // SIGKILL cannot be caught, so no destructor, exit handler or buffered write gets a chance
        // to save anything. It also keeps the child from returning into the test runner.
        raise(SIGKILL);
        _exit(0);  // not reached
    }
    int status = 0;
    // Waiting also makes sure that the child is gone, along with its file locks, before the parent
    // opens the store.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited normally";
    // Tells the intended kill from a child that died of some other signal while running `body`.
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
}

TEST_F(StoreTest, FlushedWritesSurviveSigkillRightAfterTheFlush) {
    runAndKillChild([] {
        auto* s = UserDefault::getInstance();
        s->setIntegerForKey("Brindlemarsh_Diamond", 35);
        s->setBoolForKey("music_state", true);
        // 123.25 is exact in binary, so the value can be compared with EXPECT_EQ after its way
        // through the file.
        s->setFloatForKey("key_total_timer", 123.25f);
        s->setStringForKey("name", "ブリンドル");
        s->flush();
    });

    // Set up before the first store() call in this process, because messages about opening the
    // file would appear then.
    LogCapture logs;
    EXPECT_EQ(store().getIntegerForKey("Brindlemarsh_Diamond"), 35);
    EXPECT_TRUE(store().getBoolForKey("music_state"));
    EXPECT_EQ(store().getFloatForKey("key_total_timer"), 123.25f);
    EXPECT_EQ(store().getStringForKey("name"), "ブリンドル");
    EXPECT_FALSE(logs.contains("UserDefault"));
}

TEST_F(StoreTest, UnflushedWritesOfAKilledProcessAreLostButTheStoreStaysSound) {
    runAndKillChild([] {
        auto* s = UserDefault::getInstance();
        s->setIntegerForKey("kept", 1);
        s->setIntegerForKey("overwritten", 1);
        s->flush();
        // After the flush comes one change of each kind, an overwrite, a new key and a deletion,
        // and none of them may be seen after the kill.
        s->setIntegerForKey("overwritten", 2);
        s->setIntegerForKey("lost", 3);
        s->deleteValueForKey("kept");
    });

    EXPECT_EQ(integrity(), "ok");
    LogCapture logs;
    // The default of -1 tells a missing key from a stored value, here and below.
    EXPECT_EQ(store().getIntegerForKey("kept", -1), 1);
    EXPECT_EQ(store().getIntegerForKey("overwritten", -1), 1);
    EXPECT_EQ(store().getIntegerForKey("lost", -1), -1);
    EXPECT_FALSE(logs.contains("unreadable"));
}

// A process killed inside a commit, after part of it already reached the file: the next open must
// roll the journal back and show the old store whole, not a mix and not a "corrupt" file.
TEST_F(StoreTest, CommitInterruptedBySigkillIsRolledBackWhole) {
    runAndKillChild([] {
        auto* s = UserDefault::getInstance();
        // 400 values of 200 bytes make about 80 KB, which spreads the table over many pages.
        for (int i = 0; i < 400; ++i) s->setStringForKey(("key" + std::to_string(i)).c_str(), std::string(200, 'o'));
        s->flush();
    });
    // Kept to prove further down that the interrupted update really changed the file.
    const std::string before = readFile(path);

    const std::string file = path;
    runAndKillChild([file] {
        sqlite3* db = nullptr;
        // Uses SQLite directly, because the transaction has to stay open: there is a BEGIN and no
        // COMMIT when the kill comes.
        sqlite3_open(file.c_str(), &db);
        // A one-page cache forces the changed pages into the file before the commit.
        sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN; UPDATE kv SET value = 'NEW' || value;", nullptr, nullptr,
                     nullptr);
    });
    // The journal holds the old pages, from which SQLite restores the file when it is next read.
    // Without this check the test could pass with nothing to roll back.
    ASSERT_TRUE(std::filesystem::exists(path + "-journal")) << "no hot journal: the scenario did not happen";
    ASSERT_NE(readFile(path), before) << "nothing reached the file before the kill";

    LogCapture logs;
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(store().getStringForKey(("key" + std::to_string(i)).c_str()), std::string(200, 'o')) << i;
    EXPECT_FALSE(logs.contains("unreadable"));
    EXPECT_EQ(integrity(), "ok");
}

TEST_F(StoreTest, CrashHookDropsPendingWritesAndRelaunchKeepsFlushedOnes) {
    store().setIntegerForKey("a", 1);
    store().flush();
    store().setIntegerForKey("a", 2);
    store().setIntegerForKey("b", 5);
    EXPECT_EQ(store().getIntegerForKey("a"), 2);  // reads see pending writes

    // Drops what is pending, so reads fall back to the file: "a" is 1 again and "b" was never
    // stored.
    store().simulateCrashLosingUnflushed();
    EXPECT_EQ(store().getIntegerForKey("a"), 1);
    EXPECT_EQ(store().getIntegerForKey("b", -1), -1);
    EXPECT_EQ(store().pendingCount(), 0u);

    store().setIntegerForKey("b", 6);
    // Unlike the crash hook above, this keeps the new value: "b" still reads 6 although the test
    // did not flush it.
    store().reopen();
    EXPECT_EQ(store().getIntegerForKey("b"), 6);

    // Destroying the instance is no flush either.
    store().setIntegerForKey("c", 7);
    UserDefault::destroyInstance();
    EXPECT_EQ(store().getIntegerForKey("c", -1), -1);
}

TEST_F(StoreTest, DeletedKeyIsGoneFromDiskAfterFlush) {
    store().setIntegerForKey("x", 1);
    store().setIntegerForKey("y", 2);
    store().flush();
    store().deleteValueForKey("x");
    // Deleting an unknown key must neither fail nor affect the other rows.
    store().deleteValueForKey("never-written");
    // A deletion is pending like any other write, so both rows are still in the file until the
    // flush.
    EXPECT_EQ(rowsOnDisk().size(), 2u);
    store().flush();
    ASSERT_EQ(rowsOnDisk().size(), 1u);
    EXPECT_EQ(rowsOnDisk()[0][0], "y");
    // Clears the pending state, so that the read below is answered from the file.
    store().simulateCrashLosingUnflushed();
    EXPECT_EQ(store().getIntegerForKey("x", -1), -1);
}

TEST_F(StoreTest, FlushCountsEveryCallAndResetStartsAFreshInstall) {
    store().flush();  // nothing pending still counts: callers check "no extra flush"
    store().setBoolForKey("k", true);
    store().flush();
    store().flush();
    // Three calls: one with nothing pending, one that writes "k", and one more with nothing left
    // to write.
    EXPECT_EQ(store().flushCount(), 3u);

    store().resetForTests();
    EXPECT_EQ(store().flushCount(), 0u);
    EXPECT_TRUE(store().getAllKeys().empty());
    EXPECT_TRUE(rowsOnDisk().empty());
}

// A reader holding the file makes the commit fail: nothing of that flush may reach the disk,
// and the changes must still be there for the next flush.
TEST_F(StoreTest, FailedFlushWritesNothingAndKeepsChangesPending) {
    store().setIntegerForKey("a", 1);
    store().flush();

    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &reader), SQLITE_OK);
    // A plain BEGIN takes no lock in SQLite. The SELECT takes the shared lock and the open
    // transaction holds it, which keeps another connection from committing.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM kv;", nullptr, nullptr, nullptr), SQLITE_OK);

    store().setIntegerForKey("a", 2);
    store().setIntegerForKey("b", 3);
    {
        LogCapture logs;
        store().flush();
        EXPECT_EQ(logs.count("UserDefault: flush"), 1u);
    }
    // Both changes, the overwritten "a" and the new "b", are still waiting.
    EXPECT_EQ(store().pendingCount(), 2u);
    // Ending the read transaction releases the lock, so that the second flush can commit.
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    // The old row alone: neither the new value of "a" nor "b" got in, so the failed flush left no
    // partial result.
    EXPECT_EQ(rowsOnDisk(), (std::vector<std::vector<std::string>>{{"a", "int", "1"}}));

    store().flush();
    EXPECT_EQ(store().pendingCount(), 0u);
    // Without this the reads below could be answered from memory and would prove nothing about the
    // file.
    store().simulateCrashLosingUnflushed();
    EXPECT_EQ(store().getIntegerForKey("a"), 2);
    EXPECT_EQ(store().getIntegerForKey("b"), 3);
}

// --- unreadable store files -------------------------------------------------------------------

struct BadStore {
    const char* name;
    // Writes the broken file to the given path before the store is opened for the first time.
    std::function<void(const std::string& path)> make;
};

// 2000 values of 100 hex digits each make a file of more than 200 KB, large enough to lose whole
// pages when it is cut. The content is random, so tests can compare it only with a copy read from
// the same file.
std::string validStoreWithManyRows(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE kv(key TEXT PRIMARY KEY, type TEXT, value TEXT);"
                 "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000)"
                 " INSERT INTO kv SELECT 'key' || x, 'string', hex(randomblob(50)) FROM c;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

// Where the first page of a table or index (by its name in the schema) lies in the file, and the
// page size.
std::pair<long, long> pageOf(const std::string& path, const char* name) {
    sqlite3* db = nullptr;
    // Opened read-only, so that looking up the page cannot change the file that is about to be
    // damaged.
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    // Both stay 0 when the name is not found. The result is then {0, 0}, which the caller rejects
    // by its check on the offset.
    long page = 0, size = 0;
    if (sqlite3_prepare_v2(db, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                               "WHERE name = ?1",
                           -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(s, 1, name, -1, SQLITE_STATIC);
        if (sqlite3_step(s) == SQLITE_ROW) {
            page = sqlite3_column_int(s, 0);
            size = sqlite3_column_int(s, 1);
        }
    }
    // The statement has to be finalized first, because sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(s);
    sqlite3_close(db);
    // SQLite counts pages from 1: with 4096-byte pages, page 3 starts at (3 - 1) * 4096 = 8192.
    return {(page - 1) * size, size};
}

// GoogleTest finds this by argument lookup and prints the row's name instead of the raw bytes of
// the struct.
void PrintTo(const BadStore& b, std::ostream* os) { *os << b.name; }

class UnreadableStoreTest : public StoreTest, public ::testing::WithParamInterface<BadStore> {};

TEST_P(UnreadableStoreTest, IsMovedAsideWithOneLogLineAndDefaultsAreRead) {
    GetParam().make(path);
    // Taken before the store sees the file, to show later that the file set aside is the same byte
    // for byte.
    const std::string original = readFile(path);
    ASSERT_FALSE(original.empty());

    LogCapture logs;
    auto& s = store();
    EXPECT_EQ(logs.count("UserDefault: store '" + path + "' is unreadable"), 1u);
    EXPECT_TRUE(logs.contains("moved aside to '" + path + ".corrupt-"));
    EXPECT_TRUE(logs.contains("starting from defaults"));
    // The generated tables do contain "key1", so getting the default back shows that nothing was
    // taken over from the damaged file.
    EXPECT_EQ(s.getIntegerForKey("key1", 77), 77);
    EXPECT_TRUE(s.getAllKeys().empty());

    const auto aside = filesStartingWith("UserDefault.sqlite.corrupt-");
    // Has to be an ASSERT, since the next line reads the first element.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), original);

    // The fresh store works and persists.
    s.setIntegerForKey("Brindlemarsh_Diamond", 5);
    s.flush();
    s.simulateCrashLosingUnflushed();
    EXPECT_EQ(s.getIntegerForKey("Brindlemarsh_Diamond"), 5);
    // Still one message after the write, the flush and the reload, so the replacement file was not
    // judged unreadable in its turn.
    EXPECT_EQ(logs.count("unreadable"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableStoreTest,
    ::testing::Values(
        BadStore{"GarbageBytes",
                 [](const std::string& p) {
                     std::string bytes = "\x89garbage";
                     // Added separately, because a string literal would end at an embedded zero
                     // byte.
                     bytes.push_back('\0');
                     bytes += "\xff not a database at all" + std::string(5000, 'Z');
                     std::ofstream(p, std::ios::binary) << bytes;
                 }},
        BadStore{"TruncatedDatabase",
                 [](const std::string& p) {
                     validStoreWithManyRows(p);
                     // The start of the file stays intact, but the header still speaks of more
                     // pages than the file now holds.
                     std::filesystem::resize_file(p, 100000);
                 }},
        // The header and the table read fine; only the integrity check sees the broken index,
        // which the store's next write through it would make worse.
        BadStore{"DamagedIndexPage",
                 [](const std::string& p) {
                     validStoreWithManyRows(p);
                     // The name SQLite gives to the index it creates itself for the TEXT primary
                     // key.
                     const auto [offset, size] = pageOf(p, "sqlite_autoindex_kv_1");
                     // An offset of 0 would mean that the lookup failed, and the write below would
                     // then hit the file header instead of the index.
                     ASSERT_GT(offset, 0);
                     // `in` together with `out` opens the file without emptying it; `out` alone
                     // would truncate it.
                     std::fstream file(p, std::ios::binary | std::ios::in | std::ios::out);
                     file.seekp(offset);
                     // Overwrites exactly one page, so the file keeps its length and its other
                     // pages.
                     file << std::string(static_cast<std::size_t>(size), '\x5a');
                 }},
        BadStore{"ForeignSchema",
                 [](const std::string& p) {
                     sqlite3* db = nullptr;
                     sqlite3_open(p.c_str(), &db);
                     // A sound SQLite file with a table of the right name but other columns, so it
                     // fails on the store's own expectations and not inside SQLite.
                     sqlite3_exec(db, "CREATE TABLE kv(k INTEGER); INSERT INTO kv VALUES(1);", nullptr, nullptr,
                                  nullptr);
                     sqlite3_close(db);
                 }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(StoreTest, EmptyFileIsAFreshStoreNotACorruptOne) {
    // To SQLite a file of zero length is a valid database without tables, so it needs neither a
    // message nor a copy set aside.
    writeFile(path, "");
    LogCapture logs;
    store().setIntegerForKey("a", 1);
    store().flush();
    EXPECT_FALSE(logs.contains("UserDefault"));
    EXPECT_TRUE(filesStartingWith("UserDefault.sqlite.corrupt-").empty());
    EXPECT_EQ(rowsOnDisk().size(), 1u);
}

TEST_F(StoreTest, RowOfUnknownTypeIsSkippedAndTheRestLoads) {
    {
        // The rows are written directly, and the block closes this connection before the store
        // opens the file.
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE kv(key TEXT PRIMARY KEY, type TEXT, value TEXT);"
                     "INSERT INTO kv VALUES('good', 'int', '12'), ('odd', 'blob', 'x');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    LogCapture logs;
    EXPECT_EQ(store().getIntegerForKey("good"), 12);
    EXPECT_EQ(store().getIntegerForKey("odd", -1), -1);
    EXPECT_EQ(logs.count("UserDefault: ignoring entry 'odd'"), 1u);
    // One bad row is no reason to give up the file, so nothing is moved aside.
    EXPECT_TRUE(filesStartingWith("UserDefault.sqlite.corrupt-").empty());
}

TEST_F(StoreTest, UnopenableLocationKeepsSettingsInMemoryWithoutCrashing) {
    // SQLite creates a missing file but not a missing directory, so opening has to fail here.
    UserDefault::setStorePath(dir + "/missing-dir/UserDefault.sqlite");
    LogCapture logs;
    store().setIntegerForKey("a", 4);
    store().flush();
    EXPECT_EQ(store().getIntegerForKey("a"), 4);
    EXPECT_EQ(store().pendingCount(), 1u);  // kept for a later flush
    // Reported once, although several calls go through the store that could not be opened.
    EXPECT_EQ(logs.count("cannot be opened"), 1u);
    EXPECT_EQ(logs.count("UserDefault: flush"), 1u);
}

}  // namespace
}  // namespace eng::test
