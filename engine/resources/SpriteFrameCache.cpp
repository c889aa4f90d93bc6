/*
 * Loads sheets of sprite frames into a map from name to frame, and takes them out again by name,
 * sheet, texture or disuse. A load resolves the list's path, reads the property list and settles
 * on a texture; addFramesFromDictionary then decodes and checks each frame before insertFrame
 * stores it. _frames and _owner change together, so a stored name has an owner entry, while
 * _sheets and _sheetAliases decide whether a list counts as loaded. Removing a sheet consults
 * _owner to spare names that another sheet or a caller has since taken over.
 */
#include "engine/resources/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/PropertyList.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/Texture2D.h"
#include "engine/resources/TextureCache.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

SpriteFrameCache* g_instance = nullptr;

// Every number in a string such as "{{1,2},{3,4}}", in order.
std::vector<float> numbersIn(const std::string& s) {
    std::vector<float> out;
    const char* p = s.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            // A lone '-' or '.' converts to nothing and leaves end at p, so it is stepped over
            // like any other character. Text such as "-inf" or "1e999" does come out as an
            // infinity, which is one reason frameProblem tests for finite values.
            float v = std::strtof(p, &end);
            if (end != p) {
                out.push_back(v);
                p = end;
                continue;
            }
        }
        ++p;
    }
    return out;
}

bool parseRect(const Value& v, Rect& out) {
    auto n = numbersIn(v.asString());
    // Braces and nesting are ignored and only the count matters: "{{2,4},{30,20}}" gives x 2, y 4,
    // width 30, height 20. On any other count `out` is left untouched.
    if (n.size() != 4) return false;
    out = Rect(n[0], n[1], n[2], n[3]);
    return true;
}

bool parsePair(const Value& v, float& a, float& b) {
    auto n = numbersIn(v.asString());
    // On failure a and b keep their values. The sheet size in the metadata depends on this: a
    // malformed "size" leaves it as it was, so it counts as not given.
    if (n.size() != 2) return false;
    a = n[0];
    b = n[1];
    return true;
}

// The result points into the map, so it is usable only while the map lives and the entry stays in
// it; nullptr means the key is absent.
const Value* find(const ValueMap& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? nullptr : &it->second;
}

// The largest picture a sheet may have (the image decoder's limit too).
constexpr float kLargestSheetSide = 16384.f;

bool usableSide(float v) { return std::isfinite(v) && v > 0.f && v <= kLargestSheetSide; }

// Why a frame cannot be cut from its sheet (empty when it can). Every number came from a file, so
// each is checked before it becomes a size or a position: NaN, infinities, zero or negative sizes,
// offsets that move the picture off its own untrimmed size, rectangles past the sheet's picture.
// `sheet` is the picture's size in pixels, or zero when nothing says how large it is.
std::string frameProblem(const Rect& rect, const Vec2& offset, const Size& source, bool rotated, const Size& sheet) {
    const float x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    // NaN compares false with everything, so `x < 0` alone would let it through; the finite test
    // has to be there as well.
    if (!std::isfinite(x) || !std::isfinite(y) || x < 0.f || y < 0.f) return "its position is not in the sheet";
    if (!usableSide(w) || !usableSide(h)) return "its size is not a picture's size";
    if (!usableSide(source.width) || !usableSide(source.height)) return "its untrimmed size is not a picture's size";
    // The limit is inclusive on both sides: with an untrimmed width of 64, offsets of 64 and -64
    // pass and 65 is refused.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || std::fabs(offset.x) > source.width ||
        std::fabs(offset.y) > source.height)
        return "its offset leaves its untrimmed size";
    // A rotated frame lies on its side in the sheet, so its width runs downwards. A 30x20 frame at
    // x 100 in a sheet 128 wide ends at 120 when rotated and fits; unrotated it would end at 130
    // and be refused.
    const float across = rotated ? h : w;
    const float down = rotated ? w : h;
    if (sheet.width > 0.f && sheet.height > 0.f && (x + across > sheet.width || y + down > sheet.height))
        return "it reaches past the sheet's picture";
    return {};
}

// A texture owned by its frames alone, for sheets whose image is missing.
Texture2D* standInTexture(const std::string& name, const Size& size) {
    // Autoreleased, so the frames that retain it are what keeps it alive. The caller must have
    // checked the size first, because converting a float outside int's range is undefined.
    auto* t = new Texture2D();
    t->init(name, static_cast<int>(size.width), static_cast<int>(size.height));
    t->autorelease();
    return t;
}

}  // namespace

