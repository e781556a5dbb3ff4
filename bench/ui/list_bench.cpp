// SPDX-License-Identifier: MIT
// An interface list of rows (a button with a label each) under a canvas, scrolled so that 18 rows are
// on the screen: building the draw list and hit-testing a row, for lists of 18 rows (all in view, the
// baseline) up to 1,024 rows. A list that costs what is in view costs the same at every length.
// A frame (layout and draw list, then a hit test, which lays out again) is measured for rows placed
// one by one and for the same rows in a RowList, which lays out only the rows in view.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace rl {
namespace {

constexpr float kRowHeight = 40;
constexpr int kInView = 18;  // 720 / 40

struct ListWorld {
  std::unique_ptr<World> world = std::make_unique<World>();
  UiModule* ui = nullptr;
  SceneObject* firstInView = nullptr;
  SceneObject* fifthInView = nullptr;
};

// rows rows, scrolled so that rows [first, first + 18) fill the screen; first is halfway down the
// list, so the rows out of view lie both above and below. With rowList the list places the rows.
ListWorld makeList(int rows, bool rowList = false) {
  ListWorld l;
  World& w = *l.world;
  installInput(w);
  l.ui = &installUi(w);
  SceneObject& canvas = w.createObject("Canvas");
  canvas.addComponent<Canvas>();
  SceneObject& list = w.createObject("List", &canvas);
  auto& lr = list.addComponent<UiRect>();
  lr.anchorMin = {0, 0};
  lr.anchorMax = {1, 0};
  lr.pivot = {0, 0};
  lr.size = {0, rows * kRowHeight};
  const int first = (rows - kInView) / 2;
  list.setLocalPosition({0, -first * kRowHeight, 0});
  if (rowList) list.addComponent<RowList>().spacing = kRowHeight;
  for (int i = 0; i < rows; ++i) {
    SceneObject& row = w.createObject("Row " + std::to_string(i), &list);
    auto& r = row.addComponent<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 0};
    r.pivot = {0, 0};
    r.size = {-20, kRowHeight - 4};
    row.setLocalPosition({10, rowList ? 0 : i * kRowHeight, 0});
    row.addComponent<Button>();
    SceneObject& text = w.createObject("Text", &row);
    auto& tr = text.addComponent<UiRect>();
    tr.anchorMin = {0, 0};
    tr.anchorMax = {1, 1};
    tr.size = {0, 0};
    text.addComponent<Label>().text = "Mission " + std::to_string(i + 1) + ": the ridge at dawn";
    if (i == first) l.firstInView = &row;
    if (i == first + 4) l.fifthInView = &row;
  }
  w.step();
  return l;
}

std::map<std::string, std::map<int, double>>& results() {
  static std::map<std::string, std::map<int, double>> r;
  return r;
}

void record(benchmark::State& state, const char* what, double seconds) {
  results()[what][static_cast<int>(state.range(0))] = seconds / static_cast<double>(state.iterations());
}

void BM_ListDraw(benchmark::State& state) {
  ListWorld l = makeList(static_cast<int>(state.range(0)));
  size_t items = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const DrawList& d = l.ui->drawList();
    items = d.items.size();
    benchmark::DoNotOptimize(items);
  }
  record(state, "draw", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_ListDraw)->Arg(kInView)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_ListHitTest(benchmark::State& state) {
  ListWorld l = makeList(static_cast<int>(state.range(0)));
  // The middle of the fifth row on the screen.
  const Vec2 at(640, 4 * kRowHeight + kRowHeight / 2);
  SceneObject* hit = nullptr;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    hit = l.ui->widgetAt(at);
    benchmark::DoNotOptimize(hit);
  }
  record(state, "hit-test", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  if (!hit) state.SkipWithError("the pointer reaches no row");
}
BENCHMARK(BM_ListHitTest)->Arg(kInView)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

// One frame's interface: the layout and the draw list, and a hit test (the pointer pressed).
void BM_ListFrame(benchmark::State& state) {
  const bool rowList = state.range(1) != 0;
  ListWorld l = makeList(static_cast<int>(state.range(0)), rowList);
  const Vec2 at(640, 4 * kRowHeight + kRowHeight / 2);
  SceneObject* hit = nullptr;
  size_t items = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    items = l.ui->drawList().items.size();
    hit = l.ui->widgetAt(at);
    benchmark::DoNotOptimize(items);
    benchmark::DoNotOptimize(hit);
  }
  record(state, rowList ? "frame, RowList" : "frame, rows placed one by one",
         std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  state.counters["items"] = static_cast<double>(items);
  if (hit != l.fifthInView) state.SkipWithError("the pointer reaches another row than the fifth in view");
}
BENCHMARK(BM_ListFrame)
    ->ArgsProduct({{kInView, 128, 1024}, {0, 1}})
    ->ArgNames({"rows", "rowList"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rl

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Each length against the list whose rows are all in view, same run.
  for (auto& [what, byRows] : rl::results()) {
    const auto base = byRows.find(rl::kInView);
    if (base == byRows.end() || base->second <= 0) continue;
    std::printf("%s, 18 rows in view:", what.c_str());
    for (auto& [rows, t] : byRows) std::printf("  %d rows %.2f us (x%.2f)", rows, t * 1e6, t / base->second);
    std::printf("\n");
  }
  return 0;
}
