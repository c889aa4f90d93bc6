/*
 * Shows the outcome of a match, pays its diamonds and leads on to a rewarded video or the chance
 * game. show builds the pieces off screen, starts the count-up and slides everything in. The match
 * reward waits in pendingReward until the last count step, a close or leave stores it, whichever
 * comes first. A video takes a longer way: takeOffer listens for the report, the host passes it to
 * acceptVideoReport, and payVideo pays. Both payments end in chanceCheck. Nodes and most actions
 * hang on host.layer, so the host must be attached before anything else is called.
 */
#include "Match/Story/ResultPanel.h"

#include <string>
#include <vector>

#include "Bridge/NativeInterface.h"
#include "Input/InputLayer.h"
#include "Match/GameScene.h"
#include "Utils/AnimateCreator.h"
#include "Utils/DataHelper.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SoundManager.h"
#include "Utils/StageResources.h"
#include "Utils/VisibleRect.h"
#include "Widgets/MenuItemSpriteFrame.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Saturating.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/System.h"

namespace {

constexpr int kDiamondFont = 3;
constexpr int kPlusFont = 4;
// Shared by the initial delay and the counting steps, so storePendingReward can stop whichever of
// the two is running.
constexpr unsigned kCountUpTag = 0x53433031;
const eng::Color3B kGrey{166, 166, 166};

void effect(const char* file) { SoundManager::getInstance()->playSound(file); }

}  // namespace

// Null until addButtons has added the menu, so callers test it.
eng::Menu* ResultPanel::getMenu() const { return host.layer->getChildByTag<eng::Menu*>(kTagMenu); }

std::string ResultPanel::rewardText(int diamonds) {
    std::string text = std::to_string(diamonds);
    text.insert(text.begin(), '+');
    return text;
}

void ResultPanel::showCount(int diamonds) const {
    // Changes only the text shown; storing diamonds is left to the callers.
    if (diamondLabel) diamondLabel->setString(std::to_string(diamonds));
}

// Right of the visible area, at the height of the centre plus 0.3 of its own; it slides in later.
eng::Sprite* ResultPanel::addPicture(const char* frame) const {
    eng::Sprite* picture = eng::Sprite::createWithSpriteFrameName(frame);
    if (!picture) {
        eng::log("%s: no result picture \"%s\"", host.owner, frame);
        return nullptr;
    }
    const eng::Vec2 centre = VisibleRect::center();
    // slideIn later moves the picture left by the same right().x. On a visible area 640 wide
    // starting at 0 it waits at 320 + 640 = 960 and ends at 320, the centre.
    picture->setPosition({centre.x + VisibleRect::right().x, centre.y + 0.3f * picture->getBoundingBox().size.height});
    host.layer->addChild(picture, kTagPicture, kTagPicture);
    return picture;
}

void ResultPanel::show(bool won) {
    // The order counts: labels and buttons are placed by the frame, offerVideo only reveals a
    // button that already exists, and slideIn needs all the pieces. A piece that could not be
    // created is null and is skipped by the later steps.
    const Pictures pictures = addPictures(won);
    addLabels(won, pictures.frame);
    startCountUp(won);
    addButtons(pictures.frame);
    if (host.offersVideo) offerVideo();
    slideIn(pictures);
}

ResultPanel::Pictures ResultPanel::addPictures(bool won) const {
    // Braces guarantee evaluation from left to right, so the pictures are added in this order. All
    // three share one tag, so they are told apart by the returned pointers and not by a tag
    // lookup.
    return {addPicture(won ? "main_result_win.png" : "main_result_lose.png"),
            addPicture(won ? "main_result_5get.png" : "main_result_1get.png"),
            addPicture("main_result_frame_diamond.png")};
}

