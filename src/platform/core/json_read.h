// SPDX-License-Identifier: MIT
#pragma once
// Reading JSON from outside (content files, console values) without letting the library's
// exceptions or a hostile shape through: a depth limit, numbers that overflow reported where they
// are, and a JSON pointer built in one buffer (memory in proportion to depth, not its square).
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/values.h"

namespace rl {

// Arrays and objects nested deeper than this are refused while parsing.
inline constexpr int kMaxJsonDepth = 256;

struct JsonError {
  std::string pointer;  // where the reader was: "" for the whole document
  std::string what;     // "JSON syntax error at line 3, column 5: ...", "number out of range: 1e999"
};

// Parses text. On failure returns nothing and fills *err (when given). Never throws. A key given twice
// in one object is an error at the second one's pointer: the library would keep the last in silence.
std::optional<Json> parseJson(std::string_view text, JsonError* err = nullptr, int maxDepth = kMaxJsonDepth);

// A number a float holds: finite and within float's range.
bool isFloat(const Json& j);

// A JSON pointer built level by level in one buffer. A level appends its segment with push() and
// the returned guard takes it off again; while an exception unwinds the guard leaves it, so whoever
// catches the exception can still say where it happened.
class JsonPointer {
 public:
  class Level {
   public:
    Level(Level&&) = delete;
    ~Level() {
      if (std::uncaught_exceptions() == unwinding_) p_.s_.resize(len_);
    }

   private:
    friend class JsonPointer;
    Level(JsonPointer& p, size_t len) : p_(p), len_(len), unwinding_(std::uncaught_exceptions()) {}
    JsonPointer& p_;
    size_t len_;
    int unwinding_;
  };

  [[nodiscard]] Level push(std::string_view key);
  [[nodiscard]] Level push(size_t index);
  const std::string& str() const { return s_; }
  void reset() { s_.clear(); }

 private:
  std::string s_;
};

// One error of a content file, "file: /json/pointer: what". Keys and values quoted from the file are
// made printable (printable() in core/log.h): a line never carries a raw control or stray byte.
std::string fileError(std::string_view file, std::string_view pointer, std::string_view what);

// A key as a pointer segment: '~' becomes "~0" and '/' becomes "~1".
void appendPointerKey(std::string& out, std::string_view key);

}  // namespace rl
