// SPDX-License-Identifier: MIT
#include "platform/core/json_read.h"

#include "platform/core/log.h"

#include <cmath>
#include <limits>
#include <vector>

namespace rl {

void appendPointerKey(std::string& out, std::string_view key) {
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
}

std::string fileError(std::string_view file, std::string_view pointer, std::string_view what) {
  std::string line(file);
  line += ": ";
  line += pointer;
  line += ": ";
  line += what;
  return printable(line);
}

JsonPointer::Level JsonPointer::push(std::string_view key) {
  const size_t len = s_.size();
  s_ += '/';
  appendPointerKey(s_, key);
  return Level(*this, len);
}

JsonPointer::Level JsonPointer::push(size_t index) {
  const size_t len = s_.size();
  s_ += '/';
  s_ += std::to_string(index);
  return Level(*this, len);
}

bool isFloat(const Json& j) {
  if (!j.is_number()) return false;
  if (!j.is_number_float()) return true;  // every 64-bit integer is within float's range
  const double v = j.get<double>();
  return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
}

namespace {

// Builds the document like the library's own reader, and knows at every moment where it is.
class Reader {
 public:
  Reader(int maxDepth, JsonError* err) : maxDepth_(maxDepth), err_(err) {}

  Json root;

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string&) { return put(Json(v)); }
  bool string(std::string& v) { return put(Json(std::move(v))); }
  bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))); }

  bool start_object(size_t) { return open(Json::object()); }
  bool start_array(size_t) { return open(Json::array()); }
  bool key(std::string& k) {
    Frame& f = stack_.back();
    path_.resize(f.pathLen);
    path_ += '/';
    appendPointerKey(path_, k);
    f.keyed = true;
    if (f.value->contains(k)) {
      if (err_) {
        err_->pointer = path_;
        err_->what = "key \"" + printable(k) + "\" given twice in one object";
      }
      return false;
    }
    slot_ = &(*f.value)[k];
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool parse_error(size_t, const std::string& token, const nlohmann::detail::exception& ex) {
    if (!err_) return false;
    if (ex.id == 406) {
      // Only a number too large for a double gets here.
      err_->pointer = here();
      err_->what = "number out of range: " + printable(token);
      return false;
    }
    // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
    const std::string what = ex.what();
    const size_t line = what.find("at line ");
    err_->pointer.clear();
    // Its "last read" part quotes the file's bytes as they are.
    err_->what = printable("JSON syntax error " + (line == std::string::npos ? what : what.substr(line)));
    return false;
  }

 private:
  struct Frame {
    Json* value;
    size_t pathLen;  // the pointer's length at this container
    size_t next = 0;
    bool keyed = false;
  };

  // The pointer of the value being read now.
  std::string here() {
    if (stack_.empty()) return "";
    const Frame& f = stack_.back();
    if (f.value->is_array()) return path_.substr(0, f.pathLen) + "/" + std::to_string(f.next);
    return f.keyed ? path_ : path_.substr(0, f.pathLen);
  }

  Json* place(Json v) {
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    Frame& f = stack_.back();
    if (f.value->is_array()) {
      f.value->push_back(std::move(v));
      ++f.next;
      return &f.value->back();
    }
    *slot_ = std::move(v);
    return slot_;
  }

  bool put(Json v) {
    place(std::move(v));
    return true;
  }

  bool open(Json v) {
    if (static_cast<int>(stack_.size()) >= maxDepth_) {
      if (err_) {
        err_->pointer = here();
        err_->what = "nested deeper than " + std::to_string(maxDepth_) + " levels";
      }
      return false;
    }
    // The new container's pointer: in an array its index follows the array's pointer; in an object
    // key() has already appended the key.
    if (!stack_.empty() && stack_.back().value->is_array()) {
      path_.resize(stack_.back().pathLen);
      path_ += '/';
      path_ += std::to_string(stack_.back().next);
    }
    Json* c = place(std::move(v));
    stack_.push_back({c, path_.size()});
    return true;
  }

  bool close() {
    stack_.pop_back();
    if (!stack_.empty()) {
      path_.resize(stack_.back().pathLen);
      stack_.back().keyed = false;
    }
    return true;
  }

  int maxDepth_;
  JsonError* err_;
  std::vector<Frame> stack_;
  std::string path_;
  Json* slot_ = nullptr;
};

}  // namespace

std::optional<Json> parseJson(std::string_view text, JsonError* err, int maxDepth) {
  try {
    Reader r(maxDepth, err);
    if (!Json::sax_parse(text.begin(), text.end(), &r)) return std::nullopt;
    return std::move(r.root);
  } catch (const std::exception& e) {
    if (err) *err = {"", std::string("cannot read: ") + e.what()};
    return std::nullopt;
  }
}

}  // namespace rl