// The reward ("+5" or "+1", blinking for 1.5 s) and the stored diamonds, on the diamond frame.
void ResultPanel::addLabels(bool won, eng::Sprite* frame) {
    if (frame) {
        // The labels are children of the frame, so their positions are fractions of its size and
        // they slide in with it. On a frame 400 wide the reward text starts at 150.
        const eng::Size frameSize = frame->getContentSize();
        plusLabel = eng::Label::createWithBMFont(StageResources::getFont(kPlusFont), won ? "+5" : "+1");
        if (plusLabel) {
            plusLabel->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_LEFT);
            plusLabel->setAlignment(eng::TextHAlignment::LEFT);
            plusLabel->setPosition({0.375f * frameSize.width, 0.21f * frameSize.height});
            frame->addChild(plusLabel);
            // The blinking never ends by itself; the label is hidden instead of removed because
            // payVideo shows it again with another text.
            plusLabel->runAction(eng::RepeatForever::create(
                eng::Sequence::create(eng::FadeIn::create(0.1f), eng::FadeOut::create(0.1f))));
            eng::Label* label = plusLabel;
            host.layer->runAction(eng::Sequence::create(eng::DelayTime::create(1.5f),
                                                        eng::CallFunc::create([label] { label->setVisible(false); })));
        }
        // The match reward is not stored yet, so this is the amount the count-up starts from.
        diamondLabel = eng::Label::createWithBMFont(StageResources::getFont(kDiamondFont),
                                                    std::to_string(PrivateUserDefault::getDiamond()));
        if (diamondLabel) {
            diamondLabel->setPosition({0.275f * frameSize.width, 0.22f * frameSize.height});
            frame->addChild(diamondLabel);
        }
    }
    if (!plusLabel || !diamondLabel) eng::log("%s: result panel without its labels", host.owner);
}

// The match reward counts up 0.5 s from now.
void ResultPanel::startCountUp(bool won) {
    // The amounts 5 and 1 also appear in the label text, the reward picture and the steps of
    // countUp; all must change together.
    pendingReward = won ? 5 : 1;
    auto* countUpStart =
        eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this, won] { countUp(won); }));
    // The tag lets a close during this half second cancel the count-up before its first step.
    countUpStart->setTag(kCountUpTag);
    host.layer->runAction(countUpStart);
}

// The close button under the frame's right half; the video button (hidden until offered) and its
// animated picture under the frame.
void ResultPanel::addButtons(const eng::Sprite* frame) {
    eng::Node* layer = host.layer;
    // Without a frame an empty box at the centre stands in: its width and height are 0, so the
    // buttons are placed around the centre's height.
    const eng::Rect frameBox = frame ? frame->getBoundingBox() : eng::Rect(VisibleRect::center(), eng::Size());
    // This is the off-screen starting position, so the buttons need the same slide as the
    // pictures.
    const float frameX = frame ? frame->getPositionX() : VisibleRect::center().x + VisibleRect::right().x;
    if (eng::Menu* menu = eng::Menu::create()) {
        menu->setPosition({0.f, 0.f});
        layer->addChild(menu, kTagMenu, kTagMenu);
        closeButton = MenuItemSpriteFrame::create("main_result_btn_close.png", "main_result_btn_close.png",
                                                  [this](eng::Ref* sender) {
                                                      if (host.onClose) host.onClose(sender);
                                                  });
        if (closeButton) {
            closeButton->setSelectedColor(kGrey);
            closeButton->setPosition({frameX + 0.25f * frameBox.size.width,
                                      frameBox.getMinY() + closeButton->getBoundingBox().size.height / 2.f});
            menu->addChild(closeButton);
        }
        // When the host offers no video the button stays null, and the later steps test for that.
        if (host.offersVideo)
            videoButton = MenuItemSpriteFrame::create("main_result_btn_movie_1.png", "main_result_btn_movie_1.png",
                                                      [this](eng::Ref* sender) {
                                                          if (host.onVideo) host.onVideo(sender);
                                                      });
        if (videoButton) {
            videoButton->setPosition({frameX, frameBox.getMinY() - videoButton->getBoundingBox().size.height / 2.f});
            // The opacity remains 0 even after the offer. What the player sees is movieSprite,
            // which is placed at the same spot and plays the animation.
            videoButton->setOpacity(0);
            videoButton->setVisible(false);
            menu->addChild(videoButton);
        }
    }
    if (!closeButton) eng::log("%s: result panel without a close button", host.owner);
    if (host.offersVideo) movieSprite = eng::Sprite::createWithSpriteFrameName("main_result_btn_movie_1.png");
    if (movieSprite) {
        if (videoButton) movieSprite->setPosition(videoButton->getPosition());
        movieSprite->setVisible(false);
        layer->addChild(movieSprite, kTagMenu, kTagMenu);
        if (eng::Animate* animate = AnimateCreator::createAnimate("main_result_btn_movie_%d.png", 1, 2, 0.2f))
            movieSprite->runAction(eng::RepeatForever::create(animate));
    }
}

