// SPDX-License-Identifier: MIT
#include "app/console.h"

#include "platform/core/json_read.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <istream>
#include <ostream>
#include <sstream>

namespace rl {

LogCapture& installLogCapture(World& w) {
  if (auto* c = w.module<LogCapture>()) return *c;
  auto m = std::make_unique<LogCapture>();
  w.log().addSink(m->sink);
  return w.addModule(std::move(m));
}

// ---------------------------------------------------------------- words

std::optional<std::vector<Word>> splitWords(std::string_view line, std::string* error) {
  std::vector<Word> words;
  size_t i = 0;
  const size_t n = line.size();
  auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
  while (i < n) {
    while (i < n && space(line[i])) ++i;
    if (i >= n) break;
    Word w;
    // A word runs to the next space outside quotes; quoted parts join the text around them.
    while (i < n && !space(line[i])) {
      if (line[i] != '"') {
        w.text += line[i++];
        continue;
      }
      w.quoted = true;
      const size_t open = i++;
      bool closed = false;
      while (i < n) {
        const char ch = line[i];
        if (ch == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          w.text += line[i + 1];
          i += 2;
        } else if (ch == '"') {
          ++i;
          closed = true;
          break;
        } else {
          w.text += ch;
          ++i;
        }
      }
      if (!closed) {
        if (error) *error = "unterminated quote at column " + std::to_string(open + 1);
        return std::nullopt;
      }
    }
    words.push_back(std::move(w));
  }
  return words;
}

namespace {

std::string quoteIfNeeded(const std::string& s) {
  const bool plain = !s.empty() && s.find_first_of(" \t\"\\") == std::string::npos;
  if (plain) return s;
  std::string q = "\"";
  for (char ch : s) {
    if (ch == '"' || ch == '\\') q += '\\';
    q += ch;
  }
  return q + "\"";
}

std::string joinWords(const std::vector<Word>& w, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to && i < w.size(); ++i) {
    if (!s.empty()) s += ' ';
    s += quoteIfNeeded(w[i].text);
  }
  return s;
}

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// ---------------------------------------------------------------- values

std::string shortest(double d, bool asFloat) {
  char buf[64];
  const auto r = asFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(d))
                         : std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

bool floatKind(ValueKind k) {
  switch (k) {
    case ValueKind::Float:
    case ValueKind::Vec2:
    case ValueKind::Vec3:
    case ValueKind::Vec4:
    case ValueKind::Rotation:
    case ValueKind::Color:
      return true;
    default:
      return false;
  }
}

std::string formatJson(const Json& j, bool asFloat, bool top) {
  switch (j.type()) {
    case Json::value_t::string:
      return top ? j.get<std::string>() : j.dump();
    case Json::value_t::number_float:
      return shortest(j.get<double>(), asFloat);
    case Json::value_t::array: {
      std::string s = "[";
      for (size_t i = 0; i < j.size(); ++i) s += (i ? "," : "") + formatJson(j[i], asFloat, false);
      return s + "]";
    }
    case Json::value_t::object: {
      std::string s = "{";
      bool first = true;
      for (auto& [k, v] : j.items()) {
        s += (first ? "" : ",") + Json(k).dump() + ":" + formatJson(v, asFloat, false);
        first = false;
      }
      return s + "}";
    }
    default:
      return j.dump();
  }
}

bool near(double a, double b) {
  return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

bool jsonNear(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) return near(a.get<double>(), b.get<double>());
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!jsonNear(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto& [k, v] : a.items())
      if (!b.contains(k) || !jsonNear(v, b[k])) return false;
    return true;
  }
  return a == b;
}

// Arrays and objects written by hand ("[1, 2, 3]") or printed by get ("[1,2,3]").
std::optional<Json> parseStructured(const std::string& s) {
  if (s.empty() || (s.front() != '[' && s.front() != '{')) return std::nullopt;
  // Depth-limited: the comparison below recurses through the values.
  return parseJson(s);
}

}  // namespace

std::string formatValue(const Json& value, const ValueType& type) {
  return formatJson(value, floatKind(type.kind), true);
}

std::optional<bool> compareValues(const std::string& actual, const std::string& op,
                                  const std::string& expected) {
  double a = 0, b = 0;
  if (parseDoubleArg(actual, &a) && parseDoubleArg(expected, &b)) {
    const bool eq = near(a, b);
    if (op == "==") return eq;
    if (op == "!=") return !eq;
    if (op == "<") return a < b && !eq;
    if (op == ">") return a > b && !eq;
    if (op == "<=") return a < b || eq;
    if (op == ">=") return a > b || eq;
    return std::nullopt;
  }
  if (op == "==" || op == "!=") {
    bool eq = actual == expected;
    if (!eq)
      if (auto ja = parseStructured(actual))
        if (auto jb = parseStructured(expected)) eq = jsonNear(*ja, *jb);
    return op == "==" ? eq : !eq;
  }
  const int c = actual.compare(expected);
  if (op == "<") return c < 0;
  if (op == ">") return c > 0;
  if (op == "<=") return c <= 0;
  if (op == ">=") return c >= 0;
  return std::nullopt;
}

// ---------------------------------------------------------------- expect

