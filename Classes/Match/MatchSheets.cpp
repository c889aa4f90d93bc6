/*
 * Builds one list of sheet names and walks it twice, first dropping the sprite frames read from
 * each .plist, then the texture under the matching .png key.
 */
#include "Match/MatchSheets.h"

#include <string>
#include <vector>

#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

void dropMatchSheets(OpponentSheets opponents, bool withTutorial) {
    std::vector<std::string> sheets = {"main_cut_in", "main_cut_in_2", "main_back",  "main_back_2",
                                       "main_back_3", "main_back_4",   "main_back_5"};
    if (opponents == OpponentSheets::PerStage) {
        for (int n = 1; n <= 50; ++n) sheets.push_back("enemy/enemy_" + std::to_string(n));
    } else {
        // The first grouped sheet has no number, so the loop starts at 2 and runs from
        // "main_enemy_2" to "main_enemy_12".
        sheets.emplace_back("main_enemy");
        for (int n = 2; n <= 12; ++n) sheets.push_back("main_enemy_" + std::to_string(n));
    }
    if (withTutorial) sheets.emplace_back("main_tutorial");
    auto* frames = eng::SpriteFrameCache::getInstance();
    for (const std::string& sheet : sheets) frames->removeSpriteFramesFromFile(sheet + ".plist");
    auto* textures = eng::TextureCache::getInstance();
    for (const std::string& sheet : sheets) textures->removeTextureForKey(sheet + ".png");
}
