// Store files that are not the store's to replace: one another process holds, a link or another
// kind of file in its place, and one on a full disk. None may be moved aside, written through or
// lost; the settings stay in memory and say why.
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "StoreFixture.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

void makeStore(const std::string& file, int diamonds) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    const std::string sql = "CREATE TABLE kv(key TEXT PRIMARY KEY, type TEXT, value TEXT);"
                            "INSERT INTO kv VALUES('Brindlemarsh_Diamond', 'int', '" +
                            std::to_string(diamonds) + "');";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Another process's connection holding the store's exclusive lock, as a second runner or a backup
// tool in the middle of its transaction.
class Holder {
public:
    explicit Holder(const std::string& file) {
        sqlite3_open(file.c_str(), &_db);
        _held = sqlite3_exec(_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Holder() { release(); }
    void release() {
        if (_db) sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(_db);
        _db = nullptr;
    }
    [[nodiscard]] bool held() const { return _held; }

private:
    sqlite3* _db = nullptr;
    bool _held = false;
};

TEST_F(StoreTest, StoreLockedPastTheWaitIsLeftAsItIsAndNeverWritten) {
    makeStore(path, 35);
    const std::string before = readFile(path);
    Holder holder(path);
    ASSERT_TRUE(holder.held());

    LogCapture logs;
    const auto start = std::chrono::steady_clock::now();
    auto& s = store();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500)) << "not waited for";
    EXPECT_NE(s.getOpenProblem().find("database is locked"), std::string::npos) << s.getOpenProblem();
    EXPECT_EQ(logs.count("UserDefault: store '" + path + "' cannot be opened (database is locked)"), 1u);
    EXPECT_EQ(s.getIntegerForKey("Brindlemarsh_Diamond", -1), -1);

    // Writes made on those defaults must not reach the file, not even once the lock is gone.
    s.setIntegerForKey("Brindlemarsh_Diamond", 0);
    s.flush();
    holder.release();
    s.flush();
    s.retryFailedFlush();
    EXPECT_EQ(s.pendingCount(), 1u);
    EXPECT_FALSE(s.getFlushProblem().empty());
    EXPECT_EQ(readFile(path), before);
    EXPECT_TRUE(filesStartingWith("UserDefault.sqlite.").empty());
}

TEST_F(StoreTest, StoreReleasedWithinTheWaitIsRead) {
    makeStore(path, 35);
    auto holder = std::make_unique<Holder>(path);
    ASSERT_TRUE(holder->held());
    std::thread releaser([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder->release();
    });
    LogCapture logs;
    EXPECT_EQ(store().getIntegerForKey("Brindlemarsh_Diamond"), 35);
    releaser.join();
    EXPECT_TRUE(store().getOpenProblem().empty());
    EXPECT_FALSE(logs.contains("UserDefault"));
}

// What stands at the store's name (or its journal's) instead of a file of its own.
struct RefusedFile {
    const char* name;
    const char* problem;
    // Makes it in `dir` for the store at `path`; returns the outside file that must stay as it is.
    std::function<std::string(const std::string& dir, const std::string& path)> make;
};
void PrintTo(const RefusedFile& c, std::ostream* os) { *os << c.name; }

const RefusedFile kRefusedFiles[] = {
    {"LinkToAStoreElsewhere", "symbolic link",
     [](const std::string& dir, const std::string& path) {
         fs::create_directories(dir + "/elsewhere");
         makeStore(dir + "/elsewhere/target.sqlite", 35);
         fs::create_symlink(dir + "/elsewhere/target.sqlite", path);
         return dir + "/elsewhere/target.sqlite";
     }},
    {"DanglingLink", "symbolic link",
     [](const std::string& dir, const std::string& path) {
         fs::create_symlink(dir + "/elsewhere/made.sqlite", path);
         return dir + "/elsewhere/made.sqlite";
     }},
    {"JournalLinkedElsewhere", "journal is a symbolic link",
     [](const std::string& dir, const std::string& path) {
         makeStore(path, 35);
         std::ofstream(dir + "/victim") << "kept";
         fs::create_symlink(dir + "/victim", path + "-journal");
         return dir + "/victim";
     }},
    {"Folder", "not a regular file",
     [](const std::string&, const std::string& path) {
         fs::create_directories(path + "/inside");
         return path + "/inside";
     }},
    {"Fifo", "not a regular file",
     [](const std::string&, const std::string& path) {
         mkfifo(path.c_str(), 0600);
         return std::string();
     }},
};

