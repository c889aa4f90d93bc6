/*
 * Runs FileUtils against small folder trees on the real disk and checks which file a name resolves
 * to, what gets logged, and what a write leaves behind. The look-up tests build on two competing
 * roots whose files contain their own relative paths, so reading a file tells where it was found.
 * The remaining tests cover reading, size caps, permissions, the writable folder and replacing
 * files. FileUtils is a shared singleton, so a test that needs it in its first state destroys the
 * instance and fetches a new one. Permission checks run in a child process, which keeps the loss
 * of privileges out of the test process.
 */
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <vector>

#include "ResourceTestSupport.h"
#include "engine/resources/PropertyList.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// Gives up the capabilities that let root read and search past file permissions, so that they
// bind this process whoever runs it. True when they are gone.
bool dropPermissionOverrides() {
    // The second field is the pid, and 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface splits the 64 capability bits over two structs, so the array
    // needs both although the two bits cleared here lie in the first.
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    // The capabilities are numbers 1 and 2, so the bits to clear are 2 | 4 = 6 and the mask keeps
    // the rest.
    const unsigned mask = ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    // The kernel refuses an effective set that is not within the permitted one, so the bits leave
    // both together. Clearing the permitted bit also stops the process from raising the capability
    // again.
    data[0].effective &= mask;
    data[0].permitted &= mask;
    data[0].inheritable &= mask;
    // Lowering one's own capabilities needs no privilege, so this also succeeds for an ordinary
    // user who never had them.
    return syscall(SYS_capset, &header, data) == 0;
}

// Two roots, each with the search paths "data" and "images" below it, holding files named after
// where they sit so that the winner of a look-up is plain to see.
class FileLookup : public ResourceTest {
protected:
    // The base set-up goes first because both roots are built below its root folder. Several names
    // exist more than once on purpose: both.png is in a/images, a/data and b/images, while
    // rootwins.txt is directly in a and also in b/data.
    void SetUp() override {
        ResourceTest::SetUp();
        a = root / "a";
        b = root / "b";
        for (const char* f : {"images/both.png", "data/both.png", "self.txt", "data/self.txt", "images/order.txt",
                              "data/order.txt", "rootwins.txt", "data/maps/stage_1.plist"})
            writeFile(a / f, std::string("a/") + f);
        for (const char* f : {"images/both.png", "data/only_b.txt", "data/rootwins.txt", "fonts/only_fonts.fnt"})
            writeFile(b / f, std::string("b/") + f);
        // Sits beside the two roots, inside neither. It really exists, so a climbing name that
        // finds nothing was refused and did not merely miss.
        writeFile(root / "outside.txt", "outside");
        files->setResourceRoots({a.string(), b.string()});
        files->setSearchPaths({"data", "images"});
    }
    // Returns the contents of the file found, which for the files of the two roots is its path
    // below the test root, such as "a/data/both.png".
    [[nodiscard]] std::string winner(const std::string& name) const {
        return files->getStringFromFile(name);
    }

    // Fetched once, when the fixture is constructed. A test that calls destroyInstance has to
    // assign it again before using it.
    FileUtils* files = FileUtils::getInstance();
    fs::path a, b;
};

// One row of the look-up table. As files hold their own relative path, `expected` serves both as
// the contents and as the path below the test root.
struct Lookup {
    const char* caseName;
    const char* name;
    const char* expected;  // contents of the file that wins
};

class FileLookupOrder : public FileLookup, public ::testing::WithParamInterface<Lookup> {};

// A root is searched completely, its search paths in order and then the root itself, before the
// next root is tried. For rootwins.txt, a/data and a/images have nothing, a/rootwins.txt matches,
// and b/data/rootwins.txt is never reached.
TEST_P(FileLookupOrder, FirstRootThenSearchPathsThenTheRootItself) {
    EXPECT_EQ(winner(GetParam().name), GetParam().expected);
    EXPECT_EQ(files->fullPathForFilename(GetParam().name), (root / GetParam().expected).string());
}