// Built on first use, and again on the first call after destroyInstance(), then with no frames or
// sheets.
SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!g_instance) g_instance = new SpriteFrameCache();
    return g_instance;
}

// Drops only the cache's own references, so frames retained elsewhere live on. Pointers from an
// earlier getInstance() are invalid afterwards.
void SpriteFrameCache::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

// Defined here because the header only forward-declares SpriteFrame, and destroying the RefPtr map
// can need the complete type.
SpriteFrameCache::~SpriteFrameCache() = default;

// Gives the key of a loaded sheet, or an empty string. The name as first asked for is tried before
// the file system, so a loaded sheet is still recognised by that name if its file has since gone.
std::string SpriteFrameCache::sheetKeyFor(const std::string& plist) const {
    if (auto it = _sheetAliases.find(plist); it != _sheetAliases.end()) return it->second;
    std::string path = FileUtils::getInstance()->fullPathIfExists(plist);
    return _sheets.count(path) ? path : std::string();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return !sheetKeyFor(plist).empty();
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    addSpriteFramesWithFile(plist, std::string());
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    if (isSpriteFramesWithFileLoaded(plist)) return;
    auto* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(plist);
    if (path.empty()) return;
    Value root = readPropertyList(path);
    if (root.getType() != Value::Type::MAP || !find(root.asValueMap(), "frames")) {
        // A null root has already been logged by readPropertyList, so only a readable file of the
        // wrong shape is reported here.
        if (!root.isNull()) log("SpriteFrameCache: '%s' has no frame list", path.c_str());
        return;
    }
    const ValueMap& dict = root.asValueMap();

    Size sheetSize;
    std::string imageName = textureFile;
    if (const Value* meta = find(dict, "metadata"); meta && meta->getType() == Value::Type::MAP) {
        const ValueMap& m = meta->asValueMap();
        if (const Value* size = find(m, "size")) parsePair(*size, sheetSize.width, sheetSize.height);
        // The first non-empty name wins: the caller's, then "textureFileName", then
        // "realTextureFileName", and last the list's own name, so "hero.plist" falls back to
        // "hero.png".
        if (const Value* name = find(m, "textureFileName"); name && imageName.empty()) imageName = name->asString();
        if (const Value* name = find(m, "realTextureFileName"); name && imageName.empty())
            imageName = name->asString();
    }
    const fs::path folder = fs::path(path).parent_path();
    if (imageName.empty()) imageName = fs::path(path).filename().replace_extension(".png").string();

    // Beside the frame list first, then through the search paths.
    std::string imagePath;
    // The error_code overload makes a failed check return false where the other one would throw.
    if (std::error_code ec; !FileUtils::isAbsolutePath(imageName) && fs::is_regular_file(folder / imageName, ec))
        imagePath = (folder / imageName).lexically_normal().string();
    else imagePath = files->fullPathIfExists(imageName);

    Texture2D* texture = imagePath.empty() ? nullptr : TextureCache::getInstance()->addImage(imagePath);
    // No size given at all leaves a stand-in of unknown size; one given must be a picture's size.
    const bool noSize = sheetSize.width == 0.f && sheetSize.height == 0.f;
    if (!texture && !noSize && (!usableSide(sheetSize.width) || !usableSide(sheetSize.height))) {
        log("SpriteFrameCache: image '%s' of '%s' not found and its metadata size %gx%g is not a picture's size; no "
            "frames added",
            imageName.c_str(), path.c_str(), static_cast<double>(sheetSize.width),
            static_cast<double>(sheetSize.height));
        return;
    }
    if (!texture) {
        // An image that is there but cannot be drawn has been reported by the texture cache.
        if (imagePath.empty())
            log("SpriteFrameCache: image '%s' of '%s' not found; using the size %gx%g of its metadata",
                imageName.c_str(), path.c_str(), static_cast<double>(sheetSize.width),
                static_cast<double>(sheetSize.height));
        texture = standInTexture((folder / imageName).lexically_normal().string(), sheetSize);
    }
    // The alias is recorded only when a frame dictionary was found, so after a failed load the
    // same name can be tried again.
    if (addFramesFromDictionary(dict, path, path, texture)) _sheetAliases[plist] = path;
}

