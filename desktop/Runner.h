#pragma once
// The platform glue's run: engine, view, drawing (off-screen without a window), host stand-in,
// the game's entry and launch handler, then the fixed-step frame loop fed by the script, the
// screenshots asked for, and the dump and statistics at exit.
#include <iosfwd>
#include <string>

#include "desktop/RunnerOptions.h"

namespace desktop {

// The process exit code: 0 after a clean run, 1 when the run could not start or finish (JVM,
// a data directory that cannot be written, a settings store that cannot be used or changes to it
// still not saved at the end, the dump, the host or audio log, a screenshot, drawing that
// --screenshot or --stats needs), 2 for a bad script or a resource directory (given or shipped)
// that is missing, empty or cannot be read.
int runGame(const RunnerOptions& options, std::ostream& err);

// The Resources/ folder shipped with the program: beside the executable's folder if anything of
// that name is there, else the source tree's.
[[nodiscard]] std::string shippedResourcesDir();

// Empty when `dir` is a directory that can be listed and searched, else what is wrong with it.
// `empty`, when given, tells whether it has no entries.
[[nodiscard]] std::string resourceDirProblem(const std::string& dir, bool* empty = nullptr);

// Empty when `dir` exists or can be created and a file can really be written in it (and the
// settings store in it, if there is one, opened for writing), else what is wrong, as a phrase
// following the directory's name.
[[nodiscard]] std::string dataDirProblem(const std::string& dir);

}  // namespace desktop
