// SPDX-License-Identifier: MIT
// Stands in for the address opener in tests: writes its arguments (after its own name) to the file
// named by RL_ARGV_OUT, each followed by a NUL byte, so a test can see exactly what it was given.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const char* path = std::getenv("RL_ARGV_OUT");
  if (!path) return 3;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return 4;
  for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
  return std::fclose(f) == 0 ? 0 : 5;
}
