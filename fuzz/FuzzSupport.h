#pragma once
// Shared set-up of the fuzz targets: the engine's singletons point at a scratch folder, logging
// stays off stderr (a hostile input may log on every run), a reader that wants a file gets the
// input written to one, and every input ends as a frame does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/resources/FileUtils.h"

namespace fuzz {

inline const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "bm_fuzz_XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        if (!made) std::abort();
        eng::setLogToStderr(std::getenv("BM_FUZZ_LOG") != nullptr);
        auto* files = eng::FileUtils::getInstance();
        files->setResourceRoots({made});
        files->setWritablePath(made);
        return std::filesystem::path(made);
    }();
    return dir;
}

// Writes the input to `name` under the scratch folder and returns its path.
inline std::string writeInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = scratch() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
}

// Ends an input as the engine ends a frame: what was handed out for autorelease is released, so
// whatever an input leaves behind is a leak the leak checker sees.
inline void endInput() { eng::AutoreleasePool::getInstance().clear(); }

}  // namespace fuzz
