// SPDX-License-Identifier: MIT
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace rl {
namespace {

using Feed = std::function<void(InputModule&)>;

// Steps the world once per letter of `frames`, feeding feeds[i] (if any) before frame i, and writes the
// state read back as one letter per frame: D down (and held), H held, U up, - nothing.
template <class Read>
std::string run(const std::vector<Feed>& feeds, size_t frames, Read read) {
  World w;
  InputModule& in = installInput(w);
  std::string out;
  for (size_t i = 0; i < frames; ++i) {
    if (i < feeds.size() && feeds[i]) feeds[i](in);
    w.step();
    out += read(in);
  }
  return out;
}

char keyLetter(const InputModule& in, Key k) {
  const bool d = in.keyDown(k), h = in.keyHeld(k), u = in.keyUp(k);
  if (d && h && !u) return 'D';
  if (h && !d && !u) return 'H';
  if (u && !d && !h) return 'U';
  if (!d && !h && !u) return '-';
  return '?';  // an impossible mix
}

char pointerLetter(const InputModule& in) {
  const bool d = in.pointerPressed(), h = in.pointerHeld(), u = in.pointerReleased();
  if (d && h && !u) return 'D';
  if (h && !d && !u) return 'H';
  if (u && !d && !h) return 'U';
  if (!d && !h && !u) return '-';
  return '?';
}

struct SwitchCase {
  const char* name;
  std::vector<Feed> feeds;
  std::string expected;
};

const Feed press = [](InputModule& in) { in.pressKey(Key::F); };
const Feed down = [](InputModule& in) { in.setKeyHeld(Key::F, true); };
const Feed up = [](InputModule& in) { in.setKeyHeld(Key::F, false); };
const Feed none;

TEST(InputKeys, SnapshotOverFrames) {
  const std::vector<SwitchCase> cases = {
      {"press: down one frame, up the next", {press}, "DU--"},
      {"held across frames, up after release", {down, none, none, up}, "DHHU-"},
      {"down and up between two frames still counts",
       {[](InputModule& in) {
         in.setKeyHeld(Key::F, true);
         in.setKeyHeld(Key::F, false);
       }},
       "DU--"},
      {"two presses queue: never two downs without an up",
       {[](InputModule& in) {
         in.pressKey(Key::F);
         in.pressKey(Key::F);
       }},
       "DUDU-"},
      {"press again while still down from a press", {press, press}, "DUDU-"},
      {"pressing a held key changes nothing", {down, press, none, up}, "DHHU-"},
      {"hold for three frames", {[](InputModule& in) { in.holdKey(Key::F, 3); }}, "DHHU-"},
      {"release of a key never down is nothing", {up}, "---"},
      {"lost focus releases what was held", {down, [](InputModule& in) { in.releaseAll(); }}, "DU-"},
      {"other keys do not touch F", {[](InputModule& in) { in.pressKey(Key::Q); }}, "---"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run(c.feeds, c.expected.size(), [](const InputModule& in) { return keyLetter(in, Key::F); }),
              c.expected)
        << c.name;
}

TEST(InputPointer, ButtonOverFrames) {
  const Feed bdown = [](InputModule& in) { in.pointerButton(true); };
  const Feed bup = [](InputModule& in) { in.pointerButton(false); };
  const std::vector<SwitchCase> cases = {
      {"press and release in separate frames", {bdown, none, bup}, "DHU-"},
      {"click between two frames",
       {[](InputModule& in) {
         in.pointerButton(true);
         in.pointerButton(false);
       }},
       "DU-"},
      {"finger 0 drives the button",
       {[](InputModule& in) { in.touch(0, 5, 5, TouchPhase::Began); }, none,
        [](InputModule& in) { in.touch(0, 5, 5, TouchPhase::Ended); }},
       "DHU-"},
      {"a tap of finger 0 between frames",
       {[](InputModule& in) {
         in.touch(0, 5, 5, TouchPhase::Began);
         in.touch(0, 5, 5, TouchPhase::Ended);
       }},
       "DU-"},
      {"other fingers leave the pointer alone",
       {[](InputModule& in) { in.touch(1, 5, 5, TouchPhase::Began); }},
       "---"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.feeds, c.expected.size(), pointerLetter), c.expected) << c.name;
}

TEST(InputPointer, PositionDeltaWheelAndLookAreForOneFrame) {
  World w;
  InputModule& in = installInput(w);
  in.pointerMove(100, 50);
  in.wheel(1);
  in.wheel(0.5f);
  in.mouseDelta(3, -2);
  in.mouseDelta(1, 1);
  w.step();
  EXPECT_EQ(in.pointerPosition(), Vec2(100, 50));
  EXPECT_EQ(in.pointerDelta(), Vec2(100, 50));
  EXPECT_FLOAT_EQ(in.wheelDelta(), 1.5f);
  EXPECT_EQ(in.mouseDelta(), Vec2(4, -1));

  in.pointerMove(110, 40);
  w.step();
  EXPECT_EQ(in.pointerDelta(), Vec2(10, -10));
  EXPECT_FLOAT_EQ(in.wheelDelta(), 0);
  EXPECT_EQ(in.mouseDelta(), Vec2(0));

  w.step();
  EXPECT_EQ(in.pointerPosition(), Vec2(110, 40)) << "the pointer stays where it was";
  EXPECT_EQ(in.pointerDelta(), Vec2(0));
}

// A component that feeds input in its frame and records what it reads.
class Reader : public Component {
 public:
  InputModule* in = nullptr;
  std::vector<bool> seen;
  void onUpdate() override {
    seen.push_back(in->keyDown(Key::Space));
    if (seen.size() == 1) in->pressKey(Key::Space);
  }
};

TEST(InputKeys, EventsFedDuringAFrameBelongToTheNext) {
  World w;
  InputModule& in = installInput(w);
  auto& r = w.createObject("reader").addComponent<Reader>();
  r.in = &in;
  for (int i = 0; i < 4; ++i) w.step();
  EXPECT_EQ(r.seen, (std::vector<bool>{false, true, false, false}));
}

std::string phases(const InputModule& in) {
  std::string s;
  for (const Touch& t : in.touches())
    s += (s.empty() ? "" : " ") + std::to_string(t.id) + ":" + std::string(touchPhaseName(t.phase));
  return s.empty() ? "-" : s;
}

// Feeds f, steps the world and records the fingers' phases of the new frame.
auto touchFrames(World& w, InputModule& in, std::vector<std::string>& got) {
  return [&](const Feed& f) {
    if (f) f(in);
    w.step();
    got.push_back(phases(in));
  };
}

TEST(InputTouches, PhasesOverFrames) {
  World w;
  InputModule& in = installInput(w);
  std::vector<std::string> got;
  auto frame = touchFrames(w, in, got);
  frame([](InputModule& i) { i.touch(0, 10, 10, TouchPhase::Began); });
  frame([](InputModule& i) {
    i.touch(0, 14, 13, TouchPhase::Moved);
    i.touch(1, 50, 50, TouchPhase::Began);
  });
  EXPECT_EQ(in.touch(0)->delta, Vec2(4, 3));
  EXPECT_EQ(in.pointerPosition(), Vec2(14, 13));
  frame(none);
  frame([](InputModule& i) { i.touch(1, 50, 50, TouchPhase::Cancelled); });
  frame([](InputModule& i) {
    i.touch(0, 14, 13, TouchPhase::Ended);
    i.touch(2, 1, 1, TouchPhase::Began);
    i.touch(2, 2, 2, TouchPhase::Ended);  // a tap within one gap: seen began, then ended
  });
  frame(none);
  frame(none);
  EXPECT_EQ(got, (std::vector<std::string>{"0:began", "0:moved 1:began", "0:stationary 1:stationary",
                                           "0:stationary 1:cancelled", "0:ended 2:began", "2:ended", "-"}));
}

// After something that covered the game closes (swallowPresses before frame 2, for 0.25 s of real
// time: frames 2 and 3 of 0.1 s), the press under way and those that begin meanwhile read idle to
// their end; what begins after it, and keys already held, read as they are.
TEST(InputSwallow, PressesAroundACloseReadIdleToTheirEnd) {
  const Feed swallow = [](InputModule& in) { in.swallowPresses(0.25); };
  auto both = [](Feed a, Feed b) {
    return [a, b](InputModule& in) {
      a(in);
      b(in);
    };
  };
  const Feed pDown = [](InputModule& in) { in.pointerButton(true); };
  const Feed pUp = [](InputModule& in) { in.pointerButton(false); };
  const Feed pTap = [](InputModule& in) {
    in.pointerButton(true);
    in.pointerButton(false);
  };
  struct Case {
    const char* name;
    bool key;  // read the key F, else the pointer
    std::vector<Feed> feeds;
    std::string expected;
  };
  const Case cases[] = {
      {"the pointer press under way", false, {pDown, none, swallow, none, pUp, pDown}, "DH---D"},
      {"a press begun in the window, held past it",
       false,
       {none, none, swallow, pDown, none, pUp, pDown},
       "------D"},
      {"a double click's second click", false, {pTap, none, both(swallow, pTap), none, pTap}, "DU--DU"},
      {"a tap after the window", false, {none, none, swallow, none, pTap}, "----DU"},
      {"a key held from before", true, {down, none, swallow, none, up}, "DHHHU-"},
      {"a key pressed in the window", true, {none, none, swallow, press, none, press}, "-----D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w{WorldConfig{1, 0.1, ""}};
    InputModule& in = installInput(w);
    std::string got;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      if (i < c.feeds.size() && c.feeds[i]) c.feeds[i](in);
      w.step();
      got += c.key ? keyLetter(in, Key::F) : pointerLetter(in);
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST(InputSwallow, FingersDownAtTheCloseOrBegunInTheWindowAreHiddenToTheirEnd) {
  World w{WorldConfig{1, 0.1, ""}};
  InputModule& in = installInput(w);
  std::vector<std::string> got;
  auto frame = touchFrames(w, in, got);
  frame([](InputModule& i) { i.touch(3, 10, 10, TouchPhase::Began); });
  frame([](InputModule& i) { i.swallowPresses(0.25); });
  EXPECT_EQ(in.touch(3), nullptr);
  frame([](InputModule& i) { i.touch(4, 20, 20, TouchPhase::Began); });
  frame([](InputModule& i) { i.touch(3, 10, 10, TouchPhase::Ended); });
  frame([](InputModule& i) { i.touch(5, 30, 30, TouchPhase::Began); });
  frame([](InputModule& i) { i.touch(4, 20, 20, TouchPhase::Ended); });
  EXPECT_EQ(got, (std::vector<std::string>{"3:began", "-", "-", "-", "5:began", "5:stationary"}));
}

TEST(InputKeys, NamesRoundTripAndAliases) {
  for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
    const Key k = static_cast<Key>(i);
    ASSERT_FALSE(keyName(k).empty()) << "key " << i << " has no name";
    EXPECT_EQ(keyFromName(keyName(k)), k) << keyName(k);
  }
  const struct {
    const char* name;
    std::optional<Key> key;
  } cases[] = {
      {"leftshift", Key::LeftShift}, {"ESCAPE", Key::Escape}, {"Back", Key::Escape},   {"7", Key::Digit7},
      {"`", Key::Backquote},         {"f11", Key::F11},       {"Return", Key::Enter},  {"", std::nullopt},
      {"LeftShiftt", std::nullopt},  {"10", std::nullopt},    {"Count", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(keyFromName(c.name), c.key) << "\"" << c.name << "\"";
}

// ---------------------------------------------------------------- console

CommandResult::Status runLine(World& w, const std::string& line, std::string* out = nullptr) {
  std::istringstream is(line);
  std::vector<std::string> words;
  for (std::string s; is >> s;) words.push_back(s);
  const Command* cmd = Commands::global().find(words.at(0));
  EXPECT_NE(cmd, nullptr) << words[0];
  if (!cmd) return CommandResult::Status::Malformed;
  std::ostringstream os;
  CommandContext ctx{w, {words.begin() + 1, words.end()}, os, [&](int n) {
                       for (int i = 0; i < n; ++i) w.step();
                     }};
  auto r = cmd->run(ctx);
  if (out) *out = os.str();
  return r.status;
}

TEST(InputCommands, ArgumentsAreChecked) {
  declareCommands(Commands::global(), inputFolder());
  World w;
  installInput(w);
  using S = CommandResult::Status;
  const struct {
    const char* line;
    S status;
  } cases[] = {
      {"key F", S::Ok},
      {"key LeftShift", S::Ok},
      {"key Nope", S::Malformed},
      {"key", S::Malformed},
      {"key F Q", S::Malformed},
      {"hold R 5", S::Ok},
      {"hold R 0", S::Malformed},
      {"hold R five", S::Malformed},
      {"pointer down", S::Ok},
      {"pointer up 10 20", S::Ok},
      {"pointer down 10", S::Malformed},
      {"pointer move 1 2", S::Ok},
      {"pointer move 1", S::Malformed},
      {"pointer move 1 nan", S::Malformed},
      {"pointer drag 1 2", S::Malformed},
      {"wheel -1.5", S::Ok},
      {"wheel up", S::Malformed},
      {"look 3 -4", S::Ok},
      {"look 3", S::Malformed},
      {"touch 0 began 10 10", S::Ok},
      {"touch 0 stationary 10 10", S::Malformed},
      {"touch -1 began 10 10", S::Malformed},
  };
  for (const auto& c : cases) EXPECT_EQ(runLine(w, c.line), c.status) << c.line;

  World bare;  // no input module: the command fails, the script goes on
  EXPECT_EQ(runLine(bare, "key F"), S::Failed);
}

TEST(InputCommands, DriveTheNextFrame) {
  declareCommands(Commands::global(), inputFolder());
  World w;
  InputModule& in = installInput(w);
  runLine(w, "key Escape");
  runLine(w, "pointer down 640 360");
  runLine(w, "look 40 -10");
  runLine(w, "wheel 2");
  EXPECT_FALSE(in.keyDown(Key::Escape)) << "nothing before the next frame";
  w.step();
  EXPECT_TRUE(in.keyDown(Key::Escape));
  EXPECT_TRUE(in.pointerPressed());
  EXPECT_EQ(in.pointerPosition(), Vec2(640, 360));
  EXPECT_EQ(in.mouseDelta(), Vec2(40, -10));
  EXPECT_FLOAT_EQ(in.wheelDelta(), 2);
  runLine(w, "pointer up");
  w.step();
  EXPECT_TRUE(in.keyUp(Key::Escape));
  EXPECT_TRUE(in.pointerReleased());
  EXPECT_EQ(in.pointerPosition(), Vec2(640, 360)) << "up without x y keeps the position";
}

}  // namespace
}  // namespace rl