// "images/order.txt" exists neither below a/data nor below a/images, so it is found from the root
// itself. For the last row the returned path must equal "a/images/order.txt" exactly, so the ".."
// has to be folded away and not just passed on to the file system.
INSTANTIATE_TEST_SUITE_P(
    Names, FileLookupOrder,
    ::testing::Values(Lookup{"SearchPathsInOrder", "both.png", "a/data/both.png"},
                      Lookup{"FirstSearchPathWins", "order.txt", "a/data/order.txt"},
                      Lookup{"RootItselfComesLast", "self.txt", "a/data/self.txt"},
                      Lookup{"EarlierRootWinsOutright", "rootwins.txt", "a/rootwins.txt"},
                      Lookup{"LaterRootsAreSearched", "only_b.txt", "b/data/only_b.txt"},
                      Lookup{"SubFolder", "maps/stage_1.plist", "a/data/maps/stage_1.plist"},
                      Lookup{"PathBelowTheRoot", "images/order.txt", "a/images/order.txt"},
                      Lookup{"DotDotThatStaysInside", "data/../images/order.txt", "a/images/order.txt"}),
    [](const auto& row) { return std::string(row.param.caseName); });

// only_b.txt exists only in b/data, so it disappears with the "data" search path and returns when
// that path is added again.
TEST_F(FileLookup, ReplacingSearchPathsChangesTheOrderAndDropsOldPaths) {
    files->setSearchPaths({"images"});
    EXPECT_EQ(winner("order.txt"), "a/images/order.txt");
    EXPECT_EQ(winner("both.png"), "a/images/both.png");
    EXPECT_TRUE(files->fullPathIfExists("only_b.txt").empty());

    files->addSearchPath("data");
    EXPECT_EQ(winner("order.txt"), "a/images/order.txt");  // appended: searched after "images"
    EXPECT_EQ(winner("only_b.txt"), "b/data/only_b.txt");

    // With true the path goes to the front of the list instead of the end.
    files->addSearchPath("fonts", true);
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{"fonts", "images", "data"}));
    EXPECT_TRUE(files->isFileExist("only_fonts.fnt"));
}

// What callers that keep resolved paths (the audio engine) compare to know when to look again.
TEST_F(FileLookup, EveryChangeOfRootsOrSearchPathsMovesTheGenerationAndANewInstanceNeverRepeatsOne) {
    // Collects the generations met so far, beginning with the one that set-up left.
    std::vector<std::uint64_t> seen{FileUtils::getSearchGeneration()};
    const std::vector<std::function<void()>> changes = {
        [&] { files->setSearchPaths({"data", "images"}); },  // even the same paths
        [&] { files->addSearchPath("fonts"); },
        [&] { files->addSearchPath("maps", true); },
        [&] { files->setResourceRoots({a.string()}); },
        [&] { files->addResourceRoot(b.string()); },
        [&] {
            // The generation has to go on across instances. A count that began again with each
            // instance could repeat a value that a caller still holds, and that caller would keep
            // stale paths.
            FileUtils::destroyInstance();
            files = FileUtils::getInstance();
        },
    };
    for (const auto& change : changes) {
        change();
        const std::uint64_t now = FileUtils::getSearchGeneration();
        // Compares with all earlier values, not just the last one. The printed size tells which
        // change failed: 1 is the first in the list.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), now), 0) << seen.size();
        seen.push_back(now);
    }
    // Look-ups, reads and the writable path leave it alone.
    const std::uint64_t before = FileUtils::getSearchGeneration();
    (void)files->fullPathForFilename("self.txt");
    (void)files->getStringFromFile("no_such_file.txt");
    // The writable path takes no part in look-ups, so moving it must not make callers resolve
    // their paths again.
    files->setWritablePath((root / "w").string());
    EXPECT_EQ(FileUtils::getSearchGeneration(), before);
}

// both.png is in the new root too, yet the copy in a still wins, while only_c.txt shows that the
// new root is searched at all.
TEST_F(FileLookup, AddedRootIsSearchedAfterTheOthers) {
    const fs::path c = root / "c";
    writeFile(c / "data/both.png", "c");
    writeFile(c / "data/only_c.txt", "c");
    files->addResourceRoot(c.string());

    EXPECT_EQ(winner("both.png"), "a/data/both.png");
    EXPECT_EQ(winner("only_c.txt"), "c");
}

