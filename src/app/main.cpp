// ridgeline: the game, or with --headless the runner of console scripts.
#include <iostream>

#include "app/console.h"
#include "app/setup.h"

namespace {

int windowUnavailable() {
  std::cerr << "ridgeline: the window is not available in this build; run with --headless --script FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  const auto opts = rl::parseOptions(argc, argv, std::cout, std::cerr, &status);
  if (!opts) return status;
  if (opts->listCommandsMarkdown) {
    rl::registerEverything();
    std::cout << rl::commandsMarkdown(rl::Commands::global());
    return 0;
  }
  if (opts->headless) return rl::runHeadless(*opts, std::cout, std::cerr);
  return windowUnavailable();  // the windowed game
}
