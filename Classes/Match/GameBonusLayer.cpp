/*
 * Runs the gift box game from building the table to closing itself. init lays out the pictures,
 * and onEnter turns away a player who cannot pay. selectGift then takes the price, stores the
 * prize and starts the ball, player and box animations side by side. The box's own sequence leads
 * through flash to award, which shows the prize and starts the timer for close. The animations
 * share no signal: they meet only because their durations add up, so a change to one delay has to
 * be matched in the others.
 */
#include "Match/GameBonusLayer.h"

#include <new>

#include "Bridge/NativeInterface.h"
#include "Match/GameScene.h"
#include "Match/StageFile.h"
#include "Sprites/BackgroundSprite.h"
#include "Sprites/GiftBoxSprite.h"
#include "Sprites/PlayerSprite.h"
#include "Utils/GameViewHelper.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/RandomHelper.h"
#include "Utils/SoundManager.h"
#include "Utils/VisibleRect.h"
#include "Widgets/MenuItemSpriteFrame.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"

namespace {

constexpr float kSmallScreenTop = 427.f;
constexpr int kEndlessSelection = 5;

// A picture added with z order and tag `tag`, or nullptr (logged) when its frame is missing.
eng::Sprite* addPicture(eng::Node* parent, const char* name, int tag, float scale = 1.f) {
    auto* sprite = eng::Sprite::createWithSpriteFrameName(name);
    if (!sprite) {
        eng::log("GameBonusLayer: no picture %s", name);
        return nullptr;
    }
    sprite->setScale(scale);
    parent->addChild(sprite, tag, tag);
    return sprite;
}

// A missing picture counts as height 0, so the layout code can go on without null checks.
float heightOf(const eng::Node* node) { return node ? node->getBoundingBox().size.height : 0.f; }

}  // namespace

GameBonusLayer* GameBonusLayer::create() {
    auto* layer = new (std::nothrow) GameBonusLayer();
    return eng::finishCreate(layer, layer && layer->init());
}

// If the layer cannot be made, the caller still gets a scene, an empty one.
eng::Scene* GameBonusLayer::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (GameBonusLayer* layer = create()) scene->addChild(layer);
    return scene;
}

