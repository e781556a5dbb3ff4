// SPDX-License-Identifier: MIT
// Real frames under a private virtual display: the showcase through runWindowed, checked from the
// screenshot it writes.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <fstream>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "platform/audio/audio.h"
#include "platform/core/registry.h"
#include "platform/core/view.h"
#include "platform/input/input.h"
#include "platform/render/window.h"
#include "platform/scenefile/scenefile.h"
#include "platform/scenery/spin.h"
#include "platform/ui/ui.h"
#include "render_world.h"
#include "virtual_display.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  glm::ivec3 at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * w + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
  // Mean colour of a band of rows.
  glm::vec3 meanRows(int y0, int y1) const {
    glm::dvec3 s(0);
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < w; ++x) s += glm::dvec3(at(x, y));
    return glm::vec3(s / double(w * (y1 - y0)));
  }
  size_t colours() const {
    std::set<int> seen;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) seen.insert(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return seen.size();
  }
};

std::optional<Image> readPng(const std::string& path) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
  if (!data) return std::nullopt;
  Image img{w, h, std::vector<unsigned char>(data, data + static_cast<size_t>(w) * h * 3)};
  stbi_image_free(data);
  return img;
}

std::unique_ptr<World> showcaseWorld() {
  auto w = testing::makeRenderWorld();
  const auto errors = installContent(*w, RL_SOURCE_DIR "/content");
  EXPECT_TRUE(errors.empty()) << errors.front();
  const SceneEntry* s = w->sceneByName("Showcase");
  EXPECT_NE(s, nullptr);
  if (s) {
    const auto open = w->openSceneNow(*s);
    EXPECT_TRUE(open.empty()) << open.front();
  }
  return w;
}

// A small window without vsync, for tests that need frames rather than pixels.
WindowOptions smallWindow(int frames) {
  WindowOptions o;
  o.width = 320;
  o.height = 180;
  o.vsync = false;
  o.frames = frames;
  return o;
}

class DisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { display_ = new testing::VirtualDisplay(1280, 720); }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    // No Xvfb on the machine: skip. Xvfb there but not coming up is a fault worth seeing.
    if (testing::VirtualDisplay::serverPath().empty())
      GTEST_SKIP() << "no virtual display: " << display_->why();
    ASSERT_TRUE(display_->ok()) << "no virtual display: " << display_->why();
    dir_ = fs::temp_directory_path() / ("rl-render-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty() && !std::getenv("RL_KEEP_SCREENSHOTS")) fs::remove_all(dir_, ec);
  }

  // Renders `frames` frames of the world at w x h and returns the screenshot.
  std::optional<Image> shoot(World& world, int w, int h, int frames, WindowStats* stats = nullptr,
                             const std::string& name = "shot.png") {
    WindowOptions o;
    o.width = w;
    o.height = h;
    o.vsync = false;
    o.frames = frames;
    o.screenshot = (dir_ / name).string();
    o.stats = stats;
    const int status = runWindowed(world, o, [](const std::string&) { return std::string(); });
    EXPECT_EQ(status, 0);
    return readPng(o.screenshot);
  }

  static testing::VirtualDisplay* display_;
  fs::path dir_;
};
testing::VirtualDisplay* DisplayTest::display_ = nullptr;

TEST_F(DisplayTest, ShowcaseShowsSkyAboveGroundWithTheInterfaceOnTop) {
  auto world = showcaseWorld();
  WindowStats stats;
  auto img = shoot(*world, 1280, 720, 4, &stats, "showcase.png");
  ASSERT_TRUE(img);
  EXPECT_EQ(img->w, 1280);
  EXPECT_EQ(img->h, 720);
  EXPECT_EQ(stats.framesPresented, 4);
  EXPECT_GT(img->colours(), 200u) << "a flat-shaded scene under fog has many shades";

  const glm::vec3 top = img->meanRows(0, 8), bottom = img->meanRows(712, 720);
  EXPECT_GT(top.b, top.r + 20) << "the sky at the top is blue";
  EXPECT_GT(glm::length(top - bottom), 60.0f) << "the ground at the bottom is not the sky";
  EXPECT_LT(bottom.b, bottom.g) << "ground, not sky";

  // The title label (white text at the top left) is drawn over the sky.
  int white = 0;
  for (int y = 20; y < 70; ++y)
    for (int x = 24; x < 400; ++x) {
      const glm::ivec3 c = img->at(x, y);
      white += c.r > 235 && c.g > 235 && c.b > 235;
    }
  EXPECT_GT(white, 150);
}

