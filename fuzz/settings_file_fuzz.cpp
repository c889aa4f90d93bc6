// The settings store opened on raw file bytes: a damaged store is moved aside, a readable one is
// read, and either way every setting comes out inside its range.
#include <filesystem>
#include <system_error>

#include "FuzzSupport.h"
#include "SettingsOracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path dir = fuzz::scratch() / "store";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    const std::string path = (dir / "UserDefault.sqlite").string();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    eng::UserDefault::setStorePath(path);
    eng::UserDefault::getInstance();
    fuzz::checkEverySetting();
    eng::UserDefault::getInstance()->flush();
    eng::UserDefault::destroyInstance();
    fuzz::endInput();
    return 0;
}
