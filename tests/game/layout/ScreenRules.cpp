/*
 * Turns the running scene into a list of visible pieces and names in words the layout rules they
 * break. look() walks the node tree, sorts buttons, labels and sprites into kinds, mostly by
 * sprite frame name, and drops what a view-filling piece hides; brokenRules() then checks that
 * list against the view. Both judge what lies over what by the nodes' draw order, and coverage is
 * read from the pixels of the sprite sheets. The list holds plain node pointers that brokenRules()
 * still follows, so the scene must not change between the two calls. clearShare() stands apart and
 * works on the pixels of a drawn frame.
 */
#include "game/layout/ScreenRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "Screens/SelectLayer.h"
#include "engine/director/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/Texture2D.h"
#include "harness/RenderHarness.h"

namespace layout_test {
namespace {

bool has(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }
// A reverse search from position 0 can match only at index 0, so this tests the prefix without
// scanning the rest of the name.
bool starts(const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; }

// Pictures that carry words.
bool isTextFrame(const std::string& f) {
    // These parts count anywhere in the name, unlike the prefixes of the panel list, so a short
    // one such as get.png takes in every name that ends with it.
    for (const char* p : {"title_title", "title_new", "_item_use", "map_name_", "_text_", "loading_rogo", "chanse_logo",
                          "main_best", "tap_to_start_2", "get.png", "main_result_item_chanse", "logo_",
                          "ending_newrecord"})
        if (has(f, p)) return true;
    return false;
}

// Pictures that words are meant to sit on (the story result pictures are the panel itself, with
// their own words in its top band).
bool isPanelFrame(const std::string& f) {
    // Prefixes, so one entry covers a whole series. The extension in main_select_frame_item.png is
    // deliberate in effect: main_select_frame_item_icon_2.png does not match and is not treated as
    // a panel.
    for (const char* p : {"main_tutorial_back_", "main_result_frame_diamond", "main_result_win", "main_result_lose",
                          "ending_frame", "main_select_frame_item.png", "main_select_popup_frame", "cut_in_back_2",
                          "help_help"})
        if (starts(f, p)) return true;
    return false;
}

// Backdrops that cover the view edge to edge, and what flies over the table: they may bleed past
// the edges and cover nothing that matters.
bool isBackdropFrame(const std::string& f) {
    for (const char* p : {"main_back_", "title_back_", "opening_background", "ending_back", "help_back", "select_back_",
                          "cut_in_back_1_", "tap_to_start_1", "main_table", "main_ball", "main_aura_", "main_effect_player",
                          "main_ef_up_", "main_ef_down_", "chanse_box_flash_", "opening_enemy_10_flash"})
        if (starts(f, p)) return true;
    // Shadows count wherever the word stands in the name, so those of players and enemies land
    // here as well.
    return has(f, "_shadow");
}

// The rally's figures move about the table: they may reach an edge, but they do cover words.
bool isFigureFrame(const std::string& f) {
    // The enemy's hp frames share the enemy prefix but are excluded, so they stay subject to the
    // edge rule. An enemy shadow would pass this test; it becomes a backdrop because collect()
    // asks isBackdropFrame() first.
    return (starts(f, "main_player_") && !has(f, "_shadow")) || (starts(f, "main_enemy_") && !starts(f, "main_enemy_hp_"));
}

// Gives an empty string for a null node, a node that is no sprite and a sprite without a frame.
// collect() takes the empty name as a sign that there is no picture to record.
std::string frameOf(const eng::Node* node) {
    const auto* sprite = dynamic_cast<const eng::Sprite*>(node);
    return sprite && sprite->getSpriteFrame() ? sprite->getSpriteFrame()->getName() : std::string();
}

// Finds the nearest enclosing layer, or the root if there is none. Buttons are compared only
// within one such layer, so a popup's buttons may lie over those of the screen beneath.
const eng::Node* layerOf(const eng::Node* node) {
    for (const eng::Node* p = node->getParent(); p; p = p->getParent()) {
        // Menus are passed over: if each counted as a layer of its own, overlapping buttons from
        // two menus of the same screen would go unnoticed.
        if (dynamic_cast<const eng::Layer*>(p) && !dynamic_cast<const eng::Menu*>(p)) return p;
        if (!p->getParent()) return p;
    }
    return nullptr;
}

// Holds only for buttons directly in the stage menu of the map. Buttons in the map's other menus
// get no allowance for being off screen.
bool scrollsWithTheMap(const eng::Node* item) {
    const auto* menu = dynamic_cast<const eng::Menu*>(item->getParent());
    const auto* map = menu ? dynamic_cast<const SelectLayer*>(menu->getParent()) : nullptr;
    return map && map->getStageMenu() == menu;
}

bool insideAButton(const eng::Node* node) {
    // Starts at the parent, so a button does not count as being inside itself.
    for (const eng::Node* p = node->getParent(); p; p = p->getParent())
        if (dynamic_cast<const eng::MenuItem*>(p)) return true;
    return false;
}

void collect(const eng::Node* node, std::vector<Seen>& out) {
    // A hidden or fully transparent node ends the walk here, and its children are left out with
    // it.
    if (!node->isVisible() || node->getDisplayedOpacity() == 0) return;
    const eng::Rect box = node->getWorldBoundingBox();
    if (const auto* item = dynamic_cast<const eng::MenuItem*>(node)) {
        // An unusable button is not recorded, and the sprites inside it are skipped further down,
        // so its pictures leave no entry.
        if (usable(item) && box.size.width > 0.f && box.size.height > 0.f) {
            const auto* sprite = dynamic_cast<const eng::MenuItemSprite*>(item);
            Seen s{node, box, sprite ? frameOf(sprite->getNormalImage()) : std::string("MenuItem"), node->getDrawOrder()};
            s.kind = Seen::Kind::BUTTON;
            s.layer = layerOf(node);
            s.scrolls = scrollsWithTheMap(node);
            out.push_back(s);
        }
    } else if (const auto* label = dynamic_cast<const eng::Label*>(node)) {
        // Labels are taken even inside a button. The check for related nodes later keeps such a
        // label from being reported against its own button.
        if (!label->getString().empty() && box.size.width > 0.f)
            out.push_back({node, box, "\"" + label->getString() + "\"", node->getDrawOrder(), Seen::Kind::TEXT});
    } else if (const std::string frame = frameOf(node); !frame.empty() && !insideAButton(node)) {
        // The first matching kind wins, so the order of the tests matters. A frame that no list
        // names keeps the kind that Seen starts with.
        Seen s{node, box, frame, node->getDrawOrder()};
        if (isBackdropFrame(frame))
            s.kind = Seen::Kind::BACKDROP;
        else if (isTextFrame(frame))
            s.kind = Seen::Kind::TEXT;
        else if (isPanelFrame(frame))
            s.kind = Seen::Kind::PANEL;
        else if (isFigureFrame(frame))
            s.kind = Seen::Kind::FIGURE;
        out.push_back(s);
    }
    for (const eng::Node* child : node->getChildren()) collect(child, out);
}

// The pictures of the sheets, read once per run, for the coverage of each frame's pixels.
const eng::test::Picture& sheet(const std::string& path) {
    // Whatever the first read gives is kept, an empty picture included, so a path is not read
    // twice. References into a map stay valid when more sheets are added.
    static std::map<std::string, eng::test::Picture> sheets;
    auto it = sheets.find(path);
    if (it == sheets.end()) it = sheets.emplace(path, eng::test::readPicture(path)).first;
    return it->second;
}

// Whether the node shows an opaque pixel at a world point: a label anywhere in its box, a sprite
// where its frame's pixel there is more than half opaque.
bool opaqueAt(const Seen& s, const eng::Vec2& world) {
    const auto* sprite = dynamic_cast<const eng::Sprite*>(s.node);
    if (!sprite || !sprite->getSpriteFrame() || !sprite->getSpriteFrame()->getTexture())
        return s.box.containsPoint(world);
    // Going through the node's own transform makes the test hold for moved, scaled and rotated
    // sprites, where the world box alone would be too large.
    const eng::Vec2 local = s.node->getWorldToNodeTransform().apply(world);
    const eng::Size size = s.node->getContentSize();
    // Also keeps a node of zero width or height away from the divisions below, since every point
    // then fails one of these bounds.
    if (local.x < 0.f || local.y < 0.f || local.x >= size.width || local.y >= size.height) return false;
    const eng::Rect r = sprite->getSpriteFrame()->getRectInPixels();
    float u = local.x / size.width, v = local.y / size.height;
    if (sprite->isFlippedX()) u = 1.f - u;
    if (sprite->isFlippedY()) v = 1.f - v;
    const eng::test::Picture& p = sheet(sprite->getSpriteFrame()->getTexture()->getName());
    // Without pixels to look at the sprite counts as solid, so an overlap with it is still
    // noticed.
    if (p.empty()) return true;
    const int x = static_cast<int>(r.origin.x + u * r.size.width);
    // Node coordinates grow upwards and picture rows downwards, hence 1 - v. With a frame of 40 x
    // 20 pixels at 100,50 and a node of 20 x 10, the local point 5,2.5 gives u = v = 0.25 and so
    // pixel 110,65.
    const int y = static_cast<int>(r.origin.y + (1.f - v) * r.size.height);
    // A fraction of exactly 1 lands one pixel past the frame, which can be outside the sheet when
    // the frame touches its border.
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return false;
    return p.at(x, y).a > 127;
}

// Points (on a half-point grid) where both show an opaque pixel that nothing drawn between them
// hides: words over a picture, or a picture over words.
int coveredPoints(const Seen& a, const Seen& b, const std::vector<Seen>& seen) {
    // The part shared by both boxes. If they do not meet, an upper bound lies below its lower one,
    // the loops do not run and the result is 0.
    const float x0 = std::max(a.box.getMinX(), b.box.getMinX()), x1 = std::min(a.box.getMaxX(), b.box.getMaxX());
    const float y0 = std::max(a.box.getMinY(), b.box.getMinY()), y1 = std::min(a.box.getMaxY(), b.box.getMaxY());
    const std::uint64_t lo = std::min(a.order, b.order), hi = std::max(a.order, b.order);
    // Gathered once ahead of the loops, so that each sample point is tested only against pieces
    // drawn between the two that reach the shared part.
    std::vector<const Seen*> between;
    for (const Seen& c : seen)
        if (c.order > lo && c.order < hi && c.node != a.node && c.node != b.node &&
            c.box.intersectsRect(eng::Rect(x0, y0, x1 - x0, y1 - y0)))
            between.push_back(&c);
    int n = 0;
    // Samples the middle of each half-point cell, which makes four samples per square point: a
    // shared part of 10 x 2 has 20 x 4 = 80 of them.
    for (float y = y0 + 0.25f; y < y1; y += 0.5f)
        for (float x = x0 + 0.25f; x < x1; x += 0.5f) {
            if (!opaqueAt(a, {x, y}) || !opaqueAt(b, {x, y})) continue;
            // Words in between do not count as hiding, because a label is treated as solid over
            // its whole box although the picture shows between its letters.
            const bool hidden = std::any_of(between.begin(), between.end(), [&](const Seen* c) {
                return c->kind != Seen::Kind::TEXT && opaqueAt(*c, {x, y});
            });
            if (!hidden) ++n;
        }
    return n;
}

// True for a node and itself, or when one is an ancestor of the other. Siblings are not related,
// so a label placed beside a picture is still checked against it.
bool related(const eng::Node* a, const eng::Node* b) {
    for (const eng::Node* p = a; p; p = p->getParent())
        if (p == b) return true;
    for (const eng::Node* p = b; p; p = p->getParent())
        if (p == a) return true;
    return false;
}

float overlapArea(const eng::Rect& a, const eng::Rect& b) {
    const float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    // Both sides must be positive: for boxes apart in both directions, -3 times -2 would otherwise
    // pass for an area of 6. Boxes that only touch give 0.
    return w > 0.f && h > 0.f ? w * h : 0.f;
}

std::string describe(const eng::Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "[%.1f, %.1f, %.1f x %.1f]", static_cast<double>(r.origin.x),
                  static_cast<double>(r.origin.y), static_cast<double>(r.size.width), static_cast<double>(r.size.height));
    return text;
}

// The draw order of the last opaque colour layer that covers the whole view: what is drawn before
// it cannot be seen.
std::uint64_t lastCurtain(const eng::Node* node, const eng::Rect& view) {
    if (!node->isVisible()) return 0;
    // Zero stands for no curtain. look() drops orders below the curtain, so a zero drops nothing.
    std::uint64_t last = 0;
    // Only full opacity counts; a layer that merely dims the screen leaves what is beneath it
    // visible and subject to the rules.
    if (dynamic_cast<const eng::LayerColor*>(node) && node->getDisplayedOpacity() == 255) {
        const eng::Rect box = node->getWorldBoundingBox();
        if (box.getMinX() <= view.getMinX() && box.getMinY() <= view.getMinY() && box.getMaxX() >= view.getMaxX() &&
            box.getMaxY() >= view.getMaxY())
            last = node->getDrawOrder();
    }
    for (const eng::Node* child : node->getChildren()) last = std::max(last, lastCurtain(child, view));
    return last;
}

}  // namespace