// An absolute name skips the roots and search paths, so it may point outside them. If nothing is
// there, the result is empty and logged, as for a relative name.
TEST_F(FileLookup, AbsoluteNamesAreUsedAsTheyAre) {
    const std::string outside = (root / "outside.txt").string();
    EXPECT_EQ(files->fullPathForFilename(outside), outside);
    EXPECT_EQ(files->getStringFromFile(outside), "outside");

    EXPECT_EQ(files->fullPathForFilename((root / "missing.txt").string()), "");
    EXPECT_TRUE(logs().contains("missing.txt"));
}

// The second look-up fails in the same way but adds no further line, so code that asks every frame
// does not flood the log.
TEST_F(FileLookup, MissingNameGivesEmptyPathAndOneLogLine) {
    EXPECT_EQ(files->fullPathForFilename("nowhere.png"), "");
    EXPECT_EQ(files->fullPathForFilename("nowhere.png"), "");
    EXPECT_EQ(logs().count("'nowhere.png' not found"), 1u);
}

// isFileExist and fullPathIfExists are questions for which "no" is a normal answer, unlike
// fullPathForFilename, which logs a miss.
TEST_F(FileLookup, ExistenceTestsDoNotLog) {
    EXPECT_TRUE(files->isFileExist("both.png"));
    EXPECT_FALSE(files->isFileExist("nowhere.png"));
    EXPECT_FALSE(files->isFileExist("data"));  // a folder is not a file
    EXPECT_TRUE(files->fullPathIfExists("nowhere.png").empty());
    EXPECT_FALSE(logs().contains("FileUtils"));
}

// Names whose ".." parts lead above the folder they start from. All three ways of asking must
// refuse them.
class ClimbingNames : public FileLookup, public ::testing::WithParamInterface<const char*> {};

TEST_P(ClimbingNames, AreRejectedWithALogLine) {
    EXPECT_EQ(files->fullPathForFilename(GetParam()), "");
    EXPECT_FALSE(files->isFileExist(GetParam()));
    EXPECT_EQ(files->getStringFromFile(GetParam()), "");
    EXPECT_TRUE(logs().contains("climbs out"));
}

// The name itself is judged, not the place it ends at: "../a/data/both.png" taken from root a
// would come back to an existing file inside a and is still refused. In "images/../../outside.txt"
// the depth goes 1, 0, -1, and the step below zero is what counts.
INSTANTIATE_TEST_SUITE_P(Names, ClimbingNames,
                         ::testing::Values("../outside.txt", "images/../../outside.txt", "../a/data/both.png",
                                           "data/../../../outside.txt"),
                         [](const auto& row) { return "Case" + std::to_string(row.index); });

// The name is harmless here and the search path does the climbing: "../" below a is the test root,
// where outside.txt exists.
TEST_F(FileLookup, ClimbingSearchPathCannotReachOutsideEither) {
    files->setSearchPaths({"../"});
    EXPECT_TRUE(files->fullPathIfExists("outside.txt").empty());
}

// A new instance has no roots yet. The working directory belongs to the whole process, so it is
// changed only around the look-up and put back before anything is compared.
TEST_F(FileLookup, WithoutRootsTheWorkingDirectoryIsSearched) {
    FileUtils::destroyInstance();
    files = FileUtils::getInstance();
    const fs::path before = fs::current_path();
    fs::current_path(a);
    files->setSearchPaths({"data"});
    const std::string found = files->fullPathForFilename("both.png");
    fs::current_path(before);
    EXPECT_EQ(found, (a / "data/both.png").string());

    // The working directory stands in only until roots are given.
    files->addResourceRoot(b.string());
    EXPECT_EQ(files->getResourceRoots(), std::vector<std::string>{b.string()});
    EXPECT_EQ(files->fullPathForFilename("only_b.txt"), (b / "data/only_b.txt").string());
    // Root a is out of reach now, and b has both.png only in images, which is not among the search
    // paths of this instance.
    EXPECT_EQ(files->fullPathIfExists("both.png"), "");
}

