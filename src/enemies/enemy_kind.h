#pragma once
// What kind of enemy an object is, read from its name: "Soldier" before "Tank" before "Heli"
// (case-sensitive substrings; the first that matches wins).
#include <string_view>

namespace rl {

enum class EnemyKind { None, Soldier, Tank, Heli };

inline EnemyKind enemyKindOf(std::string_view name) {
  if (name.find("Soldier") != std::string_view::npos) return EnemyKind::Soldier;
  if (name.find("Tank") != std::string_view::npos) return EnemyKind::Tank;
  if (name.find("Heli") != std::string_view::npos) return EnemyKind::Heli;
  return EnemyKind::None;
}

}  // namespace rl