// Once enough play has gathered, the video button and its picture show.
void ResultPanel::offerVideo() {
    // When the offer is not due, the button and picture stay hidden although they slide in with
    // the rest.
    if (!DataHelper::getInstance()->takeTimeWhenDue(kVideoOfferAfter)) return;
    if (videoButton) videoButton->setVisible(true);
    if (movieSprite) movieSprite->setVisible(true);
}

// One "SE_Move_1.mp3" a tenth of a second, and the pieces slide in from the right one after another.
void ResultPanel::slideIn(const Pictures& pictures) const {
    eng::Node* layer = host.layer;
    // The five sounds at 0, 0.1, 0.2, 0.3 and 0.4 s match the start times of the slides below.
    for (int i = 0; i < 5; ++i)
        layer->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f * static_cast<float>(i)),
                                               eng::CallFunc::create([] { effect("SE_Move_1.mp3"); })));
    // Must stay the exact opposite of the offset used in addPicture and for frameX, or the pieces
    // stop beside their places.
    const eng::Vec2 slide{-VisibleRect::right().x, 0.f};
    auto slideAfter = [&slide](eng::Node* node, float after) {
        if (!node) return;
        if (after > 0.f)
            node->runAction(eng::Sequence::create(eng::DelayTime::create(after), eng::MoveBy::create(0.1f, slide)));
        else
            node->runAction(eng::MoveBy::create(0.1f, slide));
    };
    slideAfter(pictures.result, 0.f);
    slideAfter(pictures.reward, 0.1f);
    slideAfter(pictures.frame, 0.2f);
    slideAfter(closeButton, 0.3f);
    slideAfter(videoButton, 0.4f);
    // Starts together with the button it covers, so the two stay aligned during the slide.
    slideAfter(movieSprite, 0.4f);
}

void ResultPanel::countUp(bool won) {
    // One step for each diamond, 0.1 s apart, so a win counts for half a second.
    const int steps = won ? 5 : 1;
    std::vector<eng::FiniteTimeAction*> actions;
    for (int k = 1; k <= steps; ++k) {
        actions.push_back(eng::DelayTime::create(0.1f));
        actions.push_back(eng::CallFunc::create([this, k, steps] {
            effect("SE_countup.mp3");
            // Until the last step nothing is stored, so each step adds k to an unchanged amount:
            // with 20 stored, a win shows 21, 22, 23 and 24. The fifth step shows 25 and stores
            // it. The saturating sum keeps a huge balance from overflowing.
            if (k < steps) {
                showCount(eng::saturatingAdd(PrivateUserDefault::getDiamond(), k));
                return;
            }
            // A close before this step has stored the reward already.
            if (pendingReward == 0) return;
            showCount(eng::saturatingAdd(PrivateUserDefault::getDiamond(), pendingReward));
            storePendingReward();
            // Runs after the reward is stored, so the reward counts towards the price of the
            // chance game.
            chanceCheck();
        }));
    }
    auto* sequence = eng::Sequence::create(actions);
    // Carries the same tag as the delay before it, which keeps the counting steps cancellable too.
    sequence->setTag(kCountUpTag);
    host.layer->runAction(sequence);
}

