// A tampered or damaged settings store played through: every key of the game holds its type's
// extremes, NaN, infinities, negative numbers, another type or junk text, then the game launches,
// plays a story match to its end (result panel, count-up, chance game, video reward, records)
// and an endless run to its end (records, result screen). The sanitized pass reports any
// undefined arithmetic on the way; afterwards every setting reads within its range and every
// value the game wrote is within it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Bridge/NativeInterface.h"
#include "Match/Endless/GameLayerEndless.h"
#include "Match/GameBonusLayer.h"
#include "Match/GameScene.h"
#include "Match/Story/GameLayer03.h"
#include "Utils/DataHelper.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Menu.h"
#include "engine/platform/System.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/storage/UserDefault.h"
#include "game/startup/GameBoot.h"

namespace {

using PUD = PrivateUserDefault;

// Every key the game keeps.
std::vector<std::string> gameKeys() {
    std::vector<std::string> keys;
    for (const char* name : {"playCount", "LastViewDateMoreApps", "Sound", "CurrentScore", "CurrentStageNumber",
                             "CurrentEndlessStageNumber", "UnlockedStageNumber", "PreviousStageNumber",
                             "SelectionSceneMode", "IsFirstGame", "BossDefeat", "PowerDown", "PowerUp", "Power",
                             "Diamond", "ShowAnimation", "GameClear", "ShowTutorial", "ShowEndlessTutorial", "CurrGroup",
                             "PrevGroup", "StepTutorial", "StepEndlessTutorial", "ShowMapName"})
        keys.push_back(PUD::getKeyName(name));
    for (int rank = 1; rank <= 3; ++rank)
        for (const char* table : {"BestScore_Point_%d", "BestScore_Endless_Point_%d", "BestScore_Premium_Point_%d"})
            keys.push_back(PUD::getKeyName(table, rank));
    for (int stage = 0; stage <= 51; ++stage)
        for (const char* flag : {"SaveSlot_%d", "StageUnlock_%d"}) keys.push_back(PUD::getKeyName(flag, stage));
    // The sound switches and the play timer with the time the game last went to the background.
    for (const char* other : {"sound_state", "music_state", "vibrate_state", "key_total_timer", "key_time_off"})
        keys.emplace_back(other);
    return keys;
}

struct Row {
    std::string type;
    std::string text;
    bool operator==(const Row&) const = default;
};

// The hostile values a row can hold; a store puts one on every key, or deals them out in turn.
const std::vector<std::pair<const char*, Row>>& hostileRows() {
    static const std::vector<std::pair<const char*, Row>> rows = {
        {"IntMax", {"int", "2147483647"}},
        {"IntMin", {"int", "-2147483648"}},
        {"MinusOne", {"int", "-1"}},
        {"PastInt", {"int", "99999999999999999999"}},
        {"IntJunk", {"int", "12abc\x7f"}},
        {"IntEmpty", {"int", ""}},
        {"DoubleNaN", {"double", "nan"}},
        {"FloatInfinity", {"float", "inf"}},
        {"DoubleMinusInfinity", {"double", "-inf"}},
        {"DoubleHuge", {"double", "1e308"}},
        {"FloatNegative", {"float", "-3.5"}},
        {"BoolJunk", {"bool", "maybe"}},
        {"StringJunk", {"string", "\xff\xfe<plist>%d%s"}},
        {"UnknownType", {"blob", "1"}},
    };
    return rows;
}

struct StoreCase {
    std::string name;
    // -1: the rows dealt out in turn over the keys, so that each key meets a different one.
    int row;
};
void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

std::vector<StoreCase> storeCases() {
    std::vector<StoreCase> cases{{"Mixed", -1}, {"MixedShifted", -2}};
    for (std::size_t i = 0; i < hostileRows().size(); ++i)
        cases.push_back({hostileRows()[i].first, static_cast<int>(i)});
    return cases;
}

std::map<std::string, Row> readRows(const std::string& path) {
    std::map<std::string, Row> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path;
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv", -1, &select, nullptr) == SQLITE_OK) {
        while (sqlite3_step(select) == SQLITE_ROW) {
            auto text = [&](int column) {
                const auto* t = sqlite3_column_text(select, column);
                return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(select, column))
                         : std::string();
            };
            rows[text(0)] = {text(1), text(2)};
        }
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

void writeRows(const std::string& path, const std::map<std::string, Row>& rows) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE kv(key TEXT PRIMARY KEY, type TEXT, value TEXT)", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3)", -1, &insert, nullptr),
              SQLITE_OK);
    for (const auto& [key, row] : rows) {
        sqlite3_reset(insert);
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, row.type.data(), static_cast<int>(row.type.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, row.text.data(), static_cast<int>(row.text.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << key;
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

// The range of what the game stores under a key, where it has one: counters from 0, stages 1 to
// 50 (the previous stage from 0), the item choice 0 to 2, the screen mode 0, 4 or 5, groups to 10.
struct Range {
    long long lo;
    long long hi;
};
std::optional<Range> rangeOf(const std::string& key) {
    const std::string prefix = PUD::getKeyName("");
    if (key.rfind(prefix, 0) != 0) return std::nullopt;
    const std::string name = key.substr(prefix.size());
    static const std::map<std::string, Range> ranges = {
        {"playCount", {0, INT_MAX}},           {"LastViewDateMoreApps", {0, INT_MAX}},
        {"Diamond", {0, INT_MAX}},             {"PowerUp", {0, INT_MAX}},
        {"PowerDown", {0, INT_MAX}},           {"CurrentStageNumber", {1, 50}},
        {"CurrentEndlessStageNumber", {1, 50}}, {"UnlockedStageNumber", {1, 50}},
        {"PreviousStageNumber", {0, 50}},      {"Power", {0, 2}},
        {"SelectionSceneMode", {0, 5}},        {"CurrGroup", {1, 10}},
        {"PrevGroup", {0, 10}},
    };
    const auto it = ranges.find(name);
    if (it == ranges.end()) return std::nullopt;
    return it->second;
}

void loadMatchSheets() {
    auto* cache = eng::SpriteFrameCache::getInstance();
    for (const char* sheet : {"main_gameimage1.plist", "main_gameimage2.plist", "main_gameimage3.plist",
                              "main_select.plist", "main_cut_in.plist", "main_cut_in_2.plist", "main_back.plist",
                              "main_back_5.plist", "enemy/enemy_1.plist", "enemy/enemy_50.plist"})
        cache->addSpriteFramesWithFile(sheet);
}

class HostileStoreTest : public ::testing::TestWithParam<StoreCase> {
protected:
    void SetUp() override {
        path = boot.harness().writableDir() + "/UserDefault.sqlite";
        const auto& hostile = hostileRows();
        std::size_t turn = GetParam().row == -2 ? 3 : 0;
        for (const std::string& key : gameKeys()) {
            const std::size_t pick = GetParam().row >= 0 ? static_cast<std::size_t>(GetParam().row) : turn++;
            planted[key] = hostile[pick % hostile.size()].second;
        }
        eng::UserDefault::destroyInstance();
        std::remove(path.c_str());
        writeRows(path, planted);
        eng::UserDefault::setStorePath(path);
        ASSERT_EQ(readRows(path), planted);
        eng::sys::seedRandom(11);
    }

    // Every setting with a range reads within it, whatever the store holds.
    static void expectReadsInRange(const char* when) {
        SCOPED_TRACE(when);
        for (auto [what, value] : {std::pair{"playCount", PUD::getPlayCount()}, std::pair{"Diamond", PUD::getDiamond()},
                                   std::pair{"PowerUp", PUD::getPowerUp()}, std::pair{"PowerDown", PUD::getPowerDown()},
                                   std::pair{"LastViewDateMoreApps", PUD::getLastViewDateMoreApps()}})
            EXPECT_GE(value, 0) << what;
        for (auto [what, value] : {std::pair{"CurrentStageNumber", PUD::getCurrentStage()},
                                   std::pair{"CurrentEndlessStageNumber", PUD::getCurrentEndlessStage()},
                                   std::pair{"UnlockedStageNumber", PUD::getUnlockedStage()},
                                   std::pair{"PreviousStageNumber", PUD::getPreviousStage()}}) {
            EXPECT_GE(value, 0) << what;
            EXPECT_LE(value, 50) << what;
        }
    }

    void playStoryMatchToItsEnd() {
        // The first-play tutorial is another layer, without the result panel.
        PUD::setShowTutorial(false);
        loadMatchSheets();
        GameScene* scene = GameScene::createWithGameMode(GameModeStory);
        ASSERT_NE(scene, nullptr);
        eng::Director::getInstance()->replaceScene(scene);
        boot.step(2);
        auto* layer = scene->getGameLayer3();
        ASSERT_NE(layer, nullptr);
        boot.harness().advance(5.f);  // past a boss cut-in
        boot.harness().tap({160.f, 200.f});
        boot.harness().advance(1.f);

        layer->gameEnd(true);  // the result panel: play count, the count-up and its reward
        boot.harness().advance(3.f);
        if (auto* gacha = scene->getChildByTag<GameBonusLayer*>(GameScene::kTagGacha)) {
            auto* menu = gacha->getChildByTag<eng::Menu*>(GameBonusLayer::kTagMenu);
            if (menu && !menu->getChildren().empty()) gacha->selectGift(menu->getChildren().front());
            boot.harness().advance(8.f);
        }
        layer->onShowVideo(nullptr);
        eng::Value finished(true);
        eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kEventVideoCompleted, &finished);
        boot.harness().advance(3.f);
        layer->onMapTouch(nullptr);  // the records, then the stage map
        boot.harness().advance(3.f);
    }

    void playEndlessRunToItsEnd() {
        PUD::setShowEndlessTutorial(false);
        GameScene* scene = GameScene::createWithGameMode(GameModeEndless);
        ASSERT_NE(scene, nullptr);
        eng::Director::getInstance()->replaceScene(scene);
        boot.step(2);
        auto* layer = dynamic_cast<GameLayerEndless*>(scene->getChildByTag(GameScene::kTagMatchLayer));
        ASSERT_NE(layer, nullptr);
        boot.harness().advance(5.f);
        boot.harness().tap({160.f, 200.f});
        boot.harness().advance(1.f);
        scene->addScore(12);
        layer->gameEnd();  // the run's end: records after 3.5 s, then the result screen
        boot.harness().advance(8.f);
    }

    game_test::GameBoot boot;
    std::string path;
    std::map<std::string, Row> planted;
};

TEST_P(HostileStoreTest, PlaysThroughAndStoresNothingOutOfRange) {
    ASSERT_TRUE(boot.launch());
    boot.step(300);  // the title and its opening
    boot.foreground();  // back from a background time the store says, then away and back again
    boot.background();
    boot.foreground();
    boot.step(2);
    expectReadsInRange("after the launch");
    playStoryMatchToItsEnd();
    expectReadsInRange("after a story match");
    playEndlessRunToItsEnd();
    expectReadsInRange("after an endless run");

    eng::UserDefault::getInstance()->flush();
    for (const auto& [key, row] : readRows(path)) {
        const auto before = planted.find(key);
        if (before != planted.end() && before->second == row) continue;  // not written
        SCOPED_TRACE(key + " = " + row.type + " '" + row.text + "'");
        EXPECT_NE(row.type, "string") << "every setting the game writes is a number or a flag";
        if (row.type == "float" || row.type == "double") {
            const double v = std::strtod(row.text.c_str(), nullptr);
            EXPECT_TRUE(std::isfinite(v));
            if (key == "key_total_timer") {
                EXPECT_GE(v, 0.0) << "the play timer counts seconds";
            }
        }
        if (const std::optional<Range> range = rangeOf(key)) {
            ASSERT_EQ(row.type, "int");
            char* end = nullptr;
            const long long v = std::strtoll(row.text.c_str(), &end, 10);
            EXPECT_TRUE(end && *end == '\0' && !row.text.empty());
            EXPECT_GE(v, range->lo);
            EXPECT_LE(v, range->hi);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, HostileStoreTest, ::testing::ValuesIn(storeCases()),
                         [](const auto& row) { return row.param.name; });

// "key_time_off", the second the game last went to the background, is a 32-bit int in the store:
// from 2038 on it holds the time's low 32 bits. The stamps of today's stores and those written
// later must both give the absence its length.
struct Absence {
    const char* name;
    std::optional<std::int64_t> away;  // when the game went to the background; none: no stamp stored
    std::int64_t back;                 // when it came back
    bool long_;                        // three hours or more: the offer is due
};
void PrintTo(const Absence& c, std::ostream* os) { *os << c.name; }

constexpr std::int64_t kToday = 1'700'000'000;
constexpr std::int64_t k2100 = 4'102'444'800;

class BackgroundStamp : public ::testing::TestWithParam<Absence> {
protected:
    void SetUp() override {
        eng::sys::setClock([this] { return now; });
        ASSERT_TRUE(boot.launch());
        boot.step(2);
    }
    void TearDown() override { eng::sys::resetClock(); }

    game_test::GameBoot boot;
    std::int64_t now = kToday;
};

TEST_P(BackgroundStamp, CountsTheAbsenceRightBeforeAndAfter2038) {
    DataHelper::getInstance()->setTotalTimer(42.5f);
    if (GetParam().away) {
        now = *GetParam().away;
        boot.background();
    } else {
        boot.background();
        boot.store()->deleteValueForKey("key_time_off");
    }
    now = GetParam().back;
    boot.foreground();
    EXPECT_FLOAT_EQ(DataHelper::getInstance()->getTotalTimer(), GetParam().long_ ? 10800.f : 42.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Times, BackgroundStamp,
    ::testing::Values(Absence{"TodayASecond", kToday, kToday + 1, false},
                      Absence{"TodayThreeHours", kToday, kToday + 10800, true},
                      Absence{"TodayClockSetBack", kToday, kToday - 20000, false},
                      // A stamp from today's store read once the time no longer fits an int.
                      Absence{"TodaysStampReadAfter2038", kToday, 2'200'000'000, true},
                      Absence{"AcrossTheWrapASecond", 2'147'483'647, 2'147'483'648, false},
                      Absence{"JustPastTheWrapASecond", 2'147'483'648, 2'147'483'649, false},
                      Absence{"AcrossTheWrapThreeHours", 2'147'480'000, 2'147'490'800, true},
                      Absence{"In2100HalfASecond", k2100, k2100, false},
                      Absence{"In2100JustUnderThreeHours", k2100, k2100 + 10799, false},
                      Absence{"In2100ThreeHours", k2100, k2100 + 10800, true},
                      Absence{"In2100ClockSetBack", k2100, k2100 - 20000, false},
                      Absence{"In2100NoStamp", std::nullopt, k2100, true}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
