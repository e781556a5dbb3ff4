// SPDX-License-Identifier: MIT
// The console's interface commands: what they print and how they fail.
#include <sstream>

#include "platform/core/commands.h"
#include "ui_fixture.h"

namespace rl::test {
namespace {

using Status = CommandResult::Status;

struct ConsoleWorld : UiWorld {
  Commands cmds;
  ConsoleWorld() {
    declareCommands(cmds, uiFolder());
    button("Play", nullptr, {200, 80}, {-300, 0});
    button("Hidden", nullptr, {200, 80}, {300, 0});
    widget("Cover", nullptr, {300, 100}, {300, 0}).addComponent<Image>();
    auto& zoom = widget("Zoom", nullptr, {200, 20}, {0, 200}).addComponent<Slider>();
    zoom.minValue = 10;
    zoom.maxValue = 30;
    zoom.value = 30;
    widget("Bar", nullptr, {200, 20}, {0, 250}).addComponent<ScrollBar>();
    auto& target = widget("Target", nullptr, {400, 100}, {0, -200});
    target.addComponent<Label>().text = "line one\nline two";
    auto& row = widget("Row", nullptr, {400, 100}, {0, -300});
    widget("Caption", &row, {400, 100}).addComponent<Label>().text = "child text";
    world.step();
  }
  // Runs "name args..." and returns the status with the printed output in *out.
  Status run(const std::vector<std::string>& words, std::string* out, std::string* message = nullptr) {
    const Command* c = cmds.find(words.at(0));
    EXPECT_NE(c, nullptr) << words[0];
    std::ostringstream os;
    CommandContext ctx{world, {words.begin() + 1, words.end()}, os, [this](int n) {
                         for (int i = 0; i < n; ++i) world.step();
                       }};
    CommandResult r = c->run(ctx);
    *out = os.str();
    if (message) *message = r.message;
    return r.status;
  }
};

TEST(UiCommands, AnswersAndFailures) {
  struct Case {
    std::vector<std::string> words;
    Status status;
    const char* output;   // exact printed output
    const char* message;  // part of the failure message
  };
  const Case cases[] = {
      {{"press", "Play"}, Status::Ok, "", ""},
      {{"press", "Hidden"}, Status::Failed, "", "covered by Canvas/Cover"},
      {{"press", "Nobody"}, Status::Failed, "", "no object"},
      {{"press", "Target"}, Status::Failed, "", "has no button"},
      {{"press"}, Status::Malformed, "", "usage"},
      {{"slider", "Zoom", "12.5"}, Status::Ok, "", ""},
      {{"slider", "Zoom", "twelve"}, Status::Malformed, "", "not a number"},
      {{"slider", "Zoom", "nan"}, Status::Malformed, "", "not a number"},
      {{"slider", "Zoom"}, Status::Malformed, "", "usage"},
      {{"slider", "Play", "3"}, Status::Failed, "", "has no slider"},
      {{"scrollbar", "Bar", "0.75"}, Status::Ok, "", ""},
      {{"scrollbar", "Zoom", "0.75"}, Status::Failed, "", "has no scroll bar"},
      {{"text", "Target"}, Status::Ok, "line one\\nline two\n", ""},
      {{"text", "Row"}, Status::Ok, "child text\n", ""},
      {{"text", "Play"}, Status::Failed, "", "has no label"},
      {{"activity"}, Status::Ok, "false\n", ""},
      {{"screen"}, Status::Ok, "1280x720\n", ""},
      {{"screen", "0", "720"}, Status::Malformed, "", "usage"},
      {{"screen", "1280.5", "720"}, Status::Malformed, "", "usage"},
  };
  for (const Case& c : cases) {
    std::string what;
    for (auto& w : c.words) what += w + " ";
    SCOPED_TRACE(what);
    ConsoleWorld u;
    std::string out, message;
    EXPECT_EQ(u.run(c.words, &out, &message), c.status) << message;
    EXPECT_EQ(out, c.output);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(UiCommands, EffectsOnTheWidgets) {
  ConsoleWorld u;
  std::string out;
  u.run({"press", "Play"}, &out);
  u.run({"press", "Hidden"}, &out);
  EXPECT_EQ(UiRecorder::calls(), std::vector<std::string>{"Play.A"});
  u.run({"slider", "Zoom", "50"}, &out);
  EXPECT_FLOAT_EQ(u.world.findAny("Zoom")->getComponent<Slider>()->value, 30) << "clamped";
  u.run({"slider", "Zoom", "12.5"}, &out);
  EXPECT_FLOAT_EQ(u.world.findAny("Zoom")->getComponent<Slider>()->value, 12.5f);
  u.run({"scrollbar", "Bar", "-1"}, &out);
  EXPECT_FLOAT_EQ(u.world.findAny("Bar")->getComponent<ScrollBar>()->value, 0);
  u.ui.showActivity();
  u.run({"activity"}, &out);
  EXPECT_EQ(out, "true\n");
  u.run({"screen", "1920", "1080"}, &out);
  EXPECT_EQ(u.ui.screenWidth(), 1920);
  EXPECT_EQ(u.ui.screenHeight(), 1080);
  u.world.findAny("Zoom")->setActive(false);
  std::string message;
  EXPECT_EQ(u.run({"slider", "Zoom", "20"}, &out, &message), Status::Failed);
  EXPECT_NE(message.find("inactive"), std::string::npos) << message;
}

TEST(UiCommands, DrawListDumpNamesEveryItem) {
  ConsoleWorld u;
  std::string out;
  ASSERT_EQ(u.run({"drawlist"}, &out), Status::Ok);
  size_t lines = 0;
  for (char ch : out) lines += ch == '\n';
  EXPECT_EQ(lines, u.ui.drawList().items.size());
  EXPECT_NE(out.find("text Canvas/Target"), std::string::npos) << out;
  EXPECT_NE(out.find("\"line one\\nline two\""), std::string::npos) << out;
}

}  // namespace
}  // namespace rl::test
