// The shipped pictures show what they stand for where a screenshot probes them: every frame draws
// something, the table is its green, the ball bright and its shadow soft, and each stage group's
// background has a colour of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "GameDataNames.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Image.h"
#include "harness/EngineHarness.h"

namespace {

struct Frame {
    const eng::Image* image = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    [[nodiscard]] eng::Color4B at(int px, int py) const { return image->getPixel(x + px, y + py); }
};

// Every sheet's image and frame rectangles, decoded once per test.
class Sheets {
public:
    Sheets() {
        eng::FileUtils* files = eng::FileUtils::getInstance();
        for (const std::string& plist : game_data::allSheets()) {
            const std::string base = plist.substr(0, plist.size() - 6);
            auto& image = _images[base];
            if (!image.initWithImageFile(files->fullPathForFilename(base + ".png"))) ADD_FAILURE() << base;
            const eng::ValueMap sheet = files->getValueMapFromFile(plist);
            for (const auto& [name, value] : sheet.at("frames").asValueMap()) {
                Frame f{&image};
                std::sscanf(value.asValueMap().at("frame").asString().c_str(), "{{%d,%d},{%d,%d}}", &f.x, &f.y, &f.w, &f.h);
                _frames[name] = f;
            }
        }
    }
    [[nodiscard]] const Frame& frame(const std::string& name) const {
        static const Frame none;
        const auto it = _frames.find(name);
        if (it == _frames.end()) {
            ADD_FAILURE() << name << " not in any sheet";
            return none;
        }
        return it->second;
    }
    [[nodiscard]] const std::map<std::string, Frame>& all() const { return _frames; }

private:
    std::map<std::string, eng::Image> _images;
    std::map<std::string, Frame> _frames;
};

using Rgb = std::tuple<int, int, int>;

Rgb rgb(eng::Color4B c) { return {c.r, c.g, c.b}; }

// The most frequent opaque colour of a frame and its share of the frame's pixels.
std::pair<Rgb, double> dominant(const Frame& f) {
    std::map<Rgb, int> count;
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x)
            if (const eng::Color4B c = f.at(x, y); c.a == 255) ++count[rgb(c)];
    std::pair<Rgb, int> best{{0, 0, 0}, 0};
    for (const auto& [c, n] : count)
        if (n > best.second) best = {c, n};
    return {best.first, double(best.second) / double(f.w * f.h)};
}

TEST(Pictures, EveryFrameDrawsSomething) {
    eng::test::EngineHarness engine;
    const Sheets sheets;
    for (const auto& [name, f] : sheets.all()) {
        if (!f.image) continue;
        int visible = 0;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) visible += f.at(x, y).a > 0;
        EXPECT_GE(visible * 50, f.w * f.h) << name << ": fewer than 2 % of its pixels show";
    }
}

TEST(Pictures, TableIsGreenWhereTheRallyPlays) {
    eng::test::EngineHarness engine;
    const Sheets sheets;
    const Frame& table = sheets.frame("main_table.png");
    ASSERT_NE(table.image, nullptr);
    const auto [colour, share] = dominant(table);
    EXPECT_EQ(colour, Rgb(30, 110, 60));
    EXPECT_GT(share, 0.8);
    // Both halves, where the players stand and the zones lie, away from the lines.
    for (const auto& [fx, fy] : {std::pair{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}, {0.3, 0.86}})
        EXPECT_EQ(rgb(table.at(int(fx * table.w), int(fy * table.h))), Rgb(30, 110, 60)) << fx << "," << fy;
}

TEST(Pictures, BallIsBrightAndShadowsAreSoft) {
    eng::test::EngineHarness engine;
    const Sheets sheets;
    const Frame& ball = sheets.frame("main_ball.png");
    ASSERT_NE(ball.image, nullptr);
    const eng::Color4B middle = ball.at(ball.w / 2, ball.h / 2);
    EXPECT_EQ(middle.a, 255);
    EXPECT_GE(int(std::min({middle.r, middle.g, middle.b})), 220);
    EXPECT_EQ(ball.at(0, 0).a, 0) << "a disc, not a square";
    for (const char* name : {"main_ball_shadow.png", "main_player_shadow.png"}) {
        const Frame& s = sheets.frame(name);
        ASSERT_NE(s.image, nullptr);
        const eng::Color4B c = s.at(s.w / 2, s.h / 2);
        EXPECT_TRUE(c.a > 60 && c.a < 255) << name << " alpha " << int(c.a);
        EXPECT_LT(std::max({c.r, c.g, c.b}), 80) << name;
        EXPECT_EQ(s.at(0, 0).a, 0) << name;
    }
    // The target zones let the table show through.
    for (int zone = 1; zone <= 3; ++zone) {
        const Frame& z = sheets.frame(game_data::format("main_table_target_%d.png", zone));
        ASSERT_NE(z.image, nullptr);
        const int a = z.at(z.w / 2, z.h * 3 / 4).a;
        EXPECT_TRUE(a > 40 && a < 200) << "zone " << zone << " alpha " << a;
    }
}

TEST(Pictures, EachStageGroupHasItsOwnBackgroundColour) {
    eng::test::EngineHarness engine;
    const Sheets sheets;
    std::set<Rgb> colours = {Rgb(30, 110, 60)};  // and none is the table's
    for (int group = 1; group <= 10; ++group) {
        for (int n = 1; n <= (group == 8 ? 3 : 2); ++n) {
            const Frame& f = sheets.frame(game_data::format("main_back_%d_%d.png", group, n));
            if (!f.image) continue;
            const auto [colour, share] = dominant(f);
            EXPECT_GT(share, 0.4) << "group " << group << " frame " << n;
            // The animation's frames share the group's colour; another group's differs.
            if (n == 1) {
                EXPECT_TRUE(colours.insert(colour).second) << "group " << group;
            }
            else EXPECT_TRUE(colours.count(colour)) << "group " << group << " frame " << n;
        }
    }
}

}  // namespace
