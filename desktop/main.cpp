// The desktop platform glue: runs the game headless; see Runner.h and `brindlemarsh --help`.
#include <iostream>

#include "desktop/Runner.h"
#include "desktop/RunnerOptions.h"

int main(int argc, char** argv) {
    desktop::RunnerOptions options;
    if (auto code = desktop::parseRunnerOptions(argc, argv, options, std::cout, std::cerr)) return *code;
    return desktop::runGame(options, std::cerr);
}
