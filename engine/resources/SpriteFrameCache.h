#pragma once
// Named sprite frames, loaded a sheet at a time from ".plist" frame lists. The cache holds one
// reference per frame: removing a sheet never invalidates frames that sprites still hold.
// A name added again (from another sheet or by hand) replaces the earlier frame; removing a sheet
// removes only the names that sheet still owns.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace eng {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // The texture is the sheet's "textureFileName" beside the frame list (else the list's name with
    // ".png"). Adding a sheet that is loaded already does nothing.
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    [[nodiscard]] bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // nullptr for an unknown name, logged once per name.
    SpriteFrame* getSpriteFrameByName(const std::string& name);

    void removeSpriteFrameByName(const std::string& name);
    // A sheet that was never added is a harmless no-op.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromTexture(Texture2D* texture);
    // Frames nothing but the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();

    [[nodiscard]] std::size_t getSpriteFrameCount() const { return _frames.size(); }
    [[nodiscard]] std::vector<std::string> getSpriteFrameNames() const;

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    struct Sheet {
        std::vector<std::string> names;
    };
    bool addFramesFromDictionary(const ValueMap& dict, const std::string& sheetKey, const std::string& plistPath,
                                 Texture2D* texture);
    void insertFrame(SpriteFrame* frame, const std::string& name, const std::string& sheetKey);
    void eraseFrame(const std::string& name);
    [[nodiscard]] std::string sheetKeyFor(const std::string& plist) const;

    std::unordered_map<std::string, RefPtr<SpriteFrame>> _frames;
    std::unordered_map<std::string, std::string> _owner;  // frame name -> sheet key ("" by hand)
    std::unordered_map<std::string, Sheet> _sheets;       // by full path of the frame list
    std::unordered_map<std::string, std::string> _sheetAliases;  // name as asked -> full path
    std::unordered_set<std::string> _reportedMissing;
};

}  // namespace eng
