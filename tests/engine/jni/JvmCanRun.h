#pragma once
// Whether a JVM may start in this test process.
#include <cstdlib>
#include <cstring>

namespace eng::test {

// False under AddressSanitizer unless its SIGSEGV handler is off: the JVM takes SIGSEGV for its
// own null checks, and ASan's handler would report those as crashes.
// Never under ThreadSanitizer: the JVM's own threads are not the game's to check.
[[nodiscard]] inline bool jvmCanRunHere() {
#if defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__SANITIZE_ADDRESS__)
    const char* options = std::getenv("ASAN_OPTIONS");
    return options && std::strstr(options, "handle_segv=0");
#else
    return true;
#endif
}

}  // namespace eng::test
