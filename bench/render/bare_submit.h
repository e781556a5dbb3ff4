// SPDX-License-Identifier: MIT
#pragma once
// The baseline for the cost of our draw submission: the draws of a frame plan, recorded once into
// static GL objects (one vertex array per instanced draw, all instance data uploaded up front) and then
// submitted with nothing in between: per pass one uniform, per draw a bind and the draw.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/view_plan.h"

namespace rl::bench {

class BareSubmitter {
 public:
  BareSubmitter() = default;
  ~BareSubmitter();
  BareSubmitter(const BareSubmitter&) = delete;
  BareSubmitter& operator=(const BareSubmitter&) = delete;

  // Needs a current GL context. False with *error when the shaders do not build.
  bool record(const FramePlan& plan, const MeshCache& meshes, std::string* error);
  void submit(int width, int height);
  size_t drawCalls() const { return drawCalls_; }
  size_t stateChanges() const { return stateChanges_; }

 private:
  struct Draw {
    uint32_t vao;
    int vertices;
    int instances;
  };
  struct Pass {
    float viewProj[16];
    bool clearDepth;
    bool sky;
    std::vector<Draw> draws;
  };
  uint32_t program_ = 0, skyProgram_ = 0, skyVao_ = 0, instances_ = 0;
  int uViewProj_ = -1;
  std::vector<uint32_t> meshBuffers_, vaos_;
  std::vector<Pass> passes_;
  size_t drawCalls_ = 0, stateChanges_ = 0;
};

}  // namespace rl::bench
