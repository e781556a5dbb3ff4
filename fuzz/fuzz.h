// SPDX-License-Identifier: MIT
#pragma once
// Shared by the fuzz targets: the entry point libFuzzer calls and a private scratch folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace rl::fuzz {

inline std::string_view text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process's own, made on first use (optionally a copy of `from`) and removed at exit.
inline const std::filesystem::path& scratch(const std::filesystem::path& from = {}) {
  namespace fs = std::filesystem;
  struct Dir {
    fs::path path;
    explicit Dir(const fs::path& from) {
      path = fs::temp_directory_path() / ("rl-fuzz-" + std::to_string(getpid()));
      fs::remove_all(path);
      if (from.empty())
        fs::create_directories(path);
      else
        fs::copy(from, path, fs::copy_options::recursive);
    }
    ~Dir() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  };
  static Dir dir(from);
  return dir.path;
}

inline void writeFile(const std::filesystem::path& p, std::string_view bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace rl::fuzz
