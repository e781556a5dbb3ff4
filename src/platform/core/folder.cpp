// SPDX-License-Identifier: MIT
#include "platform/core/folder.h"

namespace rl {

std::vector<std::string> registerFolders(std::span<const Folder* const> folders, Registry& r, Commands& c) {
  std::vector<std::string> errors;
  for (const Folder* f : folders) {
    if (f->components) f->components(r);
    auto e = c.declare(f->name, f->commands);
    errors.insert(errors.end(), e.begin(), e.end());
  }
  return errors;
}

}  // namespace rl