void ResultPanel::storePendingReward() {
    // Zero means already stored or never set, so the close button, leave and the last count step
    // may all call this and the reward is added once.
    if (pendingReward == 0) return;
    const int reward = pendingReward;
    pendingReward = 0;
    // Steps left running would add k to a balance that already holds the reward: with 20 stored
    // and a close after step 2, the balance becomes 25 and step 3 would show 28.
    host.layer->stopActionByTag(kCountUpTag);
    PrivateUserDefault::addDiamond(reward);
}

void ResultPanel::chanceCheck() {
    if (PrivateUserDefault::getDiamond() < kChancePrice) return;
    eng::Node* layer = host.layer;
    // One hand-over at a time: a second chance game would charge its price again.
    if (layer->getChildByTag(kTagChanceBanner)) return;
    auto* scene = dynamic_cast<GameScene*>(layer->getParent());
    // The banner marks the announcement, and this child of the scene marks the chance game once it
    // is open.
    if (scene && scene->getChildByTag(GameScene::kTagGacha)) return;
    // Touches and the menu are switched off so the panel cannot be closed while the hand-over is
    // pending. giveBack undoes both.
    if (InputLayer* input = host.input ? host.input() : nullptr) input->setTouchEnabled(false);
    if (eng::Menu* menu = getMenu()) menu->setEnabled(false);
    // Without a match scene nothing opens the chance game: the panel takes its controls back.
    auto handOver = [this] {
        // The parent is looked up again when the step fires, because the hand-over comes 1.5 s
        // after this check.
        if (auto* s = dynamic_cast<GameScene*>(host.layer->getParent()))
            s->showGacha();
        else
            giveBack();
    };
    eng::Sprite* banner = eng::Sprite::createWithSpriteFrameName("main_result_item_chanse.png");
    if (!banner) {
        // Only the announcement is missing: the hand-over keeps its sound and its moment.
        eng::log("%s: no chance banner, the chance game opens without it", host.owner);
        // 0.25 + 1.25 s gives the same 1.5 s as the path with the banner, which waits 0.25 + 0.5 +
        // 0.75 s.
        layer->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.25f), eng::CallFunc::create([] { effect("SE_sc_chance.mp3"); }),
            eng::DelayTime::create(1.25f), eng::CallFunc::create([handOver] {
                SoundManager::getInstance()->setBackgroundMusicVolume(1.f);
                handOver();
            })));
        return;
    }
    const eng::Vec2 centre = VisibleRect::center();
    // Starts transparent, so that nothing shows before the fade-in begins after a quarter of a
    // second.
    banner->setOpacity(0);
    banner->setPosition({centre.x, centre.y + 0.15f * banner->getBoundingBox().size.height});
    layer->addChild(banner, kTagChanceBanner, kTagChanceBanner);
    // The sequence runs on the banner itself, so its last step removes the banner and with it the
    // mark that chanceCheck tests.
    banner->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.25f), eng::CallFunc::create([] { effect("SE_sc_chance.mp3"); }),
        eng::FadeIn::create(0.5f), eng::DelayTime::create(0.75f), eng::CallFunc::create([handOver] {
            // The layer has faded the music out since the match was decided, so the volume is
            // raised again before the hand-over.
            SoundManager::getInstance()->setBackgroundMusicVolume(1.f);
            handOver();
        }),
        eng::FadeOut::create(0.25f), eng::RemoveSelf::create(true)));
}

void ResultPanel::giveBack() {
    if (InputLayer* input = host.input ? host.input() : nullptr) input->setTouchEnabled(true);
    if (eng::Menu* menu = getMenu()) menu->setEnabled(true);
    // The balance is read afresh because the chance game charges its price from it.
    showCount(PrivateUserDefault::getDiamond());
}

bool ResultPanel::showVideoAd() {
    // The connection, the ad type and the readiness are checked before the music is paused, so an
    // early refusal leaves the sound untouched.
    if (!getIsConnected()) return false;
    if (getVardeluneVideoAdType() == "S" && isEnableShowVideoAdStir()) {
        SoundManager::getInstance()->pauseBackgroundMusic();
        return showVideoAdStir();
    }
    return false;
}

