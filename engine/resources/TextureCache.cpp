/*
 * Maps full image paths to reference-counted textures, loading either at once on the calling
 * thread or through one worker thread. An asynchronous request is noted in `_pending`, decoded by
 * `workerLoop`, parked in `_shared->done`, and finished by `deliver`, which puts the texture in
 * the map and runs the callback. `_workMutex` guards the job queue, and the mutex in `_shared`
 * guards the results; the texture, alias and pending maps have no lock, so they belong to the main
 * thread. Functions queued on the scheduler reach the cache through a weak pointer, so they do
 * nothing once it is destroyed.
 */
#include "engine/resources/TextureCache.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Texture2D.h"
#include "engine/scheduler/Scheduler.h"

namespace eng {
namespace {

TextureCache* g_instance = nullptr;

// PNG stores integers most significant byte first: 00 00 02 80 gives 2 * 256 + 128 = 640. Each
// byte is widened before its shift, since shifting a promoted signed int by 24 could overflow.
std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

}  // namespace

TextureCache* TextureCache::getInstance() {
    if (!g_instance) g_instance = new TextureCache();
    return g_instance;
}

void TextureCache::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

TextureCache::TextureCache() { _shared->cache = this; }

// The order matters: once the worker has joined, nobody can append another result, so `done` can
// be emptied for good. Joining waits out the image being decoded, while jobs still in the queue
// are abandoned.
TextureCache::~TextureCache() {
    {
        // Set under the mutex, so the worker cannot test the flag, miss the notification and then
        // sleep forever.
        std::lock_guard lock(_workMutex);
        _stopping = true;
    }
    _workReady.notify_all();
    if (_worker.joinable()) _worker.join();
    {
        std::lock_guard lock(_shared->mutex);
        _shared->cache = nullptr;
        _shared->done.clear();
    }
    _pending.clear();
    _schedulers.clear();
}

// Reads just the first 24 bytes: 8 of signature, 4 of chunk length, the type IHDR at offset 12,
// then width at 16 and height at 20. A short or unreadable file gives an invalid size; the image
// data is not checked.
TextureCache::ImageSize TextureCache::readPngSize(const std::string& path) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char header[24];
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return {};
    for (int i = 0; i < 8; ++i)
        if (header[i] != kSignature[i]) return {};
    if (header[12] != 'I' || header[13] != 'H' || header[14] != 'D' || header[15] != 'R') return {};
    const std::uint32_t w = bigEndian32(header + 16);
    const std::uint32_t h = bigEndian32(header + 20);
    // The PNG format limits each side to 2^31 - 1, which also keeps the casts to int below in
    // range.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return {};
    return {true, static_cast<int>(w), static_cast<int>(h)};
}

// Works for files deleted since they were loaded, such as captures removed from the writable path.
std::string TextureCache::keyFor(const std::string& file) const {
    // A cached key wins before any path work. The alias is consulted ahead of the disk, so a name
    // loaded earlier still resolves when its file is gone.
    if (_textures.count(file)) return file;
    if (FileUtils::isAbsolutePath(file)) return std::filesystem::path(file).lexically_normal().string();
    if (auto it = _aliases.find(file); it != _aliases.end()) return it->second;
    return FileUtils::getInstance()->fullPathIfExists(file);
}

bool TextureCache::needsPixels(const std::string& key) {
    if (render::Renderer::canUploadNow()) return true;
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    // A prefix test: with "/data/app/" as writable path, "/data/app/shot.png" matches on its first
    // 10 characters. An empty path would match every key, hence the check before it.
    return !writable.empty() && key.compare(0, writable.size(), writable) == 0;
}

Texture2D* TextureCache::insert(const std::string& key, image_decoder::Size size, std::vector<std::uint8_t> pixels) {
    auto* texture = new Texture2D();
    texture->initWithFile(key, size.width, size.height, std::move(pixels));
    _textures[key] = RefPtr<Texture2D>(texture);
    // Gives up the reference held since `new`, leaving the map as the owner.
    // `removeUnusedTextures` relies on this when it compares the count with 1.
    texture->release();
    render::Renderer::uploadIfLive(texture);
    return texture;
}

namespace {

// Rows from the decoder straight into a texture's GPU storage, a band at a time: neither the
// picture nor a copy of it is ever held whole.
class Upload final : public image_decoder::RowSink {
public:
    // Keeps a reference to the key, not a copy, so the string must outlive the sink.
    explicit Upload(const std::string& key) : _key(key) {}
    bool begin(int width, int height) override {
        _texture = RefPtr<Texture2D>(new Texture2D());
        _texture->release();
        _texture->initWithFile(_key, width, height);
        return render::Renderer::beginUpload(_texture.get());
    }
    void rows(int first, int count, const std::uint8_t* rgba) override {
        render::Renderer::uploadRows(_texture.get(), first, count, rgba);
    }
    // Null if the decoder never reached `begin`, as no texture exists until then.
    [[nodiscard]] RefPtr<Texture2D> finish() {
        if (_texture) render::Renderer::finishUpload(_texture.get());
        return _texture;
    }

private:
    const std::string& _key;
    RefPtr<Texture2D> _texture;
};

}  // namespace