bool usable(const eng::MenuItem* item) {
    // A button inside another button is only part of its look, not something to press, so it is
    // not usable by itself.
    if (!item->isEnabled() || !item->isVisibleInTree() || insideAButton(item)) return false;
    // A disabled menu anywhere above switches the button off, however the button itself is set.
    for (const eng::Node* p = item->getParent(); p; p = p->getParent())
        if (const auto* menu = dynamic_cast<const eng::Menu*>(p); menu && !menu->isEnabled()) return false;
    return true;
}

std::vector<Seen> look() {
    std::vector<Seen> seen;
    eng::Director* director = eng::Director::getInstance();
    const eng::Scene* scene = director->getRunningScene();
    if (!scene) return seen;
    collect(scene, seen);
    const eng::Rect view(director->getVisibleOrigin(), director->getVisibleSize());
    std::uint64_t curtain = lastCurtain(scene, view);
    // A backdrop opaque over the whole view (the next screen's, over the one it covers) is one too.
    for (const Seen& s : seen) {
        // Anything at or before the current curtain is hidden already, so the costly pixel test is
        // spared and the curtain can only move forward.
        if (s.kind != Seen::Kind::BACKDROP || s.order <= curtain) continue;
        bool opaque = true;
        // Samples every 8 points, starting 2 points inside the edge, and stops at the first one
        // that is not opaque. A view of 320 x 480 takes 40 x 60 samples.
        for (float y = view.getMinY() + 2.f; opaque && y < view.getMaxY(); y += 8.f)
            for (float x = view.getMinX() + 2.f; opaque && x < view.getMaxX(); x += 8.f) opaque = opaqueAt(s, {x, y});
        if (opaque) curtain = s.order;
    }
    // Strictly less, so the curtain's own picture stays in the list.
    std::erase_if(seen, [curtain](const Seen& s) { return s.order < curtain; });
    return seen;
}