void ResultPanel::takeOffer() {
    effect("SE_Enter.mp3");
    if (!showVideoAd()) {
        // showVideoAd may have paused the music and still have failed to start a video, so it is
        // resumed here.
        SoundManager::getInstance()->resumeBackgroundMusic();
        // The connection is asked again only to choose the message: try again later when online,
        // check the connection when offline.
        if (getIsConnected())
            eng::sys::messageBox("時間を置いて再度お試しください。", "動画を表示できませんでした。");
        else
            eng::sys::messageBox("接続を確認してお試しください。", "インターネットに接続できませんでした。");
    }
    // At most one listener exists at a time; a second one would deliver the same report twice.
    if (!videoListener)
        videoListener = eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            kEventVideoCompleted, [this](eng::EventCustom* event) {
                if (host.onVideoReport) host.onVideoReport(event);
            });
    // The offer is used up whatever the result. The pointers are cleared because other methods
    // take a non-null one as a live node.
    if (videoButton) {
        videoButton->removeFromParentAndCleanup(true);
        videoButton = nullptr;
    }
    if (movieSprite) {
        movieSprite->removeFromParentAndCleanup(true);
        movieSprite = nullptr;
    }
}

bool ResultPanel::acceptVideoReport(eng::EventCustom* event) {
    // The event's user data must point to an eng::Value, since the cast cannot check it. A null
    // event, null data, another type or false all count as not finished.
    const auto* flag = event ? static_cast<const eng::Value*>(event->getUserData()) : nullptr;
    const bool finished = flag && flag->getType() == eng::Value::Type::BOOLEAN && flag->asBool();
    // The listener stays registered on this path, so a later report of a finished video can still
    // be accepted.
    if (!finished) {
        eng::log("%s: the video did not finish, no reward", host.owner);
        return false;
    }
    // One reward per offer: later reports of the same video pay nothing.
    removeListener();
    return true;
}

void ResultPanel::payVideo() {
    if (plusLabel) {
        // Reuses the label of the match reward, which its own timer hid by then or will hide.
        plusLabel->setString(rewardText(kVideoReward));
        plusLabel->setVisible(true);
        eng::Label* label = plusLabel;
        host.layer->runAction(eng::Sequence::create(eng::DelayTime::create(1.f),
                                                    eng::CallFunc::create([label] { label->setVisible(false); })));
    }
    // Unlike the match reward this is stored at once and only the display counts up, so leaving
    // during the animation costs the player nothing.
    PrivateUserDefault::addDiamond(kVideoReward);
    showCount(PrivateUserDefault::getDiamond() - kVideoReward);
    std::vector<eng::FiniteTimeAction*> actions;
    // k is the amount still to be shown. With a reward of 3 and 20 stored before, the balance is
    // 23 and the steps k = 2, 1, 0 show 21, 22 and 23.
    for (int k = kVideoReward - 1; k >= 0; --k) {
        // The first step gets no delay, so the counting begins at once.
        if (k < kVideoReward - 1) actions.push_back(eng::DelayTime::create(0.05f));
        actions.push_back(eng::CallFunc::create([this, k] {
            effect("SE_countup.mp3");
            showCount(PrivateUserDefault::getDiamond() - k);
            // Waits for the last step, so the full amount is on display before the chance game is
            // announced.
            if (k == 0) chanceCheck();
        }));
    }
    // Carries no count-up tag, so storing the match reward does not stop it.
    host.layer->runAction(eng::Sequence::create(actions));
}

void ResultPanel::removeListener() {
    if (!videoListener) return;
    eng::Director::getInstance()->getEventDispatcher()->removeEventListener(videoListener);
    // Clearing the pointer makes a repeated call do nothing and lets takeOffer register anew.
    videoListener = nullptr;
}

void ResultPanel::leave() {
    storePendingReward();
    // The dispatcher belongs to the director and outlives the panel, while the listener's callback
    // holds a pointer to the panel, so it must not stay registered.
    removeListener();
}
