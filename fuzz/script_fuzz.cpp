// The runner's script parser.
#include <sstream>
#include <string>

#include "desktop/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    desktop::Script script;
    std::string error;
    // Being refused is an ordinary outcome for random bytes; the last frame is asked for only when
    // parsing succeeded.
    if (desktop::parseScript(in, "fuzz", script, error)) (void)script.lastFrame();
    return 0;
}
