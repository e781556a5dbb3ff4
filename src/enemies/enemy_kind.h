// SPDX-License-Identifier: MIT
#pragma once
// What kind of enemy an object is, read from its name: "Soldier" before "Tank" before "Heli"
// (case-sensitive substrings; the first that matches wins). The words are written here only: the death
// rules, the helicopter's failure trigger and the autoplay bot ask this header.
#include <iterator>
#include <string_view>

namespace rl {

// The tag every enemy's top object carries.
inline constexpr char kEnemyTag[] = "Enemy";

enum class EnemyKind { None, Soldier, Tank, Heli };

struct EnemyKindWord {
  EnemyKind kind;
  std::string_view word;
};
// In the order they are tried.
inline constexpr EnemyKindWord kEnemyKinds[] = {
    {EnemyKind::Soldier, "Soldier"},
    {EnemyKind::Tank, "Tank"},
    {EnemyKind::Heli, "Heli"},
};

// The word of a kind ("" for None); an object named exactly this is the kind's own (the failure
// trigger counts only an object named "Heli").
constexpr std::string_view kindWord(EnemyKind kind) {
  for (const EnemyKindWord& k : kEnemyKinds)
    if (k.kind == kind) return k.word;
  return {};
}

// Whether the name holds the kind's word, whatever kind the name is.
constexpr bool namesKind(std::string_view name, EnemyKind kind) {
  return kind != EnemyKind::None && name.find(kindWord(kind)) != std::string_view::npos;
}

// The kind's place in kEnemyKinds, or -1 for None.
constexpr int kindIndex(EnemyKind kind) {
  for (size_t i = 0; i < std::size(kEnemyKinds); ++i)
    if (kEnemyKinds[i].kind == kind) return static_cast<int>(i);
  return -1;
}

constexpr EnemyKind enemyKindOf(std::string_view name) {
  for (const EnemyKindWord& k : kEnemyKinds)
    if (name.find(k.word) != std::string_view::npos) return k.kind;
  return EnemyKind::None;
}

}  // namespace rl