// Fails only when the node or the menu cannot be set up. Without a menu there would be no way to
// pick, while a missing picture, box or player is just left out.
bool GameBonusLayer::init() {
    if (!eng::Node::init()) return false;
    SoundManager::getInstance()->playBackgroundMusic("BGM_InGame.mp3", true);

    const eng::Vec2 centre = VisibleRect::center();
    const float cx = centre.x;
    const float top = VisibleRect::top().y;
    const float right = VisibleRect::right().x;
    // An exact comparison: only a visible top of 427 selects the small layout.
    smallScreen = top == kSmallScreenTop;

    const int stage = PrivateUserDefault::getSelectionMode() == kEndlessSelection
                          ? PrivateUserDefault::getCurrentEndlessStage()
                          : PrivateUserDefault::getCurrentStage();
    if (auto* background = BackgroundSprite::create(stageGroup(stage))) {
        const float width = background->getContentSize().width;
        // The right edge's x serves as the width to fill. Scaling has to come before the next
        // line, because heightOf measures the scaled box.
        if (width > 0.f) background->setScale(right / width);
        background->setPosition({cx, top - heightOf(background) / 2.f});
        addChild(background, kTagBackground, kTagBackground);
    }

    const float adHeight = GameViewHelper::getAdHeight();
    // Lifts the table clear of the ad differently per layout. With centre.y at 240 and an ad 50
    // high, y is 240 - 75 = 165 on a small screen and 240 - 25 + 20 = 235 otherwise.
    const float tableY = smallScreen ? centre.y - 1.5f * adHeight : centre.y - adHeight / 2.f + 20.f;
    // An empty box at the table's place, so the player and the gift boxes still get positions when
    // the table picture is missing.
    eng::Rect table(cx, tableY, 0.f, 0.f);
    if (eng::Sprite* tableSprite = addPicture(this, "main_table.png", kTagTable)) {
        tableSprite->setPosition({cx, tableY});
        table = tableSprite->getBoundingBox();
    }

    if (eng::Sprite* logo = addPicture(this, "chanse_logo.png", kTagTable)) {
        const float height = heightOf(logo);
        logo->setPosition({cx, top - height});
        // The two moves cancel out, so the endless repeat does not drift.
        logo->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::MoveBy::create(0.8f, {0.f, -height / 2.f}), eng::MoveBy::create(0.8f, {0.f, height / 2.f}))));
    }

    const float f = smallScreen ? 0.75f : 1.f;
    auto* menu = eng::Menu::create();
    if (!menu) return false;
    float leftButtonHeight = 0.f;
    float rightButtonHeight = 0.f;
    constexpr struct {
        const char* name;
        int tag;
    } kButtons[] = {{"chanse_btn_left.png", kButtonLeft},
                    {"chanse_btn_center.png", kButtonCenter},
                    {"chanse_btn_right.png", kButtonRight}};
    for (const auto& button : kButtons) {
        auto* item = MenuItemSpriteFrame::create(button.name, button.name, this, &GameBonusLayer::selectGift);
        if (!item) continue;
        item->setSelectedColor(eng::Color3B(166, 166, 166));
        item->setScale(f);
        menu->addChild(item, button.tag, button.tag);
        // Measured after setScale, so these are heights on screen. The right button sets the
        // menu's line, the left one the line of the prompt and the finger.
        if (button.tag == kButtonLeft) leftButtonHeight = heightOf(item);
        if (button.tag == kButtonRight) rightButtonHeight = heightOf(item);
    }
    menu->alignItemsHorizontallyWithPadding(25.f);
    menu->setPosition({cx, 2.f * rightButtonHeight});
    addChild(menu, kTagMenu, kTagMenu);

    if (auto* player = PlayerSprite::create()) {
        player->setScale(0.5f);
        // The player stands 303/960 of the way up the table, lowered by a quarter of its own
        // scaled height. A table 480 high and a player 80 high give 151.5 - 20 = 131.5 above the
        // table's lower edge.
        player->setPosition({cx, table.getMinY() + table.size.height * 303.f / 960.f - heightOf(player) * 0.25f});
        addChild(player, kTagPlayer, kTagPlayer);
        // The shadow shares the player's tag and is added after it, and only if there is a player.
        // selectGift looks the player up by that tag, so keep this order.
        if (eng::Sprite* shadow = addPicture(this, "main_player_shadow.png", kTagPlayer, 0.5f)) {
            const eng::Rect box = player->getBoundingBox();
            shadow->setPosition({box.getMidX(), box.getMinY()});
        }
    } else {
        eng::log("GameBonusLayer: no player");
    }

    const float buttonLine = 2.f * leftButtonHeight;
    if (eng::Sprite* prompt = addPicture(this, "chanse_text_1.png", kTagText, f))
        prompt->setPosition({cx, buttonLine + 1.5f * heightOf(prompt)});

    if (eng::Sprite* finger = addPicture(this, "chanse_finger.png", kTagFinger)) {
        finger->setPosition({cx, buttonLine});
        const float y = buttonLine - heightOf(finger) / 2.f;
        // The finger jumps rather than glides: right, left, then centre, half a second at each
        // stop.
        finger->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::Place::create({cx + 75.f, y}), eng::DelayTime::create(0.5f), eng::Place::create({cx - 75.f, y}),
            eng::DelayTime::create(0.5f), eng::Place::create({cx, y}), eng::DelayTime::create(0.5f))));
    }

    // The offset counts box widths. For a box 60 wide, 1.5 puts the side boxes 90 from the centre,
    // which leaves a gap of half a box between neighbours.
    const auto addBox = [this, cx, &table](float offset) -> GiftBoxSprite* {
        GiftBoxSprite* box = GiftBoxSprite::create();
        if (!box) return nullptr;
        box->setPosition({cx + offset * box->getBoundingBox().size.width, table.getMaxY()});
        addChild(box, kTagBox, kTagBox);
        return box;
    };
    centerBox = addBox(0.f);
    rightBox = addBox(1.5f);
    leftBox = addBox(-1.5f);
    return true;
}

