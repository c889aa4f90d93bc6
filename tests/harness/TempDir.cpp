/*
 * Makes the directory with mkdtemp and removes its tree on destruction, reporting no errors.
 */
#include "harness/TempDir.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace eng::test {

TempDir::TempDir(const std::string& prefix) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / (prefix + "_" + std::to_string(::getpid()) + "_XXXXXX")).string();
    // mkdtemp fills in the X's in place; on failure _path stays empty and the destructor deletes
    // nothing.
    if (char* made = ::mkdtemp(pattern.data())) _path = made;
}

TempDir::~TempDir() {
    if (_path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

}  // namespace eng::test