class RefusedStoreFile : public StoreTest, public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(RefusedStoreFile, IsNeitherFollowedNorMovedAside) {
    const std::string outside = GetParam().make(dir, path);
    const bool outsideExisted = !outside.empty() && fs::exists(outside);
    const std::string before = outsideExisted && fs::is_regular_file(outside) ? readFile(outside) : "";
    const fs::file_type kind = fs::symlink_status(path).type();

    LogCapture logs;
    auto& s = store();
    EXPECT_NE(s.getOpenProblem().find(GetParam().problem), std::string::npos) << s.getOpenProblem();
    EXPECT_EQ(logs.count("UserDefault: store '" + path + "'"), 1u);
    s.setIntegerForKey("Brindlemarsh_Diamond", 7);
    s.flush();
    EXPECT_EQ(s.pendingCount(), 1u);

    EXPECT_EQ(fs::symlink_status(path).type(), kind);
    if (!outside.empty()) {
        EXPECT_EQ(fs::exists(outside), outsideExisted);
        if (outsideExisted && fs::is_regular_file(outside)) {
            EXPECT_EQ(readFile(outside), before);
        }
    }
    EXPECT_TRUE(filesStartingWith("UserDefault.sqlite.corrupt").empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedStoreFile, ::testing::ValuesIn(kRefusedFiles),
                         [](const auto& row) { return std::string(row.param.name); });

// A full disk as the store meets it: writes past `bytes` into any file fail.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &_saved);
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = _saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { lift(); }
    void lift() {
        setrlimit(RLIMIT_FSIZE, &_saved);
        std::signal(SIGXFSZ, _oldHandler);
    }

private:
    rlimit _saved{};
    void (*_oldHandler)(int) = SIG_DFL;
};

struct FullDisk {
    const char* name;
    bool storeBefore;  // a store of the player's is there, else this run makes the first one
};
void PrintTo(const FullDisk& c, std::ostream* os) { *os << c.name; }

class FullDiskStore : public StoreTest, public ::testing::WithParamInterface<FullDisk> {};

TEST_P(FullDiskStore, KeepsChangesPendingAndWritesThemOnceThereIsRoom) {
    if (GetParam().storeBefore) makeStore(path, 35);
    const std::string before = GetParam().storeBefore ? readFile(path) : "";
    FileSizeLimit full(1024);

    LogCapture logs;
    auto& s = store();
    EXPECT_EQ(s.getIntegerForKey("Brindlemarsh_Diamond", -1), GetParam().storeBefore ? 35 : -1);
    EXPECT_EQ(s.getOpenProblem().empty(), GetParam().storeBefore) << s.getOpenProblem();
    s.setBoolForKey("sound_state", true);
    s.flush();
    s.retryFailedFlush();
    EXPECT_EQ(s.pendingCount(), 1u);
    EXPECT_FALSE(s.getFlushProblem().empty());
    EXPECT_EQ(logs.count("UserDefault: flush"), 1u);
    // Nothing of a store this run made is left to be taken for a damaged one at the next launch.
    EXPECT_EQ(fs::exists(path), GetParam().storeBefore);
    if (GetParam().storeBefore) {
        EXPECT_EQ(readFile(path), before);
    }
    EXPECT_TRUE(filesStartingWith("UserDefault.sqlite.").empty());

    full.lift();
    s.retryFailedFlush();
    EXPECT_EQ(s.pendingCount(), 0u);
    EXPECT_TRUE(s.getFlushProblem().empty());
    EXPECT_TRUE(logs.contains("succeeded after failing"));
    s.simulateCrashLosingUnflushed();
    EXPECT_TRUE(s.getBoolForKey("sound_state"));
    EXPECT_EQ(s.getIntegerForKey("Brindlemarsh_Diamond", -1), GetParam().storeBefore ? 35 : -1);
    EXPECT_EQ(integrity(), "ok");
}

INSTANTIATE_TEST_SUITE_P(Stores, FullDiskStore,
                         ::testing::Values(FullDisk{"ThePlayersStore", true}, FullDisk{"AFirstStore", false}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace eng::test
