#pragma once
// A fresh directory under the system's temporary folder, removed with everything in it when the
// object goes. Its name carries `prefix`, the process id and a random part, so parallel test
// processes never share one.
#include <filesystem>
#include <string>

namespace eng::test {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "bm");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Empty when the directory could not be made.
    [[nodiscard]] const std::filesystem::path& path() const { return _path; }
    [[nodiscard]] std::string str() const { return _path.string(); }
    [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& leaf) const { return _path / leaf; }
    [[nodiscard]] bool ok() const { return !_path.empty(); }

private:
    std::filesystem::path _path;
};

}  // namespace eng::test