// With a live renderer, bands go through the sink to the GPU; otherwise the file is decoded in one
// go and `insert` makes the texture. The map is touched only after success, so a failed load
// leaves no entry and a later call tries again.
Texture2D* TextureCache::loadNow(const std::string& key) {
    const bool upload = render::Renderer::canUploadNow();
    image_decoder::Size size;
    std::string error;
    Upload sink(key);
    const int maxSide = Texture2D::getMaxTextureSide();
    const auto alpha = image_decoder::Alpha::Premultiplied;
    const bool ok = upload ? image_decoder::decodeFileInBands(key, maxSide, alpha, sink, _scratch, size, error)
                           : image_decoder::decodeFile(key, maxSide, alpha, needsPixels(key), _scratch, size, error);
    releaseScratchLater();
    if (!ok) {
        log("TextureCache: '%s' is not a readable PNG image: it %s", key.c_str(), error.c_str());
        return nullptr;
    }
    if (!upload) return insert(key, size, std::move(_scratch.pixels));
    RefPtr<Texture2D> texture = sink.finish();
    _textures[key] = texture;
    return texture.get();
}

void TextureCache::releaseScratchLater() {
    // Loads made in one frame share a single queued release.
    if (_scratchReleaseQueued) return;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (!scheduler) {
        _scratch.release();
        return;
    }
    _scratchReleaseQueued = true;
    post(scheduler, [](TextureCache& cache) {
        cache._scratch.release();
        cache._scratchReleaseQueued = false;
    });
}

Texture2D* TextureCache::addImage(const std::string& file) {
    const std::string key = FileUtils::getInstance()->fullPathForFilename(file);
    if (key.empty()) return nullptr;
    if (!FileUtils::isAbsolutePath(file)) _aliases[file] = key;
    if (auto it = _textures.find(key); it != _textures.end()) return it->second.get();
    return loadNow(key);
}

void TextureCache::addImageAsync(const std::string& file, Callback callback) {
    const std::string key = FileUtils::getInstance()->fullPathForFilename(file);
    // This path creates no pending request, so the callback has already run before any unbind
    // could reach it.
    if (!key.empty() && _cachedCompletesImmediately) {
        if (auto it = _textures.find(key); it != _textures.end()) {
            if (callback) callback(it->second.get());
            return;
        }
    }

    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Jobs carry the scheduler as a raw pointer that the worker uses later; the reference kept
    // here stops it from dying meanwhile. Each scheduler is stored once.
    if (std::find_if(_schedulers.begin(), _schedulers.end(), [&](const auto& s) { return s.get() == scheduler; }) ==
        _schedulers.end())
        _schedulers.emplace_back(scheduler);

    if (!key.empty() && !FileUtils::isAbsolutePath(file)) _aliases[file] = key;
    const std::uint64_t id = _nextId++;
    _pending[id] = Request{id, file, key, std::move(callback)};
    Result job;
    job.id = id;
    job.key = key;
    job.scheduler = scheduler;
    job.requestFrame = Director::getInstance()->getTotalFrames();
    // Renderer limits and pixel needs are settled here, so the worker only reads them from its
    // job.
    job.maxSide = Texture2D::getMaxTextureSide();
    job.keepPixels = !key.empty() && needsPixels(key);

    if (key.empty() || _textures.count(key)) {
        // Nothing to read: complete through the queue all the same, so it lands in a later frame.
        complete(std::move(job));
        return;
    }
    {
        std::lock_guard lock(_workMutex);
        _work.push_back(std::move(job));
        // The thread starts with the first real job. Being the only one, it decodes files in the
        // order they were requested.
        if (!_worker.joinable()) _worker = std::thread([this] { workerLoop(); });
    }
    _workReady.notify_one();
}

