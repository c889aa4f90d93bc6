// Hostile rows in a valid settings store. Each input line is KEY<TAB>TYPE<TAB>VALUE; a KEY of
// "#N" names the game's N-th key, so the fuzzer reaches every setting with every kind of value.
#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "FuzzSupport.h"
#include "SettingsOracle.h"

namespace {

// Names without their prefix, which keyFor adds. The position is what "#N" selects, so reordering
// the list changes which setting a saved input reaches. The size must match the list, as a missing
// entry would be a null pointer.
constexpr std::array<const char*, 24> kKeys{
    "playCount", "LastViewDateMoreApps", "Sound", "CurrentScore", "BestScore_Point_1", "BestScore_Endless_Point_2",
    "BestScore_Premium_Point_3", "CurrentStageNumber", "CurrentEndlessStageNumber", "UnlockedStageNumber",
    "PreviousStageNumber", "SelectionSceneMode", "SaveSlot_1", "IsFirstGame", "BossDefeat", "StageUnlock_8",
    "PowerDown", "PowerUp", "Power", "Diamond", "ShowTutorial", "CurrGroup", "StepTutorial", "Volume"};

// The pieces are views into `s`, whose bytes must outlive them. There is always at least one
// piece, and neighbouring separators give empty ones: "a,,b" split at ',' gives "a", "" and "b".
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0;;) {
        const std::size_t next = s.find(sep, at);
        out.push_back(s.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) return out;
        at = next + 1;
    }
}

std::string keyFor(std::string_view field) {
    // A lone "#", or one followed by anything but digits, is used as a key just as it stands.
    if (field.size() < 2 || field[0] != '#') return std::string(field);
    std::size_t n = 0;
    for (char c : field.substr(1)) {
        if (c < '0' || c > '9') return std::string(field);
        // Reducing at each digit keeps n below 24, so a long number cannot overflow: "#25" goes 2,
        // then 25 % 24 = 1, the second key.
        n = (n * 10 + static_cast<std::size_t>(c - '0')) % kKeys.size();
    }
    return std::string("Brindlemarsh_") + kKeys[n];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path dir = fuzz::scratch() / "rows";
    std::error_code ec;
    // A database left by the input before would still hold its table and rows.
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    const std::string path = (dir / "UserDefault.sqlite").string();

    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
    sqlite3_exec(db, "CREATE TABLE kv(key TEXT PRIMARY KEY, type TEXT, value TEXT)", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view line : split(text, '\n')) {
        const auto fields = split(line, '\t');
        // Blank lines and lines of one or two fields add no row; fields past the third are
        // ignored.
        if (fields.size() < 3) continue;
        const std::string key = keyFor(fields[0]);
        sqlite3_reset(insert);
        // Lengths are passed because the views have no closing zero byte.
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, fields[1].data(), static_cast<int>(fields[1].size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, fields[2].data(), static_cast<int>(fields[2].size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
    }
    // The statement goes first, since SQLite will not close a connection that still has one.
    // Closing then frees the file for the store.
    sqlite3_finalize(insert);
    sqlite3_close(db);

    eng::UserDefault::setStorePath(path);
    eng::UserDefault::getInstance();
    fuzz::checkEverySetting();
    eng::UserDefault::getInstance()->flush();
    eng::UserDefault::destroyInstance();
    fuzz::endInput();
    return 0;
}
