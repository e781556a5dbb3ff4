// SPDX-License-Identifier: MIT
#include "platform/render/gl_program.h"

#include <epoxy/gl.h>

namespace rl {
namespace {

GLuint compile(GLenum type, const char* src, const std::string& what, std::string* error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = what + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

uint32_t linkProgram(const char* vs, const char* fs, const std::string& what, std::string* error) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, what, error);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, what, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    if (error) *error = what + " program: " + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace rl