void TextureCache::workerLoop() {
    std::unique_lock lock(_workMutex);
    for (;;) {
        _workReady.wait(lock, [this] { return _stopping || !_work.empty(); });
        if (_stopping) break;
        Result job = std::move(_work.front());
        _work.pop_front();
        // Counts a job that has left the queue but is not yet completed; without it
        // `waitForPendingLoads` could see an empty queue and return in mid-decode.
        ++_busy;
        // Decoding runs unlocked, so the main thread can go on queueing requests.
        lock.unlock();
        image_decoder::Scratch scratch;
        if (image_decoder::decodeFile(job.key, job.maxSide, image_decoder::Alpha::Premultiplied, job.keepPixels, scratch,
                                      job.size, job.error))
            job.pixels = std::move(scratch.pixels);
        else if (job.error.empty())
            job.error = "cannot be read";
        job.decoded = true;
        // Runs before `_busy` drops, so a woken waiter finds the completion already queued.
        complete(std::move(job));
        lock.lock();
        --_busy;
        if (_work.empty() && _busy == 0) _workIdle.notify_all();
    }
    _workIdle.notify_all();
}

// Any thread: records the result and asks the main thread to hand it out.
void TextureCache::complete(Result result) {
    Scheduler* scheduler = result.scheduler;
    {
        std::lock_guard lock(_shared->mutex);
        // Stored before the delivery is posted, or the main thread could run `deliver` and find
        // nothing.
        _shared->done.push_back(std::move(result));
    }
    postDelivery(scheduler);
}

void TextureCache::postDelivery(Scheduler* scheduler) {
    post(scheduler, [](TextureCache& cache) { cache.deliver(); });
}

void TextureCache::post(Scheduler* scheduler, void (*action)(TextureCache&)) {
    std::weak_ptr<Shared> weak = _shared;
    scheduler->performFunctionInMainThread([weak, action] {
        auto shared = weak.lock();
        if (!shared) return;
        TextureCache* cache = nullptr;
        {
            std::lock_guard lock(shared->mutex);
            cache = shared->cache;
        }
        // Called after the lock is released, because `deliver` takes the same non-recursive mutex
        // and would deadlock.
        if (cache) action(*cache);
    });
}

void TextureCache::deliver() {
    // The frame count moves on at the end of a frame, so a result asked for during this frame
    // waits for the next one, however early in the frame the queue is run again.
    const std::uint64_t frame = Director::getInstance()->getTotalFrames();
    std::vector<Result> ready;
    Scheduler* retry = nullptr;
    {
        std::lock_guard lock(_shared->mutex);
        std::vector<Result> waiting;
        for (auto& r : _shared->done) {
            // A request made in frame 10 is held back while the count is 10 and handed out once it
            // reads 11.
            if (r.requestFrame < frame) ready.push_back(std::move(r));
            else {
                retry = r.scheduler;
                waiting.push_back(std::move(r));
            }
        }
        _shared->done.swap(waiting);
    }
    // One new post covers all the waiting results, since each delivery walks the whole list.
    if (retry) postDelivery(retry);
    // `ready` is local and each request leaves `_pending` before its callback runs, so callbacks
    // may start or unbind loads freely.
    for (auto& result : ready) {
        auto it = _pending.find(result.id);
        Callback callback;
        if (it != _pending.end()) {
            callback = std::move(it->second.callback);
            _pending.erase(it);
        }
        Texture2D* texture = nullptr;
        // Of two requests for the same file, the second finds the first one's texture here and its
        // own pixels are discarded. An empty key skips all this and reports nullptr.
        if (!result.key.empty()) {
            // Cached when asked but removed since: read it now rather than report it unreadable.
            if (auto cached = _textures.find(result.key); cached != _textures.end()) texture = cached->second.get();
            else if (!result.decoded) texture = loadNow(result.key);
            else if (result.error.empty()) texture = insert(result.key, result.size, std::move(result.pixels));
            else log("TextureCache: '%s' is not a readable PNG image: it %s", result.key.c_str(), result.error.c_str());
        }
        if (callback) callback(texture);
    }
}

void TextureCache::waitForPendingLoads() {
    std::unique_lock lock(_workMutex);
    _workIdle.wait(lock, [this] { return _stopping || (_work.empty() && _busy == 0); });
}

// Matches the name as asked or the resolved path, so one image requested under two names is
// unbound by either. The entries stay in `_pending` until `deliver` erases them.
void TextureCache::unbindImageAsync(const std::string& file) {
    const std::string key = FileUtils::getInstance()->fullPathIfExists(file);
    for (auto& kv : _pending)
        if (kv.second.file == file || (!key.empty() && kv.second.key == key)) kv.second.callback = nullptr;
}

void TextureCache::unbindAllImageAsync() {
    for (auto& kv : _pending) kv.second.callback = nullptr;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(keyFor(key));
    return it == _textures.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second.get() == texture) {
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) { _textures.erase(keyFor(key)); }

// Clears the aliases too, unlike the single removals, which leave a name resolvable. Loads in
// progress are not cancelled and still add their textures later.
void TextureCache::removeAllTextures() {
    _textures.clear();
    _aliases.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second->getReferenceCount() <= 1) it = _textures.erase(it);
        else ++it;
    }
}

}  // namespace eng
