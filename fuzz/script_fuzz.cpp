// The runner's script parser.
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "desktop/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    desktop::Script script;
    std::string error;
    if (desktop::parseScript(in, "fuzz", script, error)) {
        // Within the bound, so that the run's frame arithmetic cannot overflow.
        for (const auto& event : script.events)
            if (event.frame < 0 || event.frame > desktop::kMaxScriptFrame) std::abort();
    }
    fuzz::endInput();
    return 0;
}
