#include "platform/core/commands.h"

namespace rl {

Commands& Commands::global() {
  static Commands c;
  return c;
}

void Commands::add(Command c) {
  std::string name = c.name;
  cmds_[name] = std::move(c);
}

const Command* Commands::find(std::string_view name) const {
  auto it = cmds_.find(name);
  return it == cmds_.end() ? nullptr : &it->second;
}

std::vector<const Command*> Commands::all() const {
  std::vector<const Command*> out;
  for (auto& [k, v] : cmds_) out.push_back(&v);
  return out;
}

}  // namespace rl
