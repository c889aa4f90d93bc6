// The five seconds after a pick, frame by frame at 64 frames a second: the return of the ball, the
// opening box, the white flash, the prize and the close through the match scene.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "Sprites/PlayerSprite.h"
#include "engine/nodes/Layer.h"
#include "game/chance/ChanceFixture.h"

namespace chance_test {
namespace {

// Plays one pick per button and records, for a list of named conditions, the first frame on which
// each holds. The conditions read the live node tree, the effect counts and the scene's own
// counters, so no hook in the game is needed. The list must be built before the tap, because its
// target positions come from the box and player at rest. A step that lands even one frame early or
// late fails.
struct Pick {
    const char* name;
    int button;
};
void PrintTo(const Pick& pick, std::ostream* os) { *os << pick.name; }

class SequenceTest : public ::testing::TestWithParam<Pick>, public ChanceWorld {};

// Names double as keys of the map of first frames, so each must be unique: a repeated name would
// let the earlier entry's frame stand for both.
struct Step {
    const char* what;
    int frame;  // the first frame on which it holds
    std::function<bool()> holds;
};

TEST_P(SequenceTest, EveryStepLandsOnItsFrame) {
    GameBonusLayer* gacha = open(35);
    ASSERT_NE(gacha, nullptr);
    // 70 falls in the power-up half (50 already does), which is why the frames ending in _2 are
    // expected for text and icon below.
    scriptRoll(70);
    const bool centre = GetParam().button == GameBonusLayer::kButtonCenter;
    GiftBoxSprite* box = GetParam().button == GameBonusLayer::kButtonLeft ? gacha->getLeftBox()
                         : centre                                       ? gacha->getCenterBox()
                                                                        : gacha->getRightBox();
    ASSERT_NE(box, nullptr);
    const eng::Vec2 boxHome = box->getPosition();
    // Read while the box is at rest, since the bounding box follows its scale; a box 100 high
    // would have to rise 20.
    const float rise = 0.2f * box->getBoundingBox().size.height;
    auto* player = gacha->getChildByTag<PlayerSprite*>(GameBonusLayer::kTagPlayer);
    ASSERT_NE(player, nullptr);
    const eng::Vec2 playerAt = player->getPosition();
    const float cx = 160.f;
    // The ball leaves sideways at the box's height: 160 to the right from the right box, 160 to
    // the left from the other two.
    const eng::Vec2 away(boxHome.x + (GetParam().button == GameBonusLayer::kButtonRight ? cx : -cx), boxHome.y);

    // Held by a weak look-up, since the nodes come and go.
    const auto ball = [&] { return gacha->getChildByTag(GameBonusLayer::kTagBall); };
    const auto white = [&] { return gacha->getChildByTag(GameBonusLayer::kTagFlash); };
    const auto prizeText = [&] {
        eng::Node* text = gacha->getChildByTag(GameBonusLayer::kTagText);
        return text && showsFrame(text, "chanse_text_2.png");
    };
    // Found by its picture among the direct children. The cast on the null gives both returns one
    // type, which the lambda's deduction requires.
    const auto icon = [&] {
        for (eng::Node* child : gacha->getChildren())
            if (showsFrame(child, "main_select_frame_item_icon_2.png")) return child;
        return static_cast<eng::Node*>(nullptr);
    };

    // At 64 frames a second, frame 128 is 2 s and 320 is 5 s. The fade-out step also asks for the
    // prize text, so a flash still transparent at its start cannot count as gone.
    const std::vector<Step> steps = {
        {"player bounce sound", 23, [] { return effectCount("SE_Bound.mp3") >= 1; }},
        {"ball reaches the player", 32, [&] { return ball() && ball()->getPosition() == playerAt; }},
        {"player strikes (right-hand stroke)", 36, [] { return effectCount("SE_Hit.mp3") == 1; }},
        {"ball reaches the box", 64, [&] { return ball() && ball()->getPosition() == boxHome; }},
        {"box opens with its sound", 64,
         [&] { return showsFrame(box, "chanse_box_2.png") && effectCount("SE_Bound.mp3") == 2; }},
        {"flash appears on the box", 77, [&] { return box->getChildByTag(GiftBoxSprite::kTagFlash) != nullptr; }},
        {"ball flies off", 87, [&] { return ball() && ball()->getPosition() == away; }},
        {"ball faded", 93, [&] { return ball() && ball()->getOpacity() == 0; }},
        {"box has risen", 96, [&] { return box->getPositionY() == boxHome.y + rise; }},
        {"white flash starts", 96, [&] { return white() != nullptr; }},
        {"white flash at full strength", 128, [&] { return white() && white()->getOpacity() == 255; }},
        {"chosen box out of sight", centre ? 96 : 128,
         [&] { return !box->isVisible() || box->getOpacity() == 0; }},
        {"prize shown with its sound", 128,
         [&] { return prizeText() && icon() && effectCount("SE_ITEMget.mp3") == 1; }},
        {"music stopped", 128, [] { return !eng::SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying(); }},
        {"white flash gone again", 176, [&] { return white() && white()->getOpacity() == 0 && prizeText(); }},
        {"match scene asked to close", 320, [&] { return scene->removeCalls == 1; }},
        {"chance game removed and input handed back", 336,
         [&] { return !scene->gacha() && scene->layer()->gachaReturns == 1; }},
    };

    // Without music playing here, "music stopped" would already hold on frame 1.
    ASSERT_TRUE(eng::SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
    tapAt(centreOf(button(GetParam().button)));
    // Kept alive past its removal, so the look-ups above stay valid to the end.
    gacha->retain();
    std::map<std::string, int> first;
    // Frame 1 is the state tapAt leaves, so frame n follows n - 1 further steps. Four frames
    // remain after the last expected one, 336.
    for (int frame = 1; frame <= 340; ++frame) {
        if (frame > 1) harness.step(1, kDt);
        // Conditions may hold briefly, as when the ball passes the player, so the first hit is
        // kept and not tested again.
        for (const Step& step : steps)
            if (!first.count(step.what) && step.holds()) first[step.what] = frame;
    }
    for (const Step& step : steps) {
        // Stops before the lookup below, which would insert a 0 for a missing step.
        ASSERT_TRUE(first.count(step.what)) << step.what << " never happened";
        EXPECT_EQ(first[step.what], step.frame) << step.what;
    }
    // First frames alone would miss a repeat, so the totals are checked at the end.
    EXPECT_EQ(effectCount("SE_Hit.mp3"), 1u);
    EXPECT_EQ(scene->removeCalls, 1);
    gacha->release();
}

INSTANTIATE_TEST_SUITE_P(Picks, SequenceTest,
                         ::testing::Values(Pick{"Left", GameBonusLayer::kButtonLeft},
                                           Pick{"Centre", GameBonusLayer::kButtonCenter},
                                           Pick{"Right", GameBonusLayer::kButtonRight}),
                         [](const ::testing::TestParamInfo<Pick>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace chance_test