// Uses the caller's texture and ignores the image name and size in the metadata; frames are
// checked against this texture's pixel size. A null texture falls back to looking the image up by
// name.
void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (!texture) {
        addSpriteFramesWithFile(plist);
        return;
    }
    if (isSpriteFramesWithFileLoaded(plist)) return;
    const std::string path = FileUtils::getInstance()->fullPathForFilename(plist);
    if (path.empty()) return;
    Value root = readPropertyList(path);
    if (root.getType() != Value::Type::MAP || !find(root.asValueMap(), "frames")) {
        if (!root.isNull()) log("SpriteFrameCache: '%s' has no frame list", path.c_str());
        return;
    }
    if (addFramesFromDictionary(root.asValueMap(), path, path, texture)) _sheetAliases[plist] = path;
}

bool SpriteFrameCache::addFramesFromDictionary(const ValueMap& dict, const std::string& sheetKey,
                                               const std::string& plistPath, Texture2D* texture) {
    const Value* framesValue = find(dict, "frames");
    // Checked before _sheets is touched: creating the entry first would make a list with no usable
    // dictionary count as loaded.
    if (!framesValue || framesValue->getType() != Value::Type::MAP) {
        log("SpriteFrameCache: 'frames' of '%s' is not a dictionary", plistPath.c_str());
        return false;
    }
    // From here on the sheet counts as loaded, even if every frame below is skipped. The reference
    // stays valid through the loop because nothing in it adds to or removes from _sheets.
    Sheet& sheet = _sheets[sheetKey];
    std::vector<std::string> names;
    for (const auto& kv : framesValue->asValueMap()) names.push_back(kv.first);
    std::sort(names.begin(), names.end());  // deterministic log order

    for (const auto& name : names) {
        const Value& fv = framesValue->asValueMap().at(name);
        if (fv.getType() != Value::Type::MAP) {
            log("SpriteFrameCache: frame '%s' of '%s' is not a dictionary; skipped", name.c_str(), plistPath.c_str());
            continue;
        }
        const ValueMap& f = fv.asValueMap();
        Rect rect;
        Vec2 offset;
        Size source;
        bool rotated = false;
        bool ok = true;
        std::vector<std::string> aliases;

        // The keys present choose the format, not a version number from the metadata. In the two
        // string-based formats a missing offset stays at its default and a missing untrimmed size
        // becomes the rectangle's size, while one that is present but malformed rejects the frame.
        if (const Value* frame = find(f, "frame")) {  // formats 1 and 2
            ok = parseRect(*frame, rect);
            if (const Value* o = find(f, "offset")) ok = ok && parsePair(*o, offset.x, offset.y);
            if (const Value* r = find(f, "rotated")) rotated = r->asBool();
            source = rect.size;
            if (const Value* s = find(f, "sourceSize")) ok = ok && parsePair(*s, source.width, source.height);
        } else if (const Value* textureRect = find(f, "textureRect")) {  // format 3
            ok = parseRect(*textureRect, rect);
            if (const Value* o = find(f, "spriteOffset")) ok = ok && parsePair(*o, offset.x, offset.y);
            if (const Value* r = find(f, "textureRotated")) rotated = r->asBool();
            source = rect.size;
            if (const Value* s = find(f, "spriteSourceSize")) ok = ok && parsePair(*s, source.width, source.height);
            if (const Value* a = find(f, "aliases"))
                for (const auto& alias : a->asValueVector()) aliases.push_back(alias.asString());
        } else if (find(f, "x") && find(f, "width")) {  // format 0
            // A missing key reads as 0, so a frame without "height" gets height 0 and is refused
            // by frameProblem.
            auto num = [&](const char* key) {
                const Value* v = find(f, key);
                return v ? v->asFloat() : 0.f;
            };
            rect = Rect(num("x"), num("y"), num("width"), num("height"));
            offset = Vec2(num("offsetX"), num("offsetY"));
            // The sign is dropped, so an original width of -64 counts as 64.
            source = Size(std::fabs(num("originalWidth")), std::fabs(num("originalHeight")));
            // Both zero means no untrimmed size was given. If just one is zero it stays zero, and
            // frameProblem refuses the frame.
            if (source.width == 0.f && source.height == 0.f) source = rect.size;
        } else {
            ok = false;
        }
        if (!ok) {
            log("SpriteFrameCache: frame '%s' of '%s' is malformed; skipped", name.c_str(), plistPath.c_str());
            continue;
        }
        const Size sheetPixels = texture ? Size(static_cast<float>(texture->getPixelsWide()),
                                                static_cast<float>(texture->getPixelsHigh()))
                                         : Size();
        if (const std::string problem = frameProblem(rect, offset, source, rotated, sheetPixels); !problem.empty()) {
            log("SpriteFrameCache: frame '%s' of '%s' is damaged (%s); skipped", name.c_str(), plistPath.c_str(),
                problem.c_str());
            continue;
        }

        // adopt takes over the reference that came with `new`, so the local lets go at the end of
        // the pass and the map entries keep the frame alive.
        const auto frame = RefPtr<SpriteFrame>::adopt(new SpriteFrame());
        frame->init(name, texture, rect, rotated, offset, source);
        insertFrame(frame.get(), name, sheetKey);
        // Aliases share the one frame object, so it holds one cache reference per name. Names are
        // handled in sorted order and a later insert replaces an earlier one: an alias "b" of
        // frame "a" gives way to a frame "b" of its own.
        for (const auto& alias : aliases) insertFrame(frame.get(), alias, sheetKey);
        sheet.names.push_back(name);
        sheet.names.insert(sheet.names.end(), aliases.begin(), aliases.end());
    }
    return true;
}

