// SPDX-License-Identifier: MIT
#include "bare_submit.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

namespace rl::bench {
namespace {

const char* kVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aTint;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = vec4(aColor.rgb * aTint, aColor.a);
  gl_Position = uViewProj * (aModel * vec4(aPos, 1.0));
}
)";
const char* kFs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";
const char* kSkyVs = R"(#version 330 core
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";
const char* kSkyFs = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(0.5, 0.7, 0.9, 1.0); }
)";

uint32_t build(const char* vs, const char* fs, std::string* error) {
  auto stage = [&](GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok && error) *error = "the baseline's shader does not compile";
    return ok ? s : 0u;
  };
  const GLuint v = stage(GL_VERTEX_SHADER, vs), f = stage(GL_FRAGMENT_SHADER, fs);
  if (!v || !f) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (error) *error = "the baseline's program does not link";
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

constexpr GLsizei kStride = 20 * sizeof(float);  // mat4 + colour, as the renderer lays instances out

}  // namespace

BareSubmitter::~BareSubmitter() {
  if (!vaos_.empty()) glDeleteVertexArrays(static_cast<GLsizei>(vaos_.size()), vaos_.data());
  if (!meshBuffers_.empty()) glDeleteBuffers(static_cast<GLsizei>(meshBuffers_.size()), meshBuffers_.data());
  if (instances_) glDeleteBuffers(1, &instances_);
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (program_) glDeleteProgram(program_);
  if (skyProgram_) glDeleteProgram(skyProgram_);
}

bool BareSubmitter::record(const FramePlan& plan, const MeshCache& meshes, std::string* error) {
  program_ = build(kVs, kFs, error);
  skyProgram_ = build(kSkyVs, kSkyFs, error);
  if (!program_ || !skyProgram_) return false;
  uViewProj_ = glGetUniformLocation(program_, "uViewProj");
  glGenVertexArrays(1, &skyVao_);

  meshBuffers_.resize(meshes.size());
  glGenBuffers(static_cast<GLsizei>(meshBuffers_.size()), meshBuffers_.data());
  for (size_t i = 0; i < meshes.size(); ++i) {
    const MeshData& m = meshes.mesh(static_cast<int>(i));
    glBindBuffer(GL_ARRAY_BUFFER, meshBuffers_[i]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(MeshVertex)),
                 m.vertices.data(), GL_STATIC_DRAW);
  }

  // Every instance of every pass in one static buffer, in the order the renderer draws them.
  std::vector<const ViewPass*> order;
  if (plan.hasMain) order.push_back(&plan.main);
  for (const ViewPass& o : plan.overlays) order.push_back(&o);
  std::vector<float> data;
  for (const ViewPass* p : order)
    for (const MeshDraw& d : p->items) {
      data.insert(data.end(), glm::value_ptr(d.model), glm::value_ptr(d.model) + 16);
      data.insert(data.end(), glm::value_ptr(d.color), glm::value_ptr(d.color) + 4);
    }
  glGenBuffers(1, &instances_);
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
               GL_STATIC_DRAW);

  size_t base = 0;
  for (size_t pi = 0; pi < order.size(); ++pi) {
    const ViewPass& p = *order[pi];
    Pass pass;
    const glm::mat4 vp = p.proj * p.view;
    std::copy_n(glm::value_ptr(vp), 16, pass.viewProj);
    pass.clearDepth = pi > 0;
    pass.sky = pi == 0 && plan.hasMain;
    // Runs of one mesh, split where the opaque part ends, as the renderer instances them.
    for (size_t i = 0; i < p.items.size();) {
      const size_t groupEnd = i < p.opaqueCount ? p.opaqueCount : p.items.size();
      size_t j = i + 1;
      while (j < groupEnd && p.items[j].mesh == p.items[i].mesh) ++j;
      const int mesh = p.items[i].mesh;
      GLuint vao = 0;
      glGenVertexArrays(1, &vao);
      glBindVertexArray(vao);
      glBindBuffer(GL_ARRAY_BUFFER, meshBuffers_[static_cast<size_t>(mesh)]);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<void*>(offsetof(MeshVertex, pos)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<void*>(offsetof(MeshVertex, tint)));
      glBindBuffer(GL_ARRAY_BUFFER, instances_);
      const size_t at = (base + i) * kStride;
      for (GLuint c = 0; c < 5; ++c) {
        glEnableVertexAttribArray(2 + c);
        glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(at + c * 16));
        glVertexAttribDivisor(2 + c, 1);
      }
      vaos_.push_back(vao);
      pass.draws.push_back(
          {vao, static_cast<int>(meshes.mesh(mesh).vertices.size()), static_cast<int>(j - i)});
      i = j;
    }
    base += p.items.size();
    passes_.push_back(std::move(pass));
  }
  glBindVertexArray(0);
  return true;
}

void BareSubmitter::submit(int width, int height) {
  drawCalls_ = 0;
  stateChanges_ = 0;
  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  stateChanges_ += 3;
  for (const Pass& p : passes_) {
    if (p.clearDepth) {
      glClear(GL_DEPTH_BUFFER_BIT);
      ++stateChanges_;
    }
    glUseProgram(program_);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, p.viewProj);
    stateChanges_ += 2;
    for (const Draw& d : p.draws) {
      glBindVertexArray(d.vao);
      glDrawArraysInstanced(GL_TRIANGLES, 0, d.vertices, d.instances);
      ++stateChanges_;
      ++drawCalls_;
    }
    if (p.sky) {
      glUseProgram(skyProgram_);
      glBindVertexArray(skyVao_);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      stateChanges_ += 2;
      ++drawCalls_;
    }
  }
  glBindVertexArray(0);
  ++stateChanges_;
}

}  // namespace rl::bench
