#pragma once
// The platform glue's run: engine, view, host stand-in, the game's entry and launch handler, then
// the fixed-step headless frame loop fed by the script, and the dump at exit.
#include <iosfwd>
#include <string>

#include "desktop/RunnerOptions.h"

namespace desktop {

// The process exit code: 0 after a clean run, 1 when the run could not start or finish (JVM,
// data directory, dump), 2 for a bad script or resource directory.
int runGame(const RunnerOptions& options, std::ostream& err);

// The Resources/ folder shipped with the program: beside the executable's folder if present,
// else the source tree's.
[[nodiscard]] std::string shippedResourcesDir();

}  // namespace desktop