ExpectVerdict evaluateExpect(World& w, const std::vector<Word>& words,
                             const std::function<void(int)>& advance, std::string* message) {
  static const char* const kOps[] = {"==", "!=", "<=", ">=", "<", ">"};
  size_t opAt = words.size();
  for (size_t i = 0; i < words.size() && opAt == words.size(); ++i) {
    if (words[i].quoted) continue;
    for (const char* op : kOps)
      if (words[i].text == op) opAt = i;
  }
  auto malformed = [&](std::string m) {
    *message = std::move(m);
    return ExpectVerdict::Malformed;
  };
  if (opAt == words.size()) return malformed("expect needs an operator (== != < > <= >=)");
  if (opAt == 0) return malformed("expect needs a query before " + words[opAt].text);
  if (opAt + 1 >= words.size()) return malformed("expect needs a value after " + words[opAt].text);

  const std::string op = words[opAt].text;
  std::string expected;
  for (size_t i = opAt + 1; i < words.size(); ++i) expected += (i > opAt + 1 ? " " : "") + words[i].text;
  const std::string query = joinWords(words, 0, opAt);

  const Command* cmd = Commands::global().find(words[0].text);
  if (!cmd) return malformed("unknown command \"" + words[0].text + "\" in expect");
  if (cmd->name == "expect") return malformed("expect cannot query expect");
  std::ostringstream out;
  CommandContext ctx{w, {}, out, advance};
  for (size_t i = 1; i < opAt; ++i) ctx.args.push_back(words[i].text);
  const CommandResult r = cmd->run(ctx);
  if (r.status == CommandResult::Status::Malformed) return malformed(r.message);

  std::string actual;
  if (r.status == CommandResult::Status::Failed) {
    actual = "error: " + r.message;
  } else {
    std::string text = out.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.empty()) return malformed("\"" + query + "\" prints no value to compare");
    if (text.find('\n') != std::string::npos)
      return malformed("\"" + query + "\" prints more than one value");
    actual = text;
  }
  const bool pass = r.status == CommandResult::Status::Ok && *compareValues(actual, op, expected);
  if (pass) return ExpectVerdict::Pass;
  *message = "expect failed\n  query:    " + query + "\n  expected: " + op + " " + expected +
             "\n  actual:   " + actual;
  return ExpectVerdict::Fail;
}

// ---------------------------------------------------------------- the console

Console::Console(World& world, std::function<void(int)> advance)
    : world_(world), advance_(std::move(advance)) {}

int Console::exitStatus(Outcome o) {
  switch (o) {
    case Outcome::Ok:
    case Outcome::Quit:
      return 0;
    case Outcome::ExpectFailed:
      return 1;
    case Outcome::Malformed:
      return 2;
  }
  return 2;
}

Console::Reply Console::submit(std::string_view line) {
  ++lineNo_;
  return execute(line, where_ + ":" + std::to_string(lineNo_));
}

Console::Reply Console::execute(std::string_view rawLine, const std::string& location) {
  Reply reply;
  const std::string line = trim(rawLine);
  if (line.empty() || line[0] == '#') return reply;

  auto fail = [&](Outcome o, const std::string& text) {
    reply.outcome = o;
    reply.error = printableLines(location + ": " + text) + "\n";
    return reply;
  };

  std::string err;
  auto words = splitWords(line, &err);
  if (!words) return fail(Outcome::Malformed, err);
  if (world_.hasQuit()) return fail(Outcome::Quit, "the game has quit");

  const std::string& name = (*words)[0].text;
  const Command* cmd = Commands::global().find(name);
  if (!cmd) return fail(Outcome::Malformed, "unknown command \"" + name + "\" (help lists them)");

  try {
    if (cmd->name == "expect") {
      std::vector<Word> rest(words->begin() + 1, words->end());
      std::string message;
      switch (evaluateExpect(world_, rest, advance_, &message)) {
        case ExpectVerdict::Pass:
          break;
        case ExpectVerdict::Fail:
          return fail(Outcome::ExpectFailed, message);
        case ExpectVerdict::Malformed:
          return fail(Outcome::Malformed, message);
      }
    } else {
      std::ostringstream out;
      CommandContext ctx{world_, {}, out, advance_};
      for (size_t i = 1; i < words->size(); ++i) ctx.args.push_back((*words)[i].text);
      const CommandResult r = cmd->run(ctx);
      reply.output = out.str();
      if (!reply.output.empty() && reply.output.back() != '\n') reply.output += '\n';
      // A script's words and a file's text reach the messages as they are.
      if (r.status == CommandResult::Status::Failed)
        reply.error = printableLines(location + ": error: " + r.message) + "\n";
      if (r.status == CommandResult::Status::Malformed) {
        reply.outcome = Outcome::Malformed;
        reply.error = printableLines(location + ": " + r.message) + "\n";
        return reply;
      }
    }
  } catch (const std::exception& e) {
    // Nothing a command throws is expected; stop rather than go on with a world in doubt.
    return fail(Outcome::Malformed, "error: " + name + ": " + e.what());
  }
  if (world_.hasQuit()) reply.outcome = Outcome::Quit;
  return reply;
}

int Console::run(std::istream& in, const std::string& sourceName, std::ostream& out, std::ostream& err) {
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    const Reply r = execute(line, sourceName + ":" + std::to_string(n));
    out << r.output << std::flush;
    err << r.error << std::flush;
    if (r.outcome != Outcome::Ok) return exitStatus(r.outcome);
  }
  // The end of a script closes the game the way the player would.
  if (!world_.hasQuit()) world_.quit();
  return 0;
}

}  // namespace rl
