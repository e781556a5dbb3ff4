// SPDX-License-Identifier: MIT
// Costs that must grow with what changes in the world, not with what exists: the main-camera lookup,
// a frame of animated enemies with colliders on their bones, creating and removing objects among
// many, and closing a scene. Each benchmark sets its sizes against its smallest size (or a bare
// baseline) of the same run; the summary at the end prints those ratios.
#include "support/ratio_reporter.h"

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv);
}
