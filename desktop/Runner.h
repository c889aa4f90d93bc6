#pragma once
// The platform glue's run: engine, view, drawing (off-screen without a window), host stand-in,
// the game's entry and launch handler, then the fixed-step frame loop fed by the script, the
// screenshots asked for, and the dump and statistics at exit.
#include <iosfwd>
#include <string>

#include "desktop/RunnerOptions.h"

namespace desktop {

// The process exit code: 0 after a clean run, 1 when the run could not start or finish (JVM,
// data directory, dump, a screenshot, drawing that --screenshot or --stats needs), 2 for a bad
// script or resource directory.
int runGame(const RunnerOptions& options, std::ostream& err);

// The Resources/ folder shipped with the program: beside the executable's folder if present,
// else the source tree's.
[[nodiscard]] std::string shippedResourcesDir();

}  // namespace desktop
