// SPDX-License-Identifier: MIT
// The OpenAL back end on a loopback device: OpenAL mixes into our buffer instead of a sound card, so
// the mix can be checked on machines without one.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/openal_backend.h"

namespace rl {
namespace {

constexpr int kRate = 44100;

class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
      GTEST_SKIP() << "OpenAL without ALC_SOFT_loopback";
    open_ = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCdevice* dev = open_ ? open_(nullptr) : nullptr;
    if (!dev) GTEST_SKIP() << "no loopback device";
    const int attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                         ALC_STEREO_SOFT,
                         ALC_FORMAT_TYPE_SOFT,
                         ALC_FLOAT_SOFT,
                         ALC_FREQUENCY,
                         kRate,
                         ALC_HRTF_SOFT,
                         ALC_FALSE,
                         0};
    backend_ = std::make_unique<OpenAlBackend>(dev, attrs, 4);
    ASSERT_TRUE(backend_->ok());
    device_ = dev;
  }

  // Mixes `frames` stereo frames and returns the RMS of the left and right channels.
  std::pair<double, double> mix(int frames) {
    std::vector<float> buf(static_cast<size_t>(frames) * 2);
    render_(device_, buf.data(), frames);
    double l = 0, r = 0;
    for (int i = 0; i < frames; ++i) {
      l += buf[2 * i] * buf[2 * i];
      r += buf[2 * i + 1] * buf[2 * i + 1];
    }
    return {std::sqrt(l / frames), std::sqrt(r / frames)};
  }

  static ClipHandle tone(double seconds) {
    auto c = std::make_shared<SoundClip>();
    c->name = "tone";
    c->sampleRate = kRate;
    c->samples.resize(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < c->samples.size(); ++i)
      c->samples[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / kRate));
    return c;
  }

  VoiceRequest request(ClipHandle clip, bool spatial, Vec3 pos = Vec3(0)) {
    VoiceRequest r;
    r.clip = std::move(clip);
    r.spatial = spatial;
    r.position = pos;
    return r;
  }

  LPALCLOOPBACKOPENDEVICESOFT open_ = nullptr;
  LPALCRENDERSAMPLESSOFT render_ = nullptr;
  ALCdevice* device_ = nullptr;
  std::unique_ptr<OpenAlBackend> backend_;
};

TEST_F(Loopback, PlaysAClipUntilItEndsThenFreesTheVoice) {
  const VoiceId v = backend_->play(request(tone(0.1), false));
  ASSERT_NE(v, 0u);
  EXPECT_TRUE(backend_->playing(v));
  auto [l, r] = mix(kRate / 20);
  EXPECT_GT(l, 0.05);
  EXPECT_NEAR(l, r, 0.02) << "a sound that is not placed is centred";
  mix(kRate / 5);  // past its end
  EXPECT_FALSE(backend_->playing(v));
  backend_->update(0.25);
  EXPECT_EQ(backend_->voicesInUse(), 0u);
  auto [l2, r2] = mix(kRate / 20);
  EXPECT_LT(l2 + r2, 1e-4);
}

TEST_F(Loopback, PlacedSoundsComeFromTheirSideOfTheListener) {
  backend_->setListener({0, 0, 0}, Quat(1, 0, 0, 0));  // facing -Z, +X on the right
  const VoiceId v = backend_->play(request(tone(1), true, {3, 0, 0}));
  ASSERT_NE(v, 0u);
  auto [l, r] = mix(kRate / 20);
  EXPECT_GT(r, l * 1.5) << "left " << l << ", right " << r;
  // Turning the listener round puts it on the other side.
  backend_->setListener({0, 0, 0}, glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0)));
  mix(kRate / 20);  // the pan glides to its new place
  auto [l2, r2] = mix(kRate / 20);
  EXPECT_GT(l2, r2 * 1.5) << "left " << l2 << ", right " << r2;
}

TEST_F(Loopback, MasterAndVoiceVolumeScaleTheMix) {
  const VoiceId v = backend_->play(request(tone(1), false));
  const double full = mix(kRate / 20).first;
  backend_->updateVoice(v, 0.5f, 1, Vec3(0));
  mix(kRate / 50);  // let the gain change settle
  const double half = mix(kRate / 20).first;
  EXPECT_NEAR(half / full, 0.5, 0.1);
  backend_->setMasterVolume(0);
  mix(kRate / 50);
  EXPECT_LT(mix(kRate / 20).first, 1e-4);
}

TEST_F(Loopback, StoppedAndRunOutOfVoicesAreRefusedNotCrashed) {
  std::vector<VoiceId> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(backend_->play(request(tone(1), false)));
  for (VoiceId v : ids) EXPECT_NE(v, 0u);
  EXPECT_EQ(backend_->play(request(tone(1), false)), 0u) << "all four voices are busy";
  backend_->stop(ids[1]);
  EXPECT_FALSE(backend_->playing(ids[1]));
  EXPECT_NE(backend_->play(request(tone(1), false)), 0u) << "the stopped voice is free again";
  EXPECT_FALSE(backend_->playing(0));
  backend_->stop(12345);  // unknown voice: nothing happens
}

TEST(OpenAlDevice, NoDeviceMeansOneLogLineAndNoBackend) {
  // These machines have no sound card; where one exists the back end must simply work.
  Log log;
  auto sink = std::make_shared<MemoryLogSink>();
  log.addSink(sink);
  auto b = makeOpenAlBackend(log);
  if (b) {
    EXPECT_TRUE(sink->lines().empty());
  } else {
    ASSERT_EQ(sink->lines().size(), 1u);
    EXPECT_NE(sink->lines()[0].text.find("silent"), std::string::npos);
  }
}

}  // namespace
}  // namespace rl