void GameBonusLayer::onEnter() {
    eng::Node::onEnter();
    onSceneEnter(HostSceneSelect);
    // `picked` matters when the layer is entered again after the pick: a player who paid the last
    // 30 diamonds now has 0 and must still see the prize.
    if (!picked && PrivateUserDefault::getDiamond() < kPrice) {
        // Nothing to pay with (a second opener, or a balance changed elsewhere): offer nothing.
        eng::log("GameBonusLayer: %d diamonds, fewer than %d; closing", PrivateUserDefault::getDiamond(), kPrice);
        if (auto* menu = getChildByTag<eng::Menu*>(kTagMenu)) menu->setEnabled(false);
        // Run as an action instead of being called directly, because close can remove this layer
        // while it is still being entered.
        runAction(eng::CallFunc::create([this] { close(); }));
    }
}

void GameBonusLayer::selectGift(eng::Ref* sender) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (picked || !button) return;
    // Set before any payment, so a second callback cannot pay again.
    picked = true;
    auto* menu = getChildByTag<eng::Menu*>(kTagMenu);
    if (menu) menu->setEnabled(false);

    const int diamonds = PrivateUserDefault::getDiamond();
    // Checked again because the balance may have changed since onEnter. Nothing has been paid on
    // this path.
    if (diamonds < kPrice) {
        eng::log("GameBonusLayer: %d diamonds, fewer than %d; closing", diamonds, kPrice);
        close();
        return;
    }
    // Price and prize in one step, so no moment exists where one is stored without the other.
    powerUp = isPowerUp(RandomHelper::getRandInt(0, 100));
    {
        // The block keeps `purchase` alive across both writes and ends it before the animations
        // start.
        PrivateUserDefault::OneFlush purchase;
        PrivateUserDefault::setDiamond(diamonds - kPrice);
        if (powerUp)
            PrivateUserDefault::addPowerUp(1);
        else
            PrivateUserDefault::addPowerDown(1);
    }

    SoundManager::getInstance()->playSound("SE_Enter.mp3");
    removeChildByTag(kTagFinger);
    // The prompt has to go, as award adds the prize text under the same tag.
    removeChildByTag(kTagText);
    const int tag = button->getTag();
    if (menu) menu->runAction(eng::FadeOut::create(0.1f));
    auto* player = getChildByTag<PlayerSprite*>(kTagPlayer);

    // A tag other than left or centre counts as right. The result is null if that box could not be
    // created.
    GiftBoxSprite* chosen = tag == kButtonLeft ? leftBox : tag == kButtonCenter ? centerBox : rightBox;
    const bool rightPick = chosen == rightBox;
    // Taken before the box rises, so the ball aims at its resting place.
    selectedBoxPosition = chosen ? chosen->getPosition() : VisibleRect::center();
    if (chosen) openChosenBox(chosen, chosen == centerBox);
    for (GiftBoxSprite* other : {leftBox, centerBox, rightBox})
        if (other && other != chosen) other->runAction(eng::FadeOut::create(0.1f));

    const eng::Vec2 centre = VisibleRect::center();
    if (eng::Sprite* ball = addPicture(this, "main_ball.png", kTagBall)) {
        ball->setPosition({VisibleRect::right().x + ball->getBoundingBox().size.width, centre.y});
        const eng::Vec2 playerAt = player ? player->getPosition() : selectedBoxPosition;
        // The ball leaves by half a screen, away from the middle for a side box. With centre.x at
        // 160, a right box at 250 sends it to 410 and a left box at 70 sends it to -90.
        const eng::Vec2 away(selectedBoxPosition.x + (rightPick ? centre.x : -centre.x), selectedBoxPosition.y);
        // The ball is at the player after 0.5 s and on the box after 1 s, just when openChosenBox
        // starts the box.
        ball->runAction(eng::Sequence::create(
            eng::JumpTo::create(0.5f, playerAt, 50.f, 1), eng::JumpTo::create(0.5f, selectedBoxPosition, 50.f, 1),
            eng::JumpTo::create(0.35f, away, 25.f, 1), eng::FadeOut::create(0.1f)));
    }

    // The swing comes at 0.35 + 0.2 = 0.55 s, as the ball arrives.
    if (player)
        player->runAction(eng::Sequence::create(eng::DelayTime::create(0.35f),
                                                eng::CallFunc::create([] { SoundManager::getInstance()->playSound("SE_Bound.mp3"); }),
                                                eng::DelayTime::create(0.2f),
                                                eng::CallFunc::create([player] { player->hit(false); })));
    else
        eng::log("GameBonusLayer: no player to return the ball");

    if (!chosen) {
        // No box to open: the prize is stored, so show it at the usual moment.
        eng::log("GameBonusLayer: no box for button %d", tag);
        // The 2 s equal the 1 + 0.5 + 0.5 s that openChosenBox takes to reach award.
        runAction(eng::Sequence::create(eng::DelayTime::create(2.f), eng::CallFunc::create([this] { award(nullptr); })));
    }
}