class WindowSizes : public DisplayTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(WindowSizes, ScreenshotHasTheRequestedSizeAndTheInterfaceFollows) {
  const auto [w, h] = GetParam();
  auto world = showcaseWorld();
  auto img = shoot(*world, w, h, 2);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->w, w);
  EXPECT_EQ(img->h, h);
  // The interface module was told the size: the radar sits in the top-right corner at any size.
  auto* ui = world->module<UiModule>();
  EXPECT_EQ(ui->screenWidth(), w);
  EXPECT_EQ(ui->screenHeight(), h);
  Rect radar;
  ASSERT_TRUE(ui->screenRect(*world->findAny("Canvas/Radar"), &radar));
  // Below the heading mark at its centre.
  const glm::ivec3 c =
      img->at(static_cast<int>(radar.center().x), static_cast<int>(radar.y + radar.h * 0.75f));
  EXPECT_LT(c.r, 60) << "the radar's dark face, not the sky";
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowSizes,
                         ::testing::Values(std::pair{640, 360}, std::pair{800, 600}, std::pair{1280, 720}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

// A camera at the origin looking down -Z with a red box 3 m ahead; an overlay camera whose green box
// is 6 m ahead, behind the red one.
std::unique_ptr<World> overlayWorld(Camera** overlayOut) {
  auto w = testing::makeRenderWorld();
  SceneObject& main = w->createObject("Main");
  main.addComponent<Camera>();
  SceneObject& red = w->createObject("Red");
  red.setLocalPosition({0, 0, -3});
  red.addComponent<Shape>().color = {1, 0, 0, 1};
  SceneObject& gun = w->createObject("GunCam");
  Camera& overlay = gun.addComponent<Camera>();
  overlay.overlay = true;
  overlay.depth = 1;
  SceneObject& green = w->createObject("Gun", &gun);
  green.setLocalPosition({0, 0, -6});
  green.addComponent<Shape>().color = {0, 1, 0, 1};
  *overlayOut = &overlay;
  return w;
}

TEST_F(DisplayTest, OverlayCameraDrawsItsSubtreeOverTheWorld) {
  for (bool overlayOn : {true, false}) {
    Camera* overlay = nullptr;
    auto world = overlayWorld(&overlay);
    overlay->setEnabled(overlayOn);
    auto img = shoot(*world, 320, 180, 1);
    ASSERT_TRUE(img);
    const glm::ivec3 c = img->at(160, 90);
    if (overlayOn) {
      EXPECT_GT(c.g, 2 * c.r) << "the gun view is drawn over the nearer world box";
    } else {
      EXPECT_GT(c.r, 2 * c.g) << "without the overlay the gun is just a far box, hidden behind the red one";
    }
  }
}

TEST_F(DisplayTest, FramesAdvancedFromTheGameAreWholeFrames) {
  auto world = showcaseWorld();
  EXPECT_EQ(advanceWindowFrames(3), 0) << "no window, no frames";
  int hookCalls = 0, advanced = -1;
  WindowOptions o = smallWindow(10);
  WindowStats stats;
  o.stats = &stats;
  const uint64_t before = world->frameCount();
  const int status = runWindowed(*world, o, {}, [&] {
    if (++hookCalls == 1) advanced = advanceWindowFrames(3);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(advanced, 3);
  EXPECT_EQ(stats.framesPresented, 10) << "frames advanced inside count toward the limit";
  EXPECT_EQ(world->frameCount() - before, 10u);
  EXPECT_TRUE(world->hasQuit()) << "the end of the window ends the game";
}

TEST_F(DisplayTest, ScreenshotsRequestedWhileRunningAreWrittenAndTheGameGoesOn) {
  auto world = showcaseWorld();
  EXPECT_FALSE(requestScreenshot((dir_ / "none.png").string())) << "no window, no shot";
  WindowOptions o = smallWindow(6);
  WindowStats stats;
  o.stats = &stats;
  int hookCalls = 0;
  const int status = runWindowed(*world, o, {}, [&] {
    ++hookCalls;
    if (hookCalls == 1 || hookCalls == 3) {
      EXPECT_TRUE(requestScreenshot((dir_ / (hookCalls == 1 ? "first.png" : "third.png")).string()));
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(stats.framesPresented, 6) << "a requested shot does not end the game";
  for (const char* name : {"first.png", "third.png"}) {
    const auto img = readPng((dir_ / name).string());
    ASSERT_TRUE(img) << name;
    EXPECT_EQ(img->w, 320);
    EXPECT_EQ(img->h, 180);
  }
  EXPECT_FALSE(fs::exists(dir_ / "none.png"));
}

TEST_F(DisplayTest, HelicopterRotorsTurnBetweenFrames) {
  auto world = showcaseWorld();
  SceneObject* rotor = world->findAny("Helicopter 1/MainRotor");
  ASSERT_NE(rotor, nullptr);
  const Quat before = rotor->localRotation();
  auto img = shoot(*world, 320, 180, 3);
  ASSERT_TRUE(img);
  EXPECT_LT(std::abs(glm::dot(before, rotor->localRotation())), 0.99999f);
}

void pushKey(SDL_Scancode sc, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  SDL_PushEvent(&e);
}

void pushText(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
  SDL_PushEvent(&e);
}

// The player's way in: backquote opens the console, a typed line and Enter reach the console's
// submit, and its answer shows in the scrollback; keys typed meanwhile do not reach the game.
TEST_F(DisplayTest, BackquoteOpensTheConsoleAndEnterSubmitsTheLine) {
  auto world = showcaseWorld();
  std::vector<std::string> submitted;
  int frame = 0;
  bool gameSawW = false;
  auto* input = world->module<InputModule>();
  WindowOptions o;
  o.width = 640;
  o.height = 360;
  o.vsync = false;
  o.frames = 14;
  o.screenshot = (dir_ / "console.png").string();
  const int status = runWindowed(
      *world, o,
      [&](const std::string& line) {
        submitted.push_back(line);
        return std::string("fine\n");
      },
      [&] {
        gameSawW = gameSawW || input->keyHeld(Key::W);
        switch (++frame) {
          case 1:
            pushKey(SDL_SCANCODE_GRAVE, true);
            pushText("`");
            break;
          case 2:
            pushKey(SDL_SCANCODE_GRAVE, false);
            break;
          case 4:
            pushKey(SDL_SCANCODE_W, true);
            pushText("w");
            pushText("ho");
            break;
          case 5:
            pushKey(SDL_SCANCODE_W, false);
            break;
          case 7:
            pushKey(SDL_SCANCODE_RETURN, true);
            break;
          case 8:
            pushKey(SDL_SCANCODE_RETURN, false);
            break;
          default:
            break;
        }
      });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(submitted, std::vector<std::string>{"who"}) << "the backquote is not typed into the line";
  EXPECT_FALSE(gameSawW) << "typing at the console is not playing";
  auto img = readPng(o.screenshot);
  ASSERT_TRUE(img);
  // The console's dark panel covers the top of the screen, where the sky would be.
  const glm::vec3 top = img->meanRows(30, 40);
  EXPECT_LT(top.b, 90);
  // and nothing else: below it the scene shows (green ground).
  const glm::vec3 below = img->meanRows(200, 210);
  EXPECT_GT(below.g, below.b + 30);
}

// The settings screen's fullscreen switch takes effect in the running window, and back.
TEST_F(DisplayTest, FullscreenFromTheSettingsAppliesAtOnce) {
  auto world = showcaseWorld();
  SettingsModule& settings = installSettings(*world, "", Settings{});
  WindowStats stats;
  WindowOptions o = smallWindow(12);
  o.stats = &stats;
  std::vector<int> widths;
  std::vector<bool> full;
  int frame = 0;
  const int status = runWindowed(*world, o, {}, [&] {
    widths.push_back(stats.drawableWidth);
    full.push_back((SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                   SDL_WINDOW_FULLSCREEN_DESKTOP);
    Settings s = settings.settings();
    if (++frame == 2 || frame == 4) {
      s.fullscreen = frame == 2;
      settings.change(s);
    }
  });
  EXPECT_EQ(status, 0);
  ASSERT_EQ(widths.size(), 12u);
  EXPECT_EQ(widths[1], 320) << "windowed at first";
  EXPECT_FALSE(full[1]);
  EXPECT_EQ(widths[3], 1280) << "the whole virtual screen";
  EXPECT_TRUE(full[3]);
  // Without a window manager the X server keeps the size; the window is no longer fullscreen.
  EXPECT_FALSE(full[5]) << "and back";
}

// A game controller plugged in while the game runs is taken up, its buttons and sticks reach the
// input module, and unplugging it lets go of them. SDL's virtual controller stands in for a real one.
TEST_F(DisplayTest, AGameControllerPluggedInAndOutWhileTheGameRuns) {
  auto world = showcaseWorld();
  InputModule& in = *world->module<InputModule>();
  WindowOptions o = smallWindow(12);
  int frame = 0, device = -1;
  SDL_Joystick* stick = nullptr;
  std::string seen;
  const int status = runWindowed(*world, o, {}, [&] {
    ++frame;
    seen += in.padConnected() ? (in.padHeld(PadButton::A) ? 'A' : 'c') : '-';
    if (frame == 2) {
      device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
      ASSERT_GE(device, 0) << SDL_GetError();
      stick = SDL_JoystickOpen(device);
      ASSERT_NE(stick, nullptr) << SDL_GetError();
    }
    if (frame == 5) SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    if (frame == 8) {
      SDL_JoystickClose(stick);
      SDL_JoystickDetachVirtual(device);
    }
  });
  EXPECT_EQ(status, 0);
  // Plugged in at frame 2, A held from frame 5, unplugged at frame 8 (each seen a frame or two later).
  EXPECT_EQ(seen.substr(0, 2), "--");
  EXPECT_NE(seen.find("cA"), std::string::npos) << seen;
  EXPECT_EQ(seen.back(), '-') << seen;
  EXPECT_FALSE(in.padHeld(PadButton::A));
}

// Sticks and triggers through SDL's own game controllers, as a player's pad sends them: the right
// stick aims, the left trigger zooms, the right trigger fires; a second pad waits while the first is
// in, takes over when it is pulled out (with what it holds already), and pulling the last out
// centres everything.
TEST_F(DisplayTest, PadSticksAndTriggersDriveTheGameAndASecondPadTakesOver) {
  auto world = showcaseWorld();
  InputModule& in = *world->module<InputModule>();
  WindowOptions o = smallWindow(24);
  struct Pad {
    int device = -1;
    SDL_Joystick* stick = nullptr;
  };
  Pad first, second;
  auto plug = [](Pad& p) {
    p.device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(p.device, 0) << SDL_GetError();
    p.stick = SDL_JoystickOpen(p.device);
    ASSERT_NE(p.stick, nullptr) << SDL_GetError();
    // Triggers at rest: the bottom of the raw range.
    SDL_JoystickSetVirtualAxis(p.stick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(p.stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  };
  auto unplug = [](Pad& p) {
    const int device = SDL_JoystickInstanceID(p.stick);
    SDL_JoystickClose(p.stick);
    // Detached by its index among the joysticks of now.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == device) SDL_JoystickDetachVirtual(i);
    p.stick = nullptr;
  };
  struct Seen {
    bool connected = false, zoom = false, fire = false;
    float aimX = 0, rightX = 0, leftTrigger = 0;
  };
  std::map<int, Seen> seen;
  int frame = 0;
  const int status = runWindowed(*world, o, {}, [&] {
    ++frame;
    seen[frame] = {in.padConnected(), in.actionHeld(Action::Zoom), in.actionHeld(Action::Fire),
                   in.aimDelta().x,   in.padAxis(PadAxis::RightX), in.padAxis(PadAxis::LeftTrigger)};
    if (frame == 2) plug(first);
    if (frame == 4) {
      SDL_JoystickSetVirtualAxis(first.stick, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
      SDL_JoystickSetVirtualAxis(first.stick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
      SDL_JoystickSetVirtualAxis(first.stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    }
    if (frame == 8) {
      plug(second);
      SDL_JoystickSetVirtualAxis(second.stick, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    }
    if (frame == 10) SDL_JoystickSetVirtualAxis(first.stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    if (frame == 12) unplug(first);
    if (frame == 16) SDL_JoystickSetVirtualAxis(second.stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    if (frame == 19) unplug(second);
  });
  EXPECT_EQ(status, 0);
  // Events reach the game a frame or two after they are sent; each check leaves room for that.
  EXPECT_FALSE(seen[2].connected);
  const Seen& held = seen[7];
  EXPECT_TRUE(held.connected);
  EXPECT_GT(held.aimX, 0) << "the right stick aims right";
  EXPECT_GT(held.rightX, 0.99f);
  EXPECT_TRUE(held.zoom) << "the left trigger zooms";
  EXPECT_GT(held.leftTrigger, 0.99f);
  EXPECT_TRUE(held.fire) << "the right trigger fires";
  const Seen& waiting = seen[11];
  EXPECT_GT(waiting.aimX, 0) << "the second pad's stick does nothing while the first is in";
  EXPECT_FALSE(waiting.fire) << "the first pad's trigger let go";
  EXPECT_TRUE(waiting.zoom);
  const Seen& tookOver = seen[15];
  EXPECT_TRUE(tookOver.connected) << "the second pad takes over";
  EXPECT_LT(tookOver.aimX, 0) << "with the stick it holds already";
  EXPECT_LT(tookOver.rightX, -0.99f);
  EXPECT_FALSE(tookOver.zoom) << "the first pad's trigger is not the second's";
  EXPECT_TRUE(seen[18].fire);
  const Seen& out = seen[22];
  EXPECT_FALSE(out.connected);
  EXPECT_EQ(out.aimX, 0) << "unplugged: the sticks are centred";
  EXPECT_EQ(out.rightX, 0);
  EXPECT_FALSE(out.fire) << "and the triggers let go";
  EXPECT_FALSE(out.zoom);
}

// The window labels keys by the display's keyboard layout (the virtual display's is US English);
// once it closes the labels are the plain ones again.
TEST_F(DisplayTest, KeysReadAsTheLayoutLabelsThemWhileTheWindowIsOpen) {
  auto world = showcaseWorld();
  InputModule& in = *world->module<InputModule>();
  WindowOptions o = smallWindow(3);
  const std::vector<std::pair<Key, const char*>> labels = {
      {Key::A, "A"},     {Key::LeftShift, "Left Shift"}, {Key::Digit0, "0"},         {Key::Backquote, "`"},
      {Key::F12, "F12"}, {Key::Escape, "Escape"},        {Key::PageDown, "PageDown"}};
  std::vector<std::string> seen;
  const int status = runWindowed(*world, o, {}, [&] {
    if (seen.empty())
      for (const auto& [key, label] : labels) seen.push_back(in.controlLabel(Control::ofKey(key)));
  });
  EXPECT_EQ(status, 0);
  ASSERT_EQ(seen.size(), labels.size());
  for (size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(seen[i], labels[i].second) << keyName(labels[i].first);
  EXPECT_EQ(in.controlLabel(Control::ofKey(Key::PageDown)), "Page Down")
      << "the plain label once it is closed";
}

// F12 (the default binding) puts a picture of the window in the player's pictures folder, and a
// toast names the file.
TEST_F(DisplayTest, TheScreenshotKeySavesAPictureAndNamesIt) {
  const char* old = std::getenv("XDG_PICTURES_DIR");
  const std::string kept = old ? old : "";
  setenv("XDG_PICTURES_DIR", dir_.c_str(), 1);
  auto world = showcaseWorld();
  InputModule& in = *world->module<InputModule>();
  WindowOptions o = smallWindow(6);
  int frame = 0;
  std::string toast;
  const int status = runWindowed(*world, o, {}, [&] {
    if (++frame == 2) in.pressKey(Key::F12);
    for (const DrawItem& d : world->module<UiModule>()->drawList().items)
      if (d.text.rfind("Screenshot saved: ", 0) == 0) toast = d.text;
  });
  old ? setenv("XDG_PICTURES_DIR", kept.c_str(), 1) : unsetenv("XDG_PICTURES_DIR");
  EXPECT_EQ(status, 0);
  std::vector<fs::path> pictures;
  for (const auto& e : fs::directory_iterator(dir_ / "Ridgeline")) pictures.push_back(e.path());
  ASSERT_EQ(pictures.size(), 1u) << "one press, one picture";
  EXPECT_EQ(toast, "Screenshot saved: " + pictures[0].string());
  const auto img = readPng(pictures[0].string());
  ASSERT_TRUE(img);
  EXPECT_EQ(img->w, 320);
}

TEST_F(DisplayTest, UnwritableScreenshotIsAnErrorAndTheGameStillEnds) {
  auto world = showcaseWorld();
  auto sink = std::make_shared<MemoryLogSink>();
  world->log().addSink(sink);
  WindowOptions o;
  o.width = 320;
  o.height = 180;
  o.frames = 1;
  // A regular file as the folder: no one can write there, root included.
  const std::string blocker = ::testing::TempDir() + "display_test_blocker";
  { std::ofstream(blocker) << "x"; }
  o.screenshot = blocker + "/shot.png";
  EXPECT_EQ(runWindowed(*world, o, {}), 1);
  EXPECT_TRUE(sink->contains(o.screenshot));
  EXPECT_TRUE(world->hasQuit());
}

TEST(NoDisplay, WindowThatCannotOpenIsAnErrorNotACrash) {
  const char* old = std::getenv("DISPLAY");
  const std::string saved = old ? old : "";
  setenv("DISPLAY", ":473", 1);  // nothing listens there
  auto world = testing::makeRenderWorld();
  auto sink = std::make_shared<MemoryLogSink>();
  world->log().addSink(sink);
  WindowOptions o;
  o.frames = 1;
  EXPECT_EQ(runWindowed(*world, o, {}), 1);
  bool error = false;
  for (const auto& l : sink->lines())
    error = error || (l.level == LogLevel::Error && l.text.rfind("window:", 0) == 0);
  EXPECT_TRUE(error);
  if (old)
    setenv("DISPLAY", saved.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

}  // namespace
}  // namespace rl
