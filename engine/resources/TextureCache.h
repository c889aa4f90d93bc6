#pragma once
// Textures by the full path of their image. An image is decoded whole when it is loaded (a damaged
// or truncated file, or one larger than the largest texture side, is refused with one log line)
// and goes to the GPU as its load completes, when a renderer is live; with none, the file is only
// checked, and read again when the texture is first drawn (see Texture2D). Asynchronous loads
// decode on a worker thread and complete on the main thread through the director's scheduler, in
// a later frame. Removing a texture drops the cache's reference; its GPU copy goes with the last.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/resources/ImageDecoder.h"

namespace eng {

class Scheduler;
class Texture2D;

class TextureCache {
public:
    using Callback = std::function<void(Texture2D*)>;

    static TextureCache* getInstance();
    // Joins the worker; completions not delivered yet are dropped.
    static void destroyInstance();

    // nullptr (with a log line) when the file is missing or is not a whole, drawable PNG.
    Texture2D* addImage(const std::string& file);
    // The callback runs on the main thread in a later frame, with nullptr when the image cannot
    // be read. An image that is cached already also completes in a later frame, unless
    // setCachedCompletesImmediately(true), which calls back before the request returns. A request
    // made between frames completes in the second frame after it.
    void addImageAsync(const std::string& file, Callback callback);
    // Drops the callbacks of pending requests for `file` (the load itself still lands in the cache).
    void unbindImageAsync(const std::string& file);
    void unbindAllImageAsync();
    void setCachedCompletesImmediately(bool immediately) { _cachedCompletesImmediately = immediately; }
    // Blocks until the worker has read every pending image and queued its completion; the
    // completions still run in the next frame. For tests and orderly shutdown.
    void waitForPendingLoads();

    // `key`: the file name as given to addImage, or a full path.
    [[nodiscard]] Texture2D* getTextureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    // A missing key is a harmless no-op.
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Textures nothing but the cache holds.
    void removeUnusedTextures();
    [[nodiscard]] std::size_t getTextureCount() const { return _textures.size(); }

    struct ImageSize {
        bool valid = false;
        int width = 0;
        int height = 0;
    };
    // Pixel size from a PNG file's header.
    [[nodiscard]] static ImageSize readPngSize(const std::string& path);

private:
    TextureCache();
    ~TextureCache();
    struct Request {
        std::uint64_t id = 0;
        std::string file;  // as asked
        std::string key;   // full path, empty when not found
        Callback callback;
    };
    struct Result {
        std::uint64_t id = 0;
        std::string key;  // empty: the file was not found
        bool keepPixels = false;  // decode the pixels, not only check the file
        image_decoder::Size size;          // decoded by the worker
        std::vector<std::uint8_t> pixels;  // premultiplied, when kept
        std::string error;   // why it could not be decoded
        Scheduler* scheduler = nullptr;
        std::uint64_t requestFrame = 0;  // the director's frame count when asked
        int maxSide = 0;       // the largest texture side when asked
        bool decoded = false;  // false: the image was cached when asked, so nobody read the file
    };
    // Shared with queued main-thread functions, which may outlive the cache.
    struct Shared {
        std::mutex mutex;
        TextureCache* cache = nullptr;
        std::vector<Result> done;
    };
    void workerLoop();
    void deliver();
    void complete(Result result);
    void postDelivery(Scheduler* scheduler);
    // Runs `action` on the main thread in a later frame, if the cache is still there.
    void post(Scheduler* scheduler, void (*action)(TextureCache&));
    [[nodiscard]] std::string keyFor(const std::string& file) const;
    // Made from a checked file: uploaded from `pixels` if a renderer is live, else holding them
    // (or none) until it is first drawn.
    Texture2D* insert(const std::string& key, image_decoder::Size size, std::vector<std::uint8_t> pixels);
    // Whether a file loaded now is decoded to pixels: for a live renderer, or for a picture in the
    // writable directory, which can be gone before the texture is drawn.
    [[nodiscard]] static bool needsPixels(const std::string& key);
    void releaseScratchLater();
    // Decodes `key` now; nullptr (logged) when it cannot be drawn.
    Texture2D* loadNow(const std::string& key);

    std::unordered_map<std::string, RefPtr<Texture2D>> _textures;
    // The main thread's decoding memory, kept through the loads of one frame (a launch loads its
    // sheets back to back) and let go of in the next.
    image_decoder::Scratch _scratch;
    bool _scratchReleaseQueued = false;
    std::unordered_map<std::string, std::string> _aliases;  // name as asked -> full path
    bool _cachedCompletesImmediately = false;
    std::uint64_t _nextId = 1;
    std::unordered_map<std::uint64_t, Request> _pending;  // main thread only

    std::shared_ptr<Shared> _shared = std::make_shared<Shared>();
    std::mutex _workMutex;
    std::condition_variable _workReady;
    std::condition_variable _workIdle;
    std::deque<Result> _work;  // key and id filled, image decoded by the worker
    std::size_t _busy = 0;
    bool _stopping = false;
    std::thread _worker;
    std::vector<RefPtr<Scheduler>> _schedulers;  // kept alive while completions may be queued
};

}  // namespace eng
