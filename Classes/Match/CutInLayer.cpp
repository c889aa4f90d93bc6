/*
 * Builds the whole boss banner in init; after that only the actions started there run. The panel
 * picture is the one required part, checked before any sound plays or child is added, while the
 * explosion, opponent and title are each left out if they cannot be made. Tags double as z orders,
 * so the panel covers the lower part of the opponent and the title lies on top.
 */
#include "Match/CutInLayer.h"

#include <cstdio>

#include "Match/StageFile.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/ExplosionSprite.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SoundManager.h"
#include "Utils/VisibleRect.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/Sprite.h"

CutInLayer* CutInLayer::create(int boss) {
    auto* layer = new (std::nothrow) CutInLayer();
    return eng::finishCreate(layer, layer && layer->init(boss));
}

bool CutInLayer::init(int boss) {
    if (!eng::Layer::init()) return false;
    auto* panel = eng::Sprite::createWithSpriteFrameName("cut_in_back_2.png");
    if (!panel || panel->getContentSize().width <= 0.f) {
        eng::log("CutInLayer: no panel picture");
        return false;
    }
    SoundManager::getInstance()->playSound("SE_Boss.mp3");
    SoundManager::getInstance()->playSound("SE_Flame_Loop.mp3");

    const eng::Vec2 centre = VisibleRect::center();
    if (auto* explosion = ExplosionSprite::create()) {
        explosion->setPosition(centre);
        addChild(explosion, kTagExplosion, kTagExplosion);
    }

    // The scale has to be set first: the panel height and the bounding box below both include it,
    // and the opponent hangs from the resulting top edge.
    panel->setScale(VisibleRect::right().x / panel->getContentSize().width);
    const float panelHeight = panel->getContentSize().height * panel->getScaleY();
    panel->setPosition({centre.x, VisibleRect::top().y - panelHeight * 0.5f});
    addChild(panel, kTagPanel, kTagPanel);
    const float panelTop = panel->getBoundingBox().getMaxY();

    const int stage = PrivateUserDefault::getSelectionMode() == 5 ? PrivateUserDefault::getCurrentEndlessStage()
                                                                   : PrivateUserDefault::getCurrentStage();
    const int group = stageGroup(stage);
    // The second argument is the place within a group of five: stage 12 in group 3 gives 12 - 5 *
    // 2 = 2.
    if (auto* opponent = EnemySprite::create(group, stage - 5 * (group - 1))) {
        opponent->setPosition({centre.x, panelTop - 0.65f * opponent->getContentSize().height});
        addChild(opponent, kTagOpponent, kTagOpponent);
    }

    char name[32];
    std::snprintf(name, sizeof name, "cut_in_text_%d.png", boss);
    if (auto* title = eng::Sprite::createWithSpriteFrameName(name)) {
        title->setPosition({centre.x, VisibleRect::top().y - 0.6f * title->getContentSize().height});
        title->setScale(1.5f);
        title->setOpacity(0);
        // Hidden for 0.5 s, faded in at 1.5 times its size over 0.1 s, then shrunk to normal in
        // 0.25 s.
        title->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::FadeIn::create(0.1f),
                                               eng::ScaleTo::create(0.25f, 1.f)));
        addChild(title, kTagTitle, kTagTitle);
    } else {
        eng::log("CutInLayer: no title picture %s", name);
    }
    return true;
}