// The one place that stores a frame. Overwriting both entries is what makes a repeated name change
// hands: the old frame loses this reference, and the former sheet no longer owns the name.
void SpriteFrameCache::insertFrame(SpriteFrame* frame, const std::string& name, const std::string& sheetKey) {
    _frames[name] = RefPtr<SpriteFrame>(frame);
    _owner[name] = sheetKey;
}

void SpriteFrameCache::eraseFrame(const std::string& name) {
    _frames.erase(name);
    _owner.erase(name);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || name.empty()) return;
    // The empty key matches no sheet, so removing a sheet leaves this name alone, even if that
    // sheet once supplied it.
    insertFrame(frame, name, std::string());
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    if (auto it = _frames.find(name); it != _frames.end()) return it->second.get();
    // insert reports true only the first time a name goes in, which limits the log to one line per
    // name.
    if (_reportedMissing.insert(name).second) log("SpriteFrameCache: frame '%s' not found", name.c_str());
    return nullptr;
}

// The sheet's own list still has the name; removeSpriteFramesFromFile later finds no owner for it
// and passes over it.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { eraseFrame(name); }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const std::string key = sheetKeyFor(plist);
    if (key.empty()) return;
    auto it = _sheets.find(key);
    if (it != _sheets.end()) {
        for (const auto& name : it->second.names) {
            // The list holds every name the sheet ever added, including those replaced or removed
            // since. If sheets A and B both supplied "hero" and B came last, the owner is B, so
            // removing A keeps "hero".
            auto owner = _owner.find(name);
            if (owner != _owner.end() && owner->second == key) eraseFrame(name);
        }
        _sheets.erase(it);
    }
    // Aliases must go with the sheet: sheetKeyFor believes an alias without looking in _sheets, so
    // one left behind would report the sheet as loaded and block loading it again.
    for (auto a = _sheetAliases.begin(); a != _sheetAliases.end();) {
        if (a->second == key) a = _sheetAliases.erase(a);
        else ++a;
    }
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = _frames.begin(); it != _frames.end();) {
        if (it->second->getTexture() == texture) {
            // _owner goes first because it->first belongs to the map node that the next line
            // destroys.
            _owner.erase(it->first);
            it = _frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    // A frame registered under several names counts each of our references.
    std::unordered_map<const SpriteFrame*, unsigned> ours;
    for (const auto& kv : _frames) ++ours[kv.second.get()];
    for (auto it = _frames.begin(); it != _frames.end();) {
        // A frame under two names that nobody else holds has count 2 against 2 of ours. Erasing
        // the first name drops it to 1, still within 2, so the second goes as well. With one
        // sprite holding it the count is 3 and both names stay.
        if (it->second->getReferenceCount() <= ours[it->second.get()]) {
            _owner.erase(it->first);
            it = _frames.erase(it);
        } else {
            ++it;
        }
    }
}

// All four maps are cleared together so that every sheet can be loaded again. _reportedMissing is
// kept, so names already logged as missing stay quiet.
void SpriteFrameCache::removeSpriteFrames() {
    _frames.clear();
    _owner.clear();
    _sheets.clear();
    _sheetAliases.clear();
}

std::vector<std::string> SpriteFrameCache::getSpriteFrameNames() const {
    std::vector<std::string> names;
    names.reserve(_frames.size());
    for (const auto& kv : _frames) names.push_back(kv.first);
    // The map has no fixed order, so sorting gives callers the same list for the same contents.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace eng
