// SPDX-License-Identifier: MIT
#pragma once
// The command line's one table: the options parseOptions reads, the help footer and the man page
// are all written from it, so they cannot drift apart.
#include <span>
#include <string>

namespace CLI {
class App;
}

namespace rl {

struct AppOptions;

// Declares every option on app, each writing into o.
void defineOptions(CLI::App& app, AppOptions& o);

// The sections after the options: what the game reads and writes, what it takes from the
// environment, and what its exit status means.
struct HelpEntry {
  const char* name;
  const char* text;
};
std::span<const HelpEntry> helpFiles();
std::span<const HelpEntry> helpEnvironment();
std::span<const HelpEntry> helpExitStatus();

// --help's text after the options: the three sections above.
std::string helpFooter();

// ridgeline(6) in roff, from the same table as --help.
std::string manPage();

}  // namespace rl