TEST_F(ResourceTest, ReadsTextAndBytesExactly) {
    // The length is given because the text contains a zero byte, at which the constructor would
    // otherwise stop after "head". The carriage return and the 0xff byte would show any newline or
    // text conversion.
    const std::string bytes("head\0\xff\r\nline", 12);
    writeFile(root / "data/bytes.bin", bytes);
    auto* files = FileUtils::getInstance();

    auto data = files->getDataFromFile("bytes.bin");
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
    EXPECT_EQ(files->getStringFromFile("bytes.bin"), bytes);

    // A missing file reads as empty, so the result alone does not tell it from an empty file; the
    // log line does.
    EXPECT_TRUE(files->getDataFromFile("none.bin").empty());
    EXPECT_TRUE(files->getStringFromFile("none.txt").empty());
    EXPECT_TRUE(logs().contains("none.bin"));
    EXPECT_TRUE(logs().contains("none.txt"));
}

TEST_F(ResourceTest, FilesPastTheirKindsCapAreRefusedWithOneLogLine) {
    auto* files = FileUtils::getInstance();
    writeFile(root / "data/small.txt", std::string(100, 'x'));
    writeFile(root / "data/huge.bin", "");
    // A sparse 17 MB file: refused by its size before a byte is read.
    fs::resize_file(root / "data/huge.bin", 17u << 20);
    writeFile(root / "data/maps/stage_1.plist", "");
    fs::resize_file(root / "data/maps/stage_1.plist", 17u << 20);

    // The cap is inclusive: 100 bytes pass a cap of 100 and fail one of 99. A refused file gives
    // nothing at all, not its first 99 bytes.
    EXPECT_EQ(files->getStringFromFile("small.txt", 100).size(), 100u);
    EXPECT_TRUE(files->getStringFromFile("small.txt", 99).empty());
    EXPECT_TRUE(files->getDataFromFile("small.txt", 99).empty());
    EXPECT_TRUE(files->getDataFromFile("huge.bin").empty());
    EXPECT_TRUE(files->getValueMapFromFile("maps/stage_1.plist").empty());

    // Both reads of small.txt with cap 99 log their own line, which with one each for huge.bin and
    // stage_1.plist makes the four below.
    EXPECT_EQ(logs().count("small.txt"), 2u);
    EXPECT_EQ(logs().count("huge.bin"), 1u);
    EXPECT_EQ(logs().count("stage_1.plist"), 1u);
    EXPECT_EQ(logs().count("allowed"), 4u);
}

// Calls the property list reader with a full path, because a look-up by name would already pass
// over a folder.
TEST_F(ResourceTest, AFolderIsNotReadAsAFile) {
    fs::create_directories(root / "data/folder.plist");

    EXPECT_TRUE(readPropertyList((root / "data/folder.plist").string()).isNull());
    EXPECT_TRUE(logs().contains("cannot open"));
}

// Root reads any file, so the read runs in a child process that has given up that power.
TEST_F(ResourceTest, UnreadableFileGivesEmptyDataAndALogLine) {
    writeFile(root / "data/locked.txt", "secret");
    fs::permissions(root / "data/locked.txt", fs::perms::none);

    // The exit code carries the outcome to the parent: 0 as expected, 1 for a wrong result, 2 if
    // the capabilities could not be dropped. _Exit ends the child without running destructors or
    // exit handlers.
    auto readLocked = [this] {
        if (!dropPermissionOverrides()) std::_Exit(2);
        const bool empty = FileUtils::getInstance()->getStringFromFile("locked.txt").empty();
        std::_Exit(empty && logs().contains("cannot open") ? 0 : 1);
    };
    // The empty pattern accepts whatever the child prints.
    EXPECT_EXIT(readLocked(), testing::ExitedWithCode(0), "");
}

// ---- writable path and writing --------------------------------------------------------------------

TEST_F(ResourceTest, WritablePathEndsWithASeparatorAndExists) {
    auto* files = FileUtils::getInstance();
    files->setWritablePath((root / "save").string());

    EXPECT_EQ(files->getWritablePath(), (root / "save").string() + "/");
    EXPECT_TRUE(fs::is_directory(root / "save"));
    // A path that already ends with a separator must not get a second one.
    files->setWritablePath((root / "other/").string());
    EXPECT_EQ(files->getWritablePath(), (root / "other").string() + "/");
}

// One environment for the default writable path, with both variables given relative to the test
// root.
struct DefaultHome {
    const char* xdg;   // nullptr: unset
    const char* home;  // below the test root
    const char* expected;  // followed by the program's name
};

class DefaultWritablePath : public ResourceTest, public ::testing::WithParamInterface<DefaultHome> {};

