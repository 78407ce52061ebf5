// Mixing audio sources into a buffer, without a device.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/audio_mixer.h"

using namespace eng;

namespace {

// A constant-level clip makes gains readable straight off the buffer.
ClipPtr dc_clip(float seconds, float level = 0.5f, int rate = 1000) {
  // One sample per output frame when the rate equals the mixer's 1000 Hz, so seconds times 1000
  // gives a frame index: 0.1 s is 100 samples, ending before frame 100.
  auto c = std::make_shared<AudioClip>();
  c->name = "dc";
  c->sample_rate = rate;
  c->samples.assign(static_cast<std::size_t>(seconds * static_cast<float>(rate)), AudioClip::quantise(level));
  return c;
}

// A world with an audio system and a listener at the origin, rendered by hand in place of a
// device. Members are built in order, so the mixer has to stand before the system that takes it.
struct MixFixture : ::testing::Test {
  World world;
  AudioMixer mixer{1000};
  AudioSystem system{mixer};
  GameObject* listener = nullptr;
  void SetUp() override {
    world.add_system(&system);
    listener = world.create("Listener");
    listener->add<AudioListener>();
  }
  // Does not start the source: tests set its fields first and then call play(). The object belongs
  // to the world; the returned pointer is only borrowed.
  AudioSource* source(Vec3 pos, ClipPtr clip) {
    GameObject* o = world.create("Source");
    o->set_position(pos);
    auto* s = o->add<AudioSource>();
    s->clip = std::move(clip);
    return s;
  }
  // Mixes n frames after a world frame; returns the interleaved buffer.
  std::vector<float> mix(int n, bool run_frame = true) {
    if (run_frame) world.frame();
    // Two floats per frame, left then right: frame i is at 2 * i and 2 * i + 1, so b[100] and
    // b[101] are both ears of frame 50.
    std::vector<float> buf(static_cast<std::size_t>(n) * 2);
    mixer.render(buf.data(), n);
    return buf;
  }
};

TEST_F(MixFixture, VolumeAndMuteScaleTheClip) {
  auto* s = source({0, 0, 0}, dc_clip(10));
  s->volume = 0.5f;
  s->loop = true;
  s->play();
  auto b = mix(100);
  // Clip level 0.5 times volume 0.5. A new voice starts at its full gain, so the first block can
  // be read at once.
  EXPECT_NEAR(b[100], 0.25f, 1e-4f);
  EXPECT_NEAR(b[101], 0.25f, 1e-4f);
  s->mute = true;
  mix(100);  // gains glide to zero over this block
  b = mix(100);
  EXPECT_NEAR(b[50], 0.0f, 1e-6f);
  s->mute = false;
  s->volume = 1.0f;
  mix(100);
  b = mix(100);
  EXPECT_NEAR(b[50], 0.5f, 1e-4f);
}

TEST_F(MixFixture, SourcesAddUpAndClipAtFullScale) {
  for (int i = 0; i < 3; ++i) {
    auto* s = source({0, 0, 0}, dc_clip(1, 0.3f));
    s->play();
  }
  // Three times 0.3 is 0.9, still below full scale; the fourth source brings the sum to 1.2, which
  // is held at 1.
  auto b = mix(10);
  EXPECT_NEAR(b[4], 0.9f, 1e-4f);
  source({0, 0, 0}, dc_clip(1, 0.3f))->play();
  b = mix(10);
  EXPECT_FLOAT_EQ(b[4], 1.0f);
}

TEST_F(MixFixture, NonLoopingClipEndsAndLoopingClipWraps) {
  auto* once = source({0, 0, 0}, dc_clip(0.1f));  // 100 samples
  once->play();
  auto b = mix(150);
  EXPECT_GT(b[2 * 99], 0.4f);
  EXPECT_EQ(b[2 * 100], 0.0f);
  EXPECT_EQ(b[2 * 149], 0.0f);
  // The finished voice is dropped during rendering itself, with no further world frame needed.
  EXPECT_EQ(mixer.voice_count(), 0u);

  once->stop();
  auto* looped = source({0, 0, 0}, dc_clip(0.1f));
  looped->loop = true;
  looped->play();
  // 350 frames are three and a half passes over 100 samples, so frame 349 is heard only if the
  // clip wraps each time.
  b = mix(350);
  EXPECT_GT(b[2 * 349], 0.4f);
  EXPECT_EQ(mixer.voice_count(), 1u);
  looped->stop();
  b = mix(10);
  // Stopping cuts the sound from the first frame of the next block, unlike mute, which glides
  // down.
  EXPECT_EQ(b[0], 0.0f);
}

TEST_F(MixFixture, OneShotsPlayOverTheClipOnceEach) {
  auto* s = source({0, 0, 0}, dc_clip(10, 0.2f));
  s->loop = true;
  s->play();
  s->play_one_shot(dc_clip(0.05f, 0.1f), 1.0f);  // 50 samples
  s->play_one_shot(dc_clip(0.05f, 0.1f), 2.0f);
  auto b = mix(100);
  // At frame 10 all three sound: 0.2 from the clip, 0.1 at scale 1 and 0.1 at scale 2. By frame 60
  // both 50-sample shots are over.
  EXPECT_NEAR(b[2 * 10], 0.2f + 0.1f + 0.2f, 1e-4f);
  EXPECT_NEAR(b[2 * 60], 0.2f, 1e-4f);
  b = mix(100);  // one-shots do not come back
  EXPECT_NEAR(b[2 * 10], 0.2f, 1e-4f);
}

TEST_F(MixFixture, HiddenSourceFallsSilent) {
  auto* s = source({0, 0, 0}, dc_clip(10));
  s->loop = true;
  s->play();
  EXPECT_GT(mix(10)[0], 0.0f);
  s->object().set_active(false);
  EXPECT_EQ(mix(10)[0], 0.0f);
  // Hiding also ends playback, rather than only silencing the output.
  EXPECT_FALSE(s->is_playing());
}

TEST_F(MixFixture, PitchChangesPlaybackRate) {
  auto c = std::make_shared<AudioClip>();
  c->sample_rate = 1000;
  // Sample i holds i / 1000, so the level heard tells which sample was read. The clip's rate
  // matches the mixer's, leaving pitch as the only thing that changes the step.
  for (int i = 0; i < 1000; ++i) c->samples.push_back(AudioClip::quantise(static_cast<float>(i) / 1000.0f));  // ramp
  auto* s = source({0, 0, 0}, c);
  s->pitch = 2.0f;
  s->play();
  auto b = mix(100);
  EXPECT_NEAR(b[2 * 50], 0.1f, 1e-3f);  // sample 100 after 50 frames
}

struct RolloffCase {
  AudioRolloff mode;
  float distance;
  float expected;
};

TEST_F(MixFixture, SpatialRolloffByDistance) {
  // With a clip level of 1 the output is the gain itself. Linear falls from 1 at the minimum
  // distance to 0 at the maximum: at 12.5 it is (20 - 12.5) / (20 - 5) = 0.5. Logarithmic is
  // minimum over distance: 5 / 10 = 0.5 and 5 / 20 = 0.25.
  const RolloffCase cases[] = {
      {AudioRolloff::Linear, 2.0f, 1.0f},   {AudioRolloff::Linear, 5.0f, 1.0f},
      {AudioRolloff::Linear, 12.5f, 0.5f},  {AudioRolloff::Linear, 20.0f, 0.0f},
      {AudioRolloff::Linear, 40.0f, 0.0f},  {AudioRolloff::Logarithmic, 2.0f, 1.0f},
      {AudioRolloff::Logarithmic, 10.0f, 0.5f}, {AudioRolloff::Logarithmic, 20.0f, 0.25f},
      {AudioRolloff::Logarithmic, 80.0f, 0.25f},  // held beyond max distance
  };
  for (const auto& c : cases) {
    // Straight ahead of the listener, so panning does not favour one ear and the left sample alone
    // is enough to check.
    auto* s = source({0, 0, c.distance}, dc_clip(10, 1.0f));
    s->loop = true;
    s->spatial_blend = 1.0f;
    s->rolloff = c.mode;
    s->min_distance = 5.0f;
    s->max_distance = 20.0f;
    s->play();
    mix(10);
    auto b = mix(10);
    EXPECT_NEAR(b[8], c.expected, 1e-3f) << "mode " << static_cast<int>(c.mode) << " at " << c.distance;
    // Otherwise this looping source would add its level to the next case.
    world.destroy(&s->object());
  }
}

TEST_F(MixFixture, HalfSpatialBlendMixesFlatAndPositional) {
  auto* s = source({0, 0, 100}, dc_clip(10, 1.0f));
  s->loop = true;
  s->spatial_blend = 0.5f;
  s->rolloff = AudioRolloff::Linear;
  s->min_distance = 1;
  s->max_distance = 20;
  s->play();
  auto b = mix(10);
  // At 100, far past the maximum of 20, the positional half gives nothing; the flat half still
  // gives 0.5 * 1.
  EXPECT_NEAR(b[8], 0.5f, 1e-3f);
}

TEST_F(MixFixture, SpatialSourcesPanTowardTheirSide) {
  auto* right = source({10, 0, 0}, dc_clip(10, 1.0f));
  right->spatial_blend = 1.0f;
  // Distance 10 lies inside the minimum of 20, so rolloff leaves the gain at 1 and only panning
  // separates the ears.
  right->min_distance = 20;
  right->max_distance = 50;
  right->play();
  auto b = mix(10);
  EXPECT_GT(b[9], 0.9f);
  EXPECT_LT(b[8], 0.05f);
  // Turning the listener around swaps the ears.
  listener->set_euler({0, 180, 0});
  // This block is thrown away because the gains glide to their new values over it.
  mix(10);
  b = mix(10);
  EXPECT_LT(b[9], 0.05f);
  EXPECT_GT(b[8], 0.9f);
}

TEST_F(MixFixture, ListenerVolumeIsTheMasterGain) {
  listener->get<AudioListener>()->volume = 0.5f;
  auto* s = source({0, 0, 0}, dc_clip(10, 1.0f));
  s->play();
  EXPECT_NEAR(mix(10)[4], 0.5f, 1e-4f);
}

TEST(AudioSource, IsPlayingFollowsGameTimeWithoutAMixer) {
  World world;
  auto* s = world.create("S")->add<AudioSource>();
  // The clip must outlast 20 frames and be over by 40, so the test relies on a world step between
  // 0.0125 and 0.025 s.
  s->clip = dc_clip(0.5f);
  EXPECT_FALSE(s->is_playing());
  s->play();
  for (int i = 0; i < 20; ++i) world.frame();
  EXPECT_TRUE(s->is_playing());
  for (int i = 0; i < 20; ++i) world.frame();
  EXPECT_FALSE(s->is_playing());
  s->loop = true;
  s->play();
  // Well over two clip lengths at that step, so only looping can keep it playing.
  for (int i = 0; i < 100; ++i) world.frame();
  EXPECT_TRUE(s->is_playing());
  s->stop();
  EXPECT_FALSE(s->is_playing());
}

TEST(AudioSource, PlayOnAwakeStartsWhenShown) {
  World world;
  GameObject* o = world.create("S");
  // Hidden before the source is added, so play_on_awake can be set before the object is first
  // shown. Showing it then starts playback at once, without a world frame.
  o->set_active(false);
  auto* s = o->add<AudioSource>();
  s->clip = dc_clip(1.0f);
  s->play_on_awake = true;
  EXPECT_FALSE(s->is_playing());
  o->set_active(true);
  EXPECT_TRUE(s->is_playing());
}

TEST(BuiltinClips, EveryNamedClipIsMadeAndAudible) {
  for (const auto& name : builtin_clip_names()) {
    ClipPtr c = builtin_clip(name);
    // Fatal, because the lines below dereference the clip.
    ASSERT_TRUE(c) << name;
    EXPECT_GT(c->length(), 0.02f) << name;
    float peak = 0;
    for (std::size_t i = 0; i < c->samples.size(); ++i) peak = std::max(peak, std::fabs(c->sample(i)));
    EXPECT_GT(peak, 0.05f) << name;
    EXPECT_LE(peak, 1.0f) << name;
  }
  EXPECT_EQ(builtin_clip("engine"), builtin_clip("engine"));  // made once
  EXPECT_EQ(builtin_clip("no such sound"), nullptr);
}

TEST(BuiltinClips, EngineHumLoopsWithoutASeam) {
  ClipPtr c = builtin_clip("engine");
  ASSERT_TRUE(c);
  const std::size_t n = c->samples.size();
  // The step heard where the loop joins, last sample to first. It may be no larger than the
  // biggest step between neighbours inside the clip, with 1% to spare; a larger one would click on
  // every pass.
  float jump = std::fabs(c->sample(0) - c->sample(n - 1));
  float typical = 0;
  for (std::size_t i = 1; i < n; ++i) typical = std::max(typical, std::fabs(c->sample(i) - c->sample(i - 1)));
  EXPECT_LE(jump, typical * 1.01f);
}

}  // namespace
