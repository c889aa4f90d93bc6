// Runs a fuzz target's entry point over files and folders of inputs (the committed regression
// cases and the shipped seeds), so ctest checks them in every build without libFuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Defined by the fuzz target linked with this main; C linkage makes the names match.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void runFile(const std::filesystem::path& path, std::size_t& count) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Printed before the call, so if the target aborts, the last line names the input responsible.
    std::fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++count;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg))
                if (entry.is_regular_file()) files.push_back(entry.path());
            // Directory iteration order is unspecified; sorting makes runs repeatable.
            std::sort(files.begin(), files.end());
            for (const auto& f : files) runFile(f, count);
        } else if (std::filesystem::is_regular_file(arg, ec)) {
            runFile(arg, count);
        } else {
            // A missing path stops the run with 2 at once, so later arguments are not replayed.
            std::fprintf(stderr, "replay: no input at %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("replayed %zu input(s)\n", count);
    // Replaying nothing, through no arguments or empty folders, returns 1 so that a test cannot
    // pass without inputs.
    return count > 0 ? 0 : 1;
}
