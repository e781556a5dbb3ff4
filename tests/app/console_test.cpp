// SPDX-License-Identifier: MIT
// The console driving a world built in code: scripts, exit statuses and the built-in commands.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "app/console.h"
#include "app/probe.h"
#include "app/setup.h"
#include "platform/core/registry.h"
#include "platform/core/view.h"
#include "platform/kit/kit.h"
#include "platform/prefs/prefs.h"
#include "support/case_names.h"
#include "support/support.h"
#include "weapons/gun.h"

namespace rl {
namespace {

class QuitCounter : public Component {
 public:
  static inline int quits = 0;
  void onQuit() override { ++quits; }
};

class Quitter : public Component {
 public:
  void quit() { world().quit(); }
};

struct ScriptRun {
  int status;
  std::string out, err;
};

class ConsoleTest : public ::testing::Test {
 protected:
  World world;
  Console console{world, [this](int n) {
                    for (int i = 0; i < n && !world.hasQuit(); ++i) world.step();
                  }};

  void SetUp() override {
    registerEverything();
    Registry::global().add<QuitCounter>("TestQuitCounter");
    Registry::global().add<Quitter>("TestQuitter").op("Quit", &Quitter::quit);
    QuitCounter::quits = 0;
    installLogCapture(world);
    installPrefs(world, Prefs::inMemory());
    // Scenes from code: "Broken" fails its check, the others make one object named after the scene.
    test::FakeScenes& scenes = test::installFakeScenes(world);
    for (const char* name : {"Menu", "Game Play"})
      scenes.scenes[name] = [name](World& w) { w.createObject(std::string(name) + " Root"); };
    scenes.errors["Broken"] = {"scenes/broken.json: /objects/0/components/0: unknown component type \"Nope\"",
                               "scenes/broken.json: /objects/1: missing \"name\""};
    world.setCatalogue({{0, "Menu", "scenes/menu.json"},
                        {1, "Game Play", "scenes/play.json"},
                        {2, "Broken", "scenes/broken.json"}});
    ASSERT_TRUE(world.openSceneNow(world.catalogue()[0]).empty());
  }

  Probe& probe(const std::string& name, SceneObject* parent = nullptr) {
    return world.createObject(name, parent).addComponent<Probe>();
  }

  ScriptRun run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    const int status = console.run(in, "t.rlc", out, err);
    return {status, out.str(), err.str()};
  }
};

struct StatusCase {
  const char* what;
  const char* script;
  int status;
  const char* out;  // exact standard output
  const char* err;  // a substring of standard error ("" : standard error is empty)
};

void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.what;
}

