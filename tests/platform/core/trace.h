// SPDX-License-Identifier: MIT
#pragma once
// A component that writes every hook it gets into a shared trace, and can be told to do one thing
// during its per-frame step.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace rl::test {

struct Trace {
  std::vector<std::string> lines;
  void add(const std::string& s) { lines.push_back(s); }
  std::string joined() const {
    std::string out;
    for (auto& l : lines) out += (out.empty() ? "" : " ") + l;
    return out;
  }
};

class Tracer : public Component {
 public:
  Trace* trace = nullptr;
  std::function<void(Tracer&)> onFrame;  // run once, in the first per-frame step
  std::string label() const { return object().name(); }
  void onCreate() override { log("create"); }
  void onStart() override { log("start"); }
  void onUpdate() override {
    log("update");
    if (onFrame) {
      auto f = std::move(onFrame);
      onFrame = nullptr;
      f(*this);
    }
  }
  void onQuit() override { log("quit"); }
  void onRemoved() override { log("removed"); }
  void Ping() { log("ping"); }
  void PingN(int n) { log("ping" + std::to_string(n)); }

 private:
  void log(const std::string& what) {
    if (trace) trace->add(label() + "." + what);
  }
};

inline void registerTracer() {
  Registry::global().add<Tracer>("Tracer").op("Ping", &Tracer::Ping).op("PingN", &Tracer::PingN);
}

}  // namespace rl::test