std::vector<std::string> brokenRules(const std::vector<Seen>& seen, const eng::Rect& view) {
    // Half a point of tolerance on each side for rounding: in a view starting at 0, a box at -0.4
    // is still on screen and one at -0.6 is not.
    constexpr float kSlack = 0.5f;
    const eng::Rect inner(view.origin.x - kSlack, view.origin.y - kSlack, view.size.width + 2 * kSlack,
                          view.size.height + 2 * kSlack);
    const auto within = [&](const eng::Rect& r) {
        return r.getMinX() >= inner.getMinX() && r.getMaxX() <= inner.getMaxX() && r.getMinY() >= inner.getMinY() &&
               r.getMaxY() <= inner.getMaxY();
    };
    // No shared area at all, so a piece that just touches the edge from outside counts as parked
    // off screen.
    const auto outside = [&](const eng::Rect& r) { return overlapArea(r, view) == 0.f; };

    std::vector<std::string> broken;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Seen& a = seen[i];
        using K = Seen::Kind;
        if (a.kind == K::BUTTON) {
            // Buttons on the scrolling map may be wholly out of view but not cut by the edge. Any
            // other button must be fully on screen.
            if (!within(a.box) && !(a.scrolls && outside(a.box)))
                broken.push_back("button " + a.name + " " + describe(a.box) + " is not wholly on screen");
            // Starting after i reports a pair once and never compares a button with itself.
            for (std::size_t j = i + 1; j < seen.size(); ++j) {
                const Seen& b = seen[j];
                if (b.kind == K::BUTTON && b.layer == a.layer && overlapArea(a.box, b.box) > 0.5f)
                    broken.push_back("buttons " + a.name + " " + describe(a.box) + " and " + b.name + " " +
                                     describe(b.box) + " overlap");
            }
        } else if ((a.kind == K::TEXT || a.kind == K::PICTURE || a.kind == K::PANEL) && !within(a.box) &&
                   !outside(a.box)) {
            // Backdrops and figures do not come here, since they may cross the edge. A piece
            // wholly off screen is accepted too, as it is parked there.
            broken.push_back("picture " + a.name + " " + describe(a.box) + " is cut by the screen's edge");
        }
        // From here on a is a piece of words on screen, checked against everything else in the
        // list.
        if (a.kind != K::TEXT || !within(a.box)) continue;
        for (const Seen& b : seen) {
            // Both are elements of the same vector, so their addresses follow its order. This
            // skips a itself and takes each pair of words once.
            if (&b <= &a && b.kind == K::TEXT) continue;
            // Words may sit on a panel, a button or a figure drawn before them; whatever is drawn
            // after them must leave them clear, and so must a picture or other words beneath.
            const bool beneath = b.order < a.order;
            if (beneath && b.kind != K::PICTURE && b.kind != K::TEXT) continue;
            if (related(a.node, b.node)) continue;
            // A cheap test on the boxes first, as the next check walks the shared part point by
            // point.
            if (overlapArea(a.box, b.box) == 0.f) continue;
            // Four samples make a square point, so contact of up to one square point is let pass.
            // With n = 5 the report says 1, because the division drops the rest.
            if (const int n = coveredPoints(a, b, seen); n > 4)
                broken.push_back("words " + a.name + " " + describe(a.box) + " and " + b.name + " " + describe(b.box) +
                                 " cover each other at " + std::to_string(n / 4) + " square points");
        }
    }
    // unique() removes only neighbours that are equal, so the sort has to come first. It also
    // gives the report an order that does not depend on the node tree.
    std::sort(broken.begin(), broken.end());
    broken.erase(std::unique(broken.begin(), broken.end()), broken.end());
    return broken;
}

double clearShare(const std::vector<std::uint8_t>& rgba, eng::Color4B clear) {
    std::size_t n = 0;
    // Four bytes make a pixel; an incomplete one at the end is dropped, which keeps the reads
    // inside the buffer.
    const std::size_t pixels = rgba.size() / 4;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = &rgba[i * 4];
        // The bytes are widened to int before subtracting, so a difference may go negative without
        // wrapping. Each channel may be off by 2: for 255,0,255 the pixel 253,2,254 counts and
        // 252,0,255 does not. Alpha is not compared.
        if (std::abs(p[0] - clear.r) <= 2 && std::abs(p[1] - clear.g) <= 2 && std::abs(p[2] - clear.b) <= 2) ++n;
    }
    // An empty picture gives 0.0 instead of a division by zero.
    return pixels ? static_cast<double>(n) / static_cast<double>(pixels) : 0.0;
}

}  // namespace layout_test