class ConsoleStatus : public ConsoleTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ConsoleStatus, ExitStatusAndMessages) {
  probe("Player").label = "p";
  world.createObject("Hidden").setActive(false);
  const StatusCase& c = GetParam();
  const ScriptRun r = run(c.script);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(r.out, c.out);
  if (*c.err)
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  else
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ConsoleStatus,
    ::testing::Values(
        StatusCase{"passing", "# a comment\n\nframes 2\nexpect frame == 2\nframe\n", 0, "2\n", ""},
        StatusCase{"failed expect names file, line, query, expected and actual",
                   "frames 2\nexpect frame == 3\n", 1, "",
                   "t.rlc:2: expect failed\n  query:    frame\n  expected: == 3\n  actual:   2\n"},
        StatusCase{"a failed expect stops the script", "expect frame == 1\nframe\n", 1, "", "t.rlc:1:"},
        StatusCase{"unknown command", "frames 1\n\nbogus 3\nframe\n", 2, "",
                   "t.rlc:3: unknown command \"bogus\""},
        StatusCase{"a script's stray byte reaches the message escaped", "bogus\xff 3\n", 2, "",
                   "t.rlc:1: unknown command \"bogus\\xFF\" (help"},
        StatusCase{"and its control characters",
                   "get Nob\x1b"
                   "dy Probe.pings\n",
                   0, "", "t.rlc:1: error: no object named \"Nob\\x1Bdy\""},
        StatusCase{"bad argument", "frames two\n", 2, "", "t.rlc:1: frames needs a whole number"},
        StatusCase{"wrong number of arguments", "frames\n", 2, "", "t.rlc:1: usage: frames <n>"},
        StatusCase{"unterminated quote", "active \"Player\n", 2, "", "t.rlc:1: unterminated quote"},
        StatusCase{"unknown operation", "call Probe.Nope\n", 2, "", "Probe has no operation \"Nope\""},
        StatusCase{"a failed command prints an error and goes on",
                   "get Nobody Probe.pings\nframes 1\nframe\n", 0, "1\n",
                   "t.rlc:1: error: no object named \"Nobody\""},
        StatusCase{"a failed query fails the expect", "expect get Nobody Probe.pings == 0\n", 1, "",
                   "actual:   error: no object named \"Nobody\""},
        StatusCase{"a query must print a value", "expect frames 1 == 1\n", 2, "", "prints no value"},
        StatusCase{"expect without operator", "expect frame 3\n", 2, "", "needs an operator"},
        StatusCase{"quoted operator is a value", "expect frame \"==\" 0\n", 2, "", "t.rlc:1:"},
        StatusCase{"quit ends the script", "quit\nbogus\n", 0, "", ""},
        StatusCase{"inactive objects are found", "active Hidden\nexists Hidden\nexists Nobody\n", 0,
                   "false\ntrue\nfalse\n", ""},
        StatusCase{"unknown scene", "open Nowhere\n", 2, "", "no scene \"Nowhere\""},
        StatusCase{"a time scale past infinity as a float", "timescale 1e39\ntimescale\n", 2, "",
                   "t.rlc:1: timescale needs a number from 0 to 100"},
        StatusCase{"a time scale of a hundred million", "timescale 1e8\n", 2, "",
                   "t.rlc:1: timescale needs a number from 0 to 100"},
        StatusCase{"the largest time scale", "timescale 100\nframes 3\ntimescale\n", 0, "100\n", ""},
        StatusCase{"a scene with errors lists every one", "open 2\n", 2, "",
                   "scenes/broken.json: /objects/0/components/0: unknown component type \"Nope\"\n  "
                   "scenes/broken.json: /objects/1: missing \"name\""}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(ConsoleTest, ProbeSeesItsDelayedCallAndRoutineOnTheirFrames) {
  Probe& p = probe("Game Play");
  p.label = "a";
  p.delay = 0.25f;
  p.routineWait = 0.5f;
  // Frame 1 starts it at time 1/60: the ping is due at 16/60, the routine at 31/60.
  const ScriptRun r =
      run("frames 15\n"
          "expect get \"Game Play\" Probe.pings == 0\n"
          "frames 1\n"
          "expect get \"Game Play\" Probe.pings == 1\n"
          "expect get \"Game Play\" Probe.routineDone == false\n"
          "frames 14\n"
          "expect get \"Game Play\" Probe.routineDone == false\n"
          "frames 1\n"
          "expect get \"Game Play\" Probe.routineDone == true\n"
          "log\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "probe a: ping at frame 16, time 0.267\nprobe a: routine at frame 31, time 0.517\n");
}

TEST_F(ConsoleTest, CallGoesToTheFirstActiveComponentOrTheNamedObject) {
  world.createObject("Off").setActive(false);
  world.findAny("Off")->addComponent<Probe>();
  probe("First");
  probe("Second");
  const ScriptRun r =
      run("call Probe.Add 2\n"
          "call Second:Probe.Add 5\n"
          "call \"Second\":Probe.Ping\n"
          "get Off Probe.pings\n"
          "get First Probe.pings\n"
          "get Second Probe.pings\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0\n2\n6\n");
}

TEST_F(ConsoleTest, CallChecksTheOperationAndItsArgument) {
  probe("P");
  world.createObject("Bare");
  for (const char* line : {"call Probe.Add", "call Probe.Ping 3", "call Probe.Add x",
                           "call Probe.Add 9999999999", "call NoType.Ping", "call Camera.Nothing",
                           "call TestQuitCounter.Nothing", "call :Probe.Ping", "call Probe"}) {
    const Console::Reply r = console.submit(line);
    EXPECT_EQ(r.outcome, Console::Outcome::Malformed) << line;
  }
  // Nothing to call it on: an error line, and the script goes on.
  for (const char* line : {"call Bare:Probe.Ping", "call Nobody:Probe.Ping"}) {
    const Console::Reply r = console.submit(line);
    EXPECT_EQ(r.outcome, Console::Outcome::Ok) << line;
    EXPECT_NE(r.error.find("error:"), std::string::npos) << line;
  }
  EXPECT_EQ(console.submit("get P Probe.pings").output, "0\n");
}

struct SetCase {
  const char* setting;
  const char* value;
  const char* printed;  // by get afterwards; null: the set is malformed and nothing changes
};

void PrintTo(const SetCase& c, std::ostream* os) {
  *os << c.setting << " " << c.value;
}

class ConsoleSet : public ConsoleTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(ConsoleSet, SetThenGet) {
  auto& o = world.createObject("Sign Post");
  o.addComponent<Probe>().label = "before";
  o.addComponent<Shape>();
  o.addComponent<Gun>();
  o.addComponent<ActionCamera>();
  const SetCase& c = GetParam();
  const std::string object = "\"Sign Post\"";
  const Console::Reply before = console.submit("get " + object + " " + c.setting);
  const Console::Reply set = console.submit("set " + object + " " + c.setting + " " + c.value);
  const Console::Reply after = console.submit("get " + object + " " + c.setting);
  if (c.printed) {
    EXPECT_EQ(set.outcome, Console::Outcome::Ok) << set.error;
    EXPECT_EQ(after.output, std::string(c.printed) + "\n");
  } else {
    EXPECT_EQ(set.outcome, Console::Outcome::Malformed);
    EXPECT_EQ(after.output, before.output);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ConsoleSet,
    ::testing::Values(SetCase{"Probe.label", "\"Game Play\"", "Game Play"},
                      SetCase{"Probe.label", "two words", "two words"},
                      // A number for a string setting is its text.
                      SetCase{"Probe.label", "12", "12"}, SetCase{"Probe.delay", "0.1", "0.1"},
                      SetCase{"Probe.pings", "7", "7"}, SetCase{"Probe.pings", "2.5", nullptr},
                      SetCase{"Probe.pings", "many", nullptr}, SetCase{"Probe.routineDone", "true", "true"},
                      SetCase{"Shape.size", "[1, 2, 3]", "[1,2,3]"}, SetCase{"Shape.size", "[1, 2]", nullptr},
                      SetCase{"Shape.color", "#ff0000", "#ff0000ff"}, SetCase{"Shape.nothing", "1", nullptr},
                      SetCase{"Nope.size", "1", nullptr},
                      // Out of range is an error, however large the number: nothing wraps or overflows.
                      SetCase{"Probe.pings", "18446744073709551615", nullptr},
                      SetCase{"Probe.pings", "9223372036854775808", nullptr},
                      SetCase{"Probe.pings", "4294967297", nullptr},
                      SetCase{"Probe.pings", "-2147483648", "-2147483648"},
                      SetCase{"Gun.AmmoIn", "18446744073709551615", nullptr},
                      SetCase{"Probe.delay", "1e39", nullptr}, SetCase{"Shape.size", "[1, 1e39, 1]", nullptr},
                      // Declared ranges of count-like settings and the slow-motion time scale.
                      SetCase{"Gun.BulletNum", "2147483647", nullptr},
                      SetCase{"Gun.BulletNum", "-1", nullptr}, SetCase{"Gun.BulletNum", "1000", "1000"},
                      SetCase{"Gun.ClipSize", "2000000", nullptr},
                      SetCase{"Shape.terrainResolution", "2147483647", nullptr},
                      SetCase{"ActionCamera.slowMotion", "3e38", nullptr},
                      SetCase{"ActionCamera.slowMotion", "100.5", nullptr},
                      SetCase{"ActionCamera.slowMotion", "0.5", "0.5"}),
    ::rl::test::ByPrint());

TEST_F(ConsoleTest, GetAndSetOnAMissingComponentFailAndGoOn) {
  world.createObject("Bare");
  const ScriptRun r = run("get Bare Probe.pings\nset Bare Probe.pings 1\nexists Bare\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "true\n");
  EXPECT_NE(r.err.find("t.rlc:1: error: Bare has no Probe"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("t.rlc:2: error: Bare has no Probe"), std::string::npos) << r.err;
}

TEST_F(ConsoleTest, ObjectsByPathAndCountsOfActiveOnes) {
  auto& canvas = world.createObject("Canvas");
  auto& menu = world.createObject("Pause Menu", &canvas);
  menu.setActive(false);
  for (const char* n : {"E1", "E2", "E3"}) world.createObject(n).setTag("Enemy");
  world.findAny("E2")->setActive(false);
  canvas.addComponent<Probe>();
  menu.addComponent<Probe>();
  const ScriptRun r =
      run("active \"Canvas/Pause Menu\"\n"
          "exists Canvas/Nothing\n"
          "count tag Enemy\n"
          "count type Probe\n"
          "count tag Nobody\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "false\nfalse\n2\n1\n0\n");
}

TEST_F(ConsoleTest, OpenByIndexOrNameAndScenePrintsIt) {
  const ScriptRun r = run("scene\nopen 1\nscene\nopen Menu\nscene\nexists \"Game Play Root\"\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0 Menu\n1 Game Play\n0 Menu\nfalse\n");
}

TEST_F(ConsoleTest, BrokenSceneLeavesTheOpenSceneInPlace) {
  console.submit("open 2");
  EXPECT_EQ(console.submit("scene").output, "0 Menu\n");
  EXPECT_TRUE(world.findAny("Menu Root"));
}

TEST_F(ConsoleTest, SecondsCoverTheTimeInWholeFrames) {
  // 4.15 / (1/60) is 249.00000000000003 in doubles: still 249 frames. A sliver of a frame is a whole one.
  const ScriptRun r = run("seconds 4.15\nframe\nseconds 0.001\nframe\nseconds 0\nframe\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "249\n250\n250\n");
}

TEST_F(ConsoleTest, TimescalePrintsSetsAndScalesGameTime) {
  const ScriptRun r =
      run("timescale\n"
          "timescale 0.5\n"
          "timescale\n"
          "frames 6\n"
          "expect time == 0.05\n"
          "timescale -1\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "1\n0.5\n");
  EXPECT_NE(r.err.find("t.rlc:6:"), std::string::npos) << r.err;
}

TEST_F(ConsoleTest, PrefsReadWriteAndBadValues) {
  const ScriptRun r =
      run("prefs Score\n"
          "setprefs Score 120\n"
          "setprefs score -5\n"
          "prefs Score\n"
          "prefs score\n"
          "flush\n"
          "setprefs Score 2147483648\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "0\n120\n-5\n");
  EXPECT_NE(r.err.find("t.rlc:7: setprefs: \"2147483648\" is not a 32-bit integer"), std::string::npos)
      << r.err;
}

TEST(ConsoleWithoutServices, PrefsAndLogFailWithoutStopping) {
  registerEverything();
  World w;
  Console c(w, nullptr);
  for (const char* line : {"prefs Score", "setprefs Score 1", "flush", "log", "logged x", "frames 1"}) {
    const Console::Reply r = c.submit(line);
    EXPECT_EQ(r.outcome, Console::Outcome::Ok) << line;
    EXPECT_NE(r.error.find("error:"), std::string::npos) << line;
  }
}

TEST_F(ConsoleTest, LogPrintsOnlyNewLinesWithTheirLevel) {
  world.log().info("first");
  world.log().warning("careful");
  world.log().error("broken");
  EXPECT_EQ(console.submit("log").output, "first\nwarning: careful\nerror: broken\n");
  world.log().info("second");
  EXPECT_EQ(console.submit("log").output, "second\n");
  EXPECT_EQ(console.submit("log").output, "");
  // logged looks at everything since the start, read or not.
  EXPECT_EQ(console.submit("logged care").output, "true\n");
  EXPECT_EQ(console.submit("logged \"first second\"").output, "false\n");
}

TEST_F(ConsoleTest, QuitRunsTheQuitHooksOnceAndEndsTheRun) {
  world.createObject("Q").addComponent<QuitCounter>();
  const ScriptRun r = run("quit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(QuitCounter::quits, 1);
  EXPECT_TRUE(world.hasQuit());
  EXPECT_EQ(console.submit("frame").outcome, Console::Outcome::Quit);
}

TEST_F(ConsoleTest, TheEndOfAScriptQuitsTheGame) {
  world.createObject("Q").addComponent<QuitCounter>();
  EXPECT_EQ(run("frames 1\n").status, 0);
  EXPECT_EQ(QuitCounter::quits, 1);
}

TEST_F(ConsoleTest, QuitFromGameCodeEndsTheScript) {
  // A Quitter quits the game from its delayed call in frame 3; the frames after it and the rest of the
  // script do not run.
  world.createObject("Q").addComponent<Quitter>().callLater("Quit", 2.5 / 60);
  const ScriptRun r = run("frames 10\nframe\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(world.frameCount(), 3u);
}

TEST_F(ConsoleTest, SubmitNumbersLinesAndGoesOnAfterErrors) {
  console.setSourceName("prompt");
  EXPECT_EQ(console.submit("frames 1").outcome, Console::Outcome::Ok);
  const Console::Reply bad = console.submit("bogus");
  EXPECT_EQ(bad.outcome, Console::Outcome::Malformed);
  EXPECT_EQ(bad.error.rfind("prompt:2: ", 0), 0u) << bad.error;
  const Console::Reply failed = console.submit("expect frame == 5");
  EXPECT_EQ(failed.outcome, Console::Outcome::ExpectFailed);
  EXPECT_EQ(failed.error.rfind("prompt:3: ", 0), 0u) << failed.error;
  const Console::Reply ok = console.submit("frame");
  EXPECT_EQ(ok.outcome, Console::Outcome::Ok);
  EXPECT_EQ(ok.output, "1\n");
  EXPECT_EQ(ok.error, "");
}

TEST_F(ConsoleTest, HelpListsEveryCommandAndDescribesOne) {
  const std::string all = console.submit("help").output;
  for (const Command* c : Commands::global().all())
    EXPECT_NE(all.find(c->usage), std::string::npos) << c->name;
  EXPECT_NE(console.submit("help get").output.find("example: "), std::string::npos);
  EXPECT_EQ(console.submit("help nothing").outcome, Console::Outcome::Malformed);
}

TEST(ConsoleCommands, EveryCommandIsDocumented) {
  registerEverything();
  const std::string md = commandsMarkdown(Commands::global());
  for (const Command* c : Commands::global().all()) {
    EXPECT_FALSE(c->usage.empty()) << c->name;
    EXPECT_FALSE(c->doc.empty()) << c->name;
    EXPECT_FALSE(c->example.empty()) << c->name;
    EXPECT_EQ(c->usage.rfind(c->name, 0), 0u) << c->name << ": usage should start with the name";
    EXPECT_NE(md.find("### " + c->name + "\n"), std::string::npos) << c->name;
  }
}

}  // namespace
}  // namespace rl