void GameBonusLayer::openChosenBox(GiftBoxSprite* box, bool centre) {
    // The box starts at 1 s, flashes at 1.5 s and gives way to the prize at 2 s. Its rise of a
    // fifth of its height is measured now, while the sequence is built, not after startAction.
    box->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.f), eng::CallFunc::create([box] {
            SoundManager::getInstance()->playSound("SE_Bound.mp3");
            box->startAction();
        }),
        eng::MoveBy::create(0.5f, {0.f, 0.2f * box->getBoundingBox().size.height}),
        eng::CallFunc::create([this, box, centre] { flash(box, centre); }), eng::DelayTime::create(0.5f),
        eng::CallFunc::create([this, box] {
            // Made transparent, not removed: this sequence runs on the box, award still reads its
            // position, and the box fields keep pointing to it.
            box->setOpacity(0);
            award(box);
        })));
}

// The white reaches full strength after 0.5 s, the moment award swaps the box for the prize
// beneath it. Award is timed by the box's sequence, so it still comes if the white layer cannot be
// made.
void GameBonusLayer::flash(GiftBoxSprite* box, bool centre) {
    if (centre) box->setVisible(false);
    auto* white = eng::LayerColor::create(eng::Color4B(255, 255, 255, 0));
    if (!white) return;
    addChild(white, kTagFlash, kTagFlash);
    white->runAction(eng::Sequence::create(eng::FadeIn::create(0.5f), eng::DelayTime::create(0.25f),
                                           eng::FadeOut::create(0.5f)));
}

// `box` is null when there was none to open; the icon then uses the position saved at the pick.
// The text and icon follow `powerUp`, which also decided what was stored.
void GameBonusLayer::award(GiftBoxSprite* box) {
    SoundManager::getInstance()->stopBackgroundMusic();
    SoundManager::getInstance()->playSound("SE_ITEMget.mp3");

    const eng::Vec2 centre = VisibleRect::center();
    if (eng::Sprite* text = addPicture(this, powerUp ? "chanse_text_2.png" : "chanse_text_3.png", kTagText))
        text->setPosition(smallScreen ? centre : eng::Vec2(centre.x, centre.y + 2.f * heightOf(text)));
    const char* iconName = powerUp ? "main_select_frame_item_icon_2.png" : "main_select_frame_item_icon_1.png";
    if (eng::Sprite* icon = addPicture(this, iconName, kTagBox)) {
        icon->setPosition(box ? box->getPosition() : selectedBoxPosition);
        icon->runAction(eng::RepeatForever::create(eng::Sequence::create(eng::MoveBy::create(0.25f, {0.f, -10.f}),
                                                                         eng::MoveBy::create(0.25f, {0.f, 10.f}))));
    }
    // Timed on the layer rather than the icon, so a missing icon picture still closes the game.
    runAction(eng::Sequence::create(eng::DelayTime::create(3.f), eng::CallFunc::create([this] { close(); })));
}

// Either way out may destroy this layer, so callers must not touch it afterwards; selectGift
// returns at once.
void GameBonusLayer::close() {
    // The scene closes its child 304; any other chance game (one the scene did not open) would
    // have it close the wrong one, so it leaves on its own.
    auto* scene = dynamic_cast<GameScene*>(getParent());
    if (scene && scene->getChildByTag(GameScene::kTagGacha) == this) {
        scene->removeGacha();
        return;
    }
    eng::log("GameBonusLayer: not the match scene's chance game; removing itself");
    if (getParent()) removeFromParentAndCleanup(true);
}
