// SPDX-License-Identifier: MIT
// Modules are found by type and run in the order they were added; adding a second module of a type
// replaces the first in that order instead of leaving the old one to be called after it is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"

namespace rl {
namespace {

struct Counting : Module {
  explicit Counting(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
  void frameStart(World&) override { log->push_back(name); }
  std::vector<std::string>* log;
  std::string name;
};
struct First : Counting {
  using Counting::Counting;
};
struct Second : Counting {
  using Counting::Counting;
};

TEST(Modules, FoundByTypeAndRunInOrderAddedAReplacementTakingThePlace) {
  World w;
  std::vector<std::string> log;
  EXPECT_EQ(w.module<First>(), nullptr);
  First& a = w.addModule(std::make_unique<First>(&log, "first"));
  w.addModule(std::make_unique<Second>(&log, "second"));
  EXPECT_EQ(w.module<First>(), &a);
  EXPECT_EQ(w.module<Counting>(), nullptr) << "found by its own type only";
  w.step();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));

  First& b = w.addModule(std::make_unique<First>(&log, "first again"));
  EXPECT_EQ(w.module<First>(), &b);
  log.clear();
  w.step();
  EXPECT_EQ(log, (std::vector<std::string>{"first again", "second"}));

  World other;
  EXPECT_EQ(other.module<First>(), nullptr) << "each world has its own modules";
}

}  // namespace
}  // namespace rl