TEST_P(DefaultWritablePath, IsAPerUserFolderCreatedOnFirstUse) {
    const std::string base = root.string();
    // HOME is set in both rows, so the row with XDG_DATA_HOME also proves that this variable comes
    // before HOME.
    if (GetParam().xdg) setenv("XDG_DATA_HOME", (base + GetParam().xdg).c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    setenv("HOME", (base + GetParam().home).c_str(), 1);
    FileUtils::destroyInstance();  // forget the harness's writable path

    const std::string path = FileUtils::getInstance()->getWritablePath();

    // The last folder is the program's file name without its directory, so the expected path holds
    // for whatever name the test binary has.
    EXPECT_EQ(path, base + GetParam().expected + program_invocation_short_name + "/");
    EXPECT_TRUE(fs::is_directory(path));
}

INSTANTIATE_TEST_SUITE_P(Environments, DefaultWritablePath,
                         ::testing::Values(DefaultHome{"/xdg", "/home", "/xdg/"},
                                           DefaultHome{nullptr, "/home", "/home/.local/share/"}),
                         [](const auto& row) { return row.param.xdg ? std::string("Xdg") : std::string("Home"); });

// The second text is shorter than the first, so overwriting in place without truncating would
// leave a tail. Relative names land below the writable path, with missing folders created, and
// absolute names are used as given.
TEST_F(ResourceTest, WritingReplacesTheFileWholeAndLeavesNoTemporaries) {
    auto* files = FileUtils::getInstance();
    files->setWritablePath((root / "w").string());

    ASSERT_TRUE(files->writeStringToFile("first, longer text", "deep/er/save.txt"));
    ASSERT_TRUE(files->writeStringToFile("second", "deep/er/save.txt"));
    ASSERT_TRUE(files->writeDataToFile({0x00, 0x01, 0xfe}, (root / "abs.bin").string()));

    EXPECT_EQ(files->getStringFromFile((root / "w/deep/er/save.txt").string()), "second");
    auto bytes = files->getDataFromFile((root / "abs.bin").string());
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0x00, 0x01, 0xfe}));
    // Counts what is in the folder after two writes: a temporary file left by either would make it
    // more than one.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(root / "w/deep/er")) ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST_F(ResourceTest, FailedWriteReportsAndKeepsTheOldFile) {
    auto* files = FileUtils::getInstance();
    writeFile(root / "blocker", "a file, not a folder");
    writeFile(root / "keep/old.txt", "old");

    // "blocker" is a regular file, so no folder of that name can be made to hold inside.txt.
    EXPECT_FALSE(files->writeStringToFile("x", (root / "blocker/inside.txt").string()));
    EXPECT_FALSE(files->writeStringToFile("x", ""));
    EXPECT_TRUE(logs().contains("cannot write"));

    // A folder that cannot be written to keeps its file; root tries from a child that has given up
    // the power to write anyway.
    fs::permissions(root / "keep", fs::perms::owner_read | fs::perms::owner_exec);
    // Only the folder is locked; the mode of old.txt is unchanged. The write must fail and leave
    // the old contents. The child exits with 1 if the write succeeds.
    auto writeLocked = [&] {
        if (!dropPermissionOverrides()) std::_Exit(2);
        std::_Exit(files->writeStringToFile("new", (root / "keep/old.txt").string()) ? 1 : 0);
    };
    EXPECT_EXIT(writeLocked(), testing::ExitedWithCode(0), "");
    // Gives the folder its write permission back, without which its contents could not be deleted.
    fs::permissions(root / "keep", fs::perms::owner_all);
    EXPECT_EQ(files->getStringFromFile((root / "keep/old.txt").string()), "old");
}

TEST_F(ResourceTest, ValueMapWrittenToTheWritablePathReadsBack) {
    auto* files = FileUtils::getInstance();
    files->setWritablePath((root / "w").string());
    ValueMap map{{"best", Value(12)}, {"name", Value("x")}};

    ASSERT_TRUE(files->writeValueMapToFile(map, "record.plist"));

    // Reads by full path, so the result does not depend on the search paths. Wrapping both maps in
    // Value compares them as whole values, the number and the string included.
    EXPECT_EQ(Value(files->getValueMapFromFile(files->getWritablePath() + "record.plist")), Value(map));
}

}  // namespace
}  // namespace eng::test
