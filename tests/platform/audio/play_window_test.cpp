// SPDX-License-Identifier: MIT
// The record of plays keeps a window of the most recent ones and counts the rest, so a long run
// keeps a fixed amount of memory; what it keeps is exact, slot reuse included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_fixture.h"
#include "platform/audio/audio.h"
#include "platform/core/object.h"

namespace rl {
namespace {

class PlayWindow : public test::AudioWorld {
 protected:
  // A back end that keeps only the last 8 plays, in place of the fixture's.
  void SetUp() override {
    WorldConfig cfg;
    cfg.contentDir = content.dir();
    world = std::make_unique<World>(cfg);
    auto b = std::make_unique<NullAudioBackend>(8);
    backend = b.get();
    audio = &installAudio(*world, std::move(b));
    SceneObject& tower = world->createObject("Tower");
    SceneObject& gun = world->createObject("Gun", &tower);
    SceneObject& muzzle = world->createObject("Muzzle end", &gun);
    for (SceneObject* o : {&tower, &gun, &muzzle}) {
      auto& s = o->addComponent<AudioSource>();
      s.clip = SoundRef{"tick"};
      sources.push_back(&s);
    }
  }
  std::vector<AudioSource*> sources;
};

TEST_F(PlayWindow, KeepsTheNewestPlaysInOrderAndCountsEveryOne) {
  // Plays from paths of different lengths, so that reused slots must shrink and grow their text.
  const char* clips[] = {"beep", "tick", "long"};
  const char* paths[] = {"Tower", "Tower/Gun", "Tower/Gun/Muzzle end"};
  for (int i = 0; i < 20; ++i) {
    sources[static_cast<size_t>(i % 3)]->playOneShot(SoundRef{clips[i % 3]});
    world->step();
  }
  const auto& plays = backend->plays();
  ASSERT_EQ(plays.size(), 8u);
  EXPECT_EQ(backend->playCount(), 20u);
  for (size_t k = 0; k < plays.size(); ++k) {
    const int i = 12 + static_cast<int>(k);  // plays 12 .. 19 are the newest eight
    EXPECT_EQ(plays[k].clip, clips[i % 3]) << "kept play " << k;
    EXPECT_EQ(plays[k].sourcePath, paths[i % 3]) << "kept play " << k;
    EXPECT_EQ(plays[k].source.get(), &sources[static_cast<size_t>(i % 3)]->object());
  }
  EXPECT_EQ(plays.back().voice, 20u) << "the newest is last";
  EXPECT_LT(plays.front().time, plays.back().time);

  backend->clearPlays();
  EXPECT_TRUE(backend->plays().empty());
  sources[2]->playOneShot(SoundRef{"beep"});
  ASSERT_EQ(backend->plays().size(), 1u);
  EXPECT_EQ(backend->plays().back().sourcePath, "Tower/Gun/Muzzle end");
  EXPECT_EQ(backend->playCount(), 21u) << "clearing the window does not forget the count";
}

TEST_F(PlayWindow, TheConsoleRecordKeepsTheLastWindowBetweenReads) {
  const size_t extra = 10;
  for (size_t i = 0; i < AudioModule::kPlayedKept + extra; ++i)
    sources[i % 2]->playOneShot(SoundRef{i % 2 ? "tick" : "beep"});
  EXPECT_EQ(audio->playedCount(), AudioModule::kPlayedKept + extra);
  auto first = audio->takePlayed();
  ASSERT_EQ(first.size(), AudioModule::kPlayedKept);
  // The oldest ten went; the first kept is play number 10 (from the first source, "beep").
  EXPECT_EQ(first.front().clip, "beep");
  EXPECT_EQ(first.front().source, "Tower");
  EXPECT_EQ(first.back().clip, "tick");
  EXPECT_EQ(first.back().source, "Tower/Gun");
  EXPECT_TRUE(audio->takePlayed().empty()) << "a read takes what it returns";
  sources[2]->playOneShot(SoundRef{"long"});
  auto second = audio->takePlayed();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].clip, "long");
  EXPECT_EQ(second[0].source, "Tower/Gun/Muzzle end");
}

}  // namespace
}  // namespace rl
