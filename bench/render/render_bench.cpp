// Frames per second at 1280x720 under a private Xvfb with Mesa's software renderer, for a scene of 300
// shapes: the game's whole frame (events, world step, frame plan, drawing, interface, present) against
// a bare loop issuing the same GL draws from a plan made once. Also the time from process start to the
// first frame on screen, measured in fresh child processes that load and show the showcase.
//
//   render_bench                       all three
//   render_bench --first-frame-child   (internal) prints the child's first-frame time
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/view.h"
#include "platform/input/input.h"
#include "platform/render/session.h"
#include "platform/scenefile/scenefile.h"
#include "platform/scenery/spin.h"
#include "platform/ui/ui.h"
#include "render_world.h"
#include "virtual_display.h"

namespace rl {
namespace {

// 300 shapes of every primitive in front of the camera, a tenth of them spinning, on a terrain.
std::unique_ptr<World> benchWorld() {
  auto w = testing::makeRenderWorld();
  SceneObject& cam = w->createObject("Camera");
  cam.setLocalPosition({0, 12, 20});
  cam.setLocalEulerAngles({-12, 0, 0});
  cam.addComponent<Camera>().farClip = 400;
  SceneObject& ground = w->createObject("Terrain");
  Shape& t = ground.addComponent<Shape>();
  t.primitive = "terrain";
  t.size = {400, 30, 400};
  t.terrainResolution = 96;
  t.color = {0.35f, 0.5f, 0.25f, 1};
  const char* prims[] = {"box", "sphere", "capsule", "cylinder", "cone"};
  Random& rnd = w->random();
  for (int i = 0; i < 299; ++i) {
    SceneObject& o = w->createObject("Thing " + std::to_string(i));
    o.setLocalPosition({(i % 20 - 10) * 4.0f, 1.5f + (i / 100) * 4.0f, -((i / 20) % 5) * 8.0f - 10});
    Shape& s = o.addComponent<Shape>();
    s.primitive = prims[i % 5];
    s.size = {1.2f, 2.0f, 1.2f};
    s.color = {rnd.range(0.2f, 1.0f), rnd.range(0.2f, 1.0f), 0.4f, 1};
    if (i % 10 == 0) o.addComponent<Spin>().degreesPerSecond = 90;
  }
  return w;
}

WindowOptions benchOptions() {
  WindowOptions o;
  o.width = 1280;
  o.height = 720;
  o.vsync = false;  // the benchmark measures how fast frames can be made, not the display rate
  return o;
}

struct Shared {
  double gameFrame = 0, bareFrame = 0;  // mean seconds per frame of the last run of each
  std::unique_ptr<testing::VirtualDisplay> display;
  std::unique_ptr<World> world;
  std::unique_ptr<WindowSession> session;
};
Shared& shared() {
  static Shared s;
  return s;
}

bool ready(benchmark::State& state) {
  Shared& s = shared();
  if (!s.display) s.display = std::make_unique<testing::VirtualDisplay>(1280, 720);
  if (!s.display->ok()) {
    state.SkipWithError(("no virtual display: " + s.display->why()).c_str());
    return false;
  }
  if (!s.session) {
    s.world = benchWorld();
    s.session = std::make_unique<WindowSession>(*s.world, benchOptions(), nullptr, nullptr);
    if (!s.session->open()) {
      state.SkipWithError("the window did not open");
      return false;
    }
    // The software renderer compiles its shader variants on first use; keep that out of both loops.
    for (int i = 0; i < 10; ++i) s.session->frame();
  }
  return true;
}

void BM_GameFrame(benchmark::State& state) {
  if (!ready(state)) return;
  WindowSession& s = *shared().session;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    s.frame();
    glFinish();
  }
  shared().gameFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                       static_cast<double>(state.iterations());
  state.counters["fps"] = 1 / shared().gameFrame;
  state.counters["draws"] = static_cast<double>(s.renderer().drawCalls());
}

void BM_BareGlLoop(benchmark::State& state) {
  if (!ready(state)) return;
  WindowSession& s = *shared().session;
  const int w = s.drawableWidth(), h = s.drawableHeight();
  const FramePlan plan = planFrame(s.world(), static_cast<float>(w) / h, s.meshes());
  GlRenderer& r = s.renderer();
  r.syncMeshes(s.meshes());
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    r.draw(plan, s.meshes(), w, h);
    s.present();
    glFinish();
  }
  shared().bareFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                       static_cast<double>(state.iterations());
  state.counters["fps"] = 1 / shared().bareFrame;
  state.counters["draws"] = static_cast<double>(r.drawCalls());
}

// Runs this program again as a fresh process that shows the showcase, and reads its first-frame time.
double childFirstFrame() {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  char self[] = "/proc/self/exe";
  char flag[] = "--first-frame-child";
  char* argv[] = {self, flag, nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, "/proc/self/exe", &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return -1;
  }
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::atof(out.c_str());
}

void BM_StartToFirstFrame(benchmark::State& state) {
  if (!ready(state)) return;
  std::vector<double> times;
  for (auto _ : state) {
    const double t = childFirstFrame();
    if (t < 0) {
      state.SkipWithError("the child did not show a frame");
      return;
    }
    times.push_back(t);
    state.SetIterationTime(t);
  }
  std::sort(times.begin(), times.end());
  state.counters["median_s"] = times[times.size() / 2];
  state.counters["min_s"] = times.front();
}

BENCHMARK(BM_BareGlLoop)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int firstFrameChild() {
  auto w = testing::makeRenderWorld();
  if (!installContent(*w, RL_SOURCE_DIR "/content").empty()) return 1;
  const SceneEntry* s = w->sceneByIndex(0);
  if (!s || !w->openSceneNow(*s).empty()) return 1;
  WindowStats stats;
  WindowOptions o = benchOptions();
  o.frames = 1;
  o.stats = &stats;
  if (runWindowed(*w, o, nullptr) != 0 || stats.framesPresented != 1) return 1;
  std::printf("%.6f\n", stats.firstFrameSeconds);
  return 0;
}

}  // namespace
}  // namespace rl

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--first-frame-child") == 0) return rl::firstFrameChild();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The ratio the targets are about: the game's frame time over the bare loop's, same run, same window.
  const auto& s = rl::shared();
  if (s.gameFrame > 0 && s.bareFrame > 0)
    std::printf("game frame %.2f ms (%.0f fps), bare loop %.2f ms (%.0f fps): ratio %.2f\n",
                s.gameFrame * 1e3, 1 / s.gameFrame, s.bareFrame * 1e3, 1 / s.bareFrame,
                s.gameFrame / s.bareFrame);
  rl::shared().session.reset();
  rl::shared().world.reset();
  rl::shared().display.reset();
  return 0;
}
