// SPDX-License-Identifier: MIT
// Clips: sampling, wrap times, the file format's checks and the library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "helpers.h"
#include "support/case_names.h"

namespace rl::test {
namespace {

// The parameter of the position test: a sample time in seconds and the position that the three
// keys in the test body must give at that time. The expected values are worked out from those
// keys, so changing a key means working them out again.
struct SampleCase {
  float time;
  Vec3 expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as the struct; without it a failure would show the parameter as raw bytes.
void PrintTo(const SampleCase& c, std::ostream* os) {
  *os << "at " << c.time << " s";
}

class PositionSampling : public ::testing::TestWithParam<SampleCase> {};

TEST_P(PositionSampling, InterpolatesLinearlyAndHoldsTheEnds) {
  // Keys out of the unit interval on purpose: before the first key the first value holds.
  const std::vector<Vec3Key> keys{{0.2f, Vec3(0)}, {0.4f, Vec3(0, 0, 0.08f)}, {0.6f, Vec3(1, 0, 0)}};
  const Vec3 got = AnimTrack::sample(keys, GetParam().time);
  // Each axis has a small tolerance because the mix is done in float, and fractions such as 0.3
  // and 0.55 have no exact binary form.
  EXPECT_NEAR(got.x, GetParam().expected.x, 1e-5f);
  EXPECT_NEAR(got.y, GetParam().expected.y, 1e-5f);
  EXPECT_NEAR(got.z, GetParam().expected.z, 1e-5f);
}

// At 0.3 the fraction is (0.3 - 0.2) / 0.2 = 0.5, so z is half of 0.08. At 0.55 it is (0.55 - 0.4)
// / 0.2 = 0.75, so x is 0.75 and a quarter of the 0.08 is left in z. The outer cases, 0 and 5, lie
// outside the keys and must give the end values, not a line drawn on past them.
INSTANTIATE_TEST_SUITE_P(Anim, PositionSampling,
                         ::testing::Values(SampleCase{0.0f, Vec3(0)},            // before the first key
                                           SampleCase{0.3f, Vec3(0, 0, 0.04f)},  // halfway in the first span
                                           SampleCase{0.4f, Vec3(0, 0, 0.08f)},  // on a key
                                           SampleCase{0.55f, Vec3(0.75f, 0, 0.02f)},  // in the second span
                                           SampleCase{5.0f, Vec3(1, 0, 0)}),
                         ::rl::test::ByPrint());  // after the last key

// The quarter point is what tells slerp from a normalized straight mix. Both give 30 degrees
// halfway along a 60 degree arc, but at 0.25 the straight mix gives about 14.74 degrees, far
// outside the tolerance, where slerp gives 15.
TEST(AnimRotation, InterpolatesAlongTheShorterArc) {
  const auto t = rollTrack("", {{0, 0}, {1, 60}});
  EXPECT_NEAR(rollOf(AnimTrack::sample(t.rotation, 0.5f)), 30, 1e-3);
  EXPECT_NEAR(rollOf(AnimTrack::sample(t.rotation, 0.25f)), 15, 1e-3);  // slerp keeps the rate even
  // 0 to 350 degrees is 10 degrees the other way round, not 350 forwards.
  const auto wrap = rollTrack("", {{0, 0}, {1, 350}});
  // Going forwards would give 175 here. The short way runs from 0 to -10, so its middle is -5.
  EXPECT_NEAR(rollOf(AnimTrack::sample(wrap.rotation, 0.5f)), -5, 1e-3);
}

// Sampling with a cursor carried from sample to sample gives exactly the plain sample, whatever order
// the times come in: forwards within a segment, into the next, jumps back (a loop), far ahead, before
// the first and after the last key, on keys, on a pair of keys at the same time, and across arcs both
// short and nearly nothing (the straight mix) and past half a turn (the far key turned round).
TEST(AnimSampling, ACarriedCursorGivesThePlainSampleToTheBit) {
  // The two keys at 0.3 make a jump: the span before them ends at (1, 2, 3) and the one after
  // starts at (-1, 0, 0). That span has no length, so a cursor that settles on the wrong one of
  // the pair shows up as a different value.
  const std::vector<Vec3Key> pos{{0.1f, Vec3(0)},
                                 {0.3f, Vec3(1, 2, 3)},
                                 {0.3f, Vec3(-1, 0, 0)},
                                 {0.7f, Vec3(0, 5, 0)},
                                 {0.9f, Vec3(0.5f, 0.25f, -2)}};
  // From 0.3 to 0.5 the rotation changes by only 0.00001 degrees, the nearly empty arc. The key at
  // 0.7 is negated, which leaves its rotation the same but flips the sign the sampler has to
  // compare with its neighbours.
  const std::vector<QuatKey> rot{
      {0.1f, quatFromEuler({0, 0, 0})},       {0.3f, quatFromEuler({10, 170, 40})},
      {0.3f, quatFromEuler({-20, 5, 0})},     {0.5f, quatFromEuler({-20, 5.00001f, 0})},
      {0.7f, -quatFromEuler({60, -120, 15})}, {0.9f, quatFromEuler({0, 359, 0})}};
  // The first fifteen times climb from before the first key to past the last. The rest jump: back
  // to 0.05, ahead over several keys to 0.8, back to 0.2, the same time again, and so on.
  const float times[] = {0,    0.1f, 0.15f, 0.2f,  0.3f,  0.31f, 0.4f, 0.45f, 0.5f,  0.6f,  0.69f, 0.7f,
                         0.8f, 0.9f, 1.5f,  0.05f, 0.35f, 0.8f,  0.2f, 0.2f,  0.89f, 0.12f, 0.6f,  0.3f};
  // Both cursors live outside the loop so that each sample starts from the place the last one
  // left. Declared inside, they would be new each time and the test would prove nothing about
  // carrying them.
  AnimTrack::Cursor pc;
  AnimTrack::RotationCursor rc;
  for (const float t : times) {
    const Vec3 p = AnimTrack::sample(pos, t, pc), pw = AnimTrack::sample(pos, t);
    const Quat q = AnimTrack::sample(rot, t, rc), qw = AnimTrack::sample(rot, t);
    // Exact comparison on purpose: the cursor may only save the search for the segment, never
    // change the arithmetic, so a tolerance would hide a second formula.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], pw[i]) << "position at " << t;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q[i], qw[i]) << "rotation at " << t;
  }
}

// Elapsed time is a double and may run far past the clip, while the result is a float that stays
// within its duration, 0.8 s in the test below.
struct WrapCase {
  WrapMode wrap;
  double elapsed;
  float clipTime;
};

const char* wrapName(WrapMode w) {
  return w == WrapMode::Loop ? "loop" : w == WrapMode::Once ? "once" : "clamp";
}

void PrintTo(const WrapCase& c, std::ostream* os) {
  *os << wrapName(c.wrap) << " at " << c.elapsed << " s";
}

class ClipTimes : public ::testing::TestWithParam<WrapCase> {};

// Loop takes off whole durations: 2.5 - 3 * 0.8 = 0.1 and 1.0 - 0.8 = 0.2. Once and Clamp both
// stop at the end, so 1.0 and 9.0 give 0.8; as far as these cases go, the two do not differ in
// clip time.
TEST_P(ClipTimes, WrapModeMapsElapsedTimeIntoTheClip) {
  AnimClip c;
  c.duration = 0.8f;
  c.wrap = GetParam().wrap;
  EXPECT_NEAR(c.clipTime(GetParam().elapsed), GetParam().clipTime, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Anim, ClipTimes,
    ::testing::Values(WrapCase{WrapMode::Loop, 0.2, 0.2f}, WrapCase{WrapMode::Loop, 1.0, 0.2f},
                      WrapCase{WrapMode::Loop, 2.5, 0.1f}, WrapCase{WrapMode::Once, 1.0, 0.8f},
                      WrapCase{WrapMode::Clamp, 0.5, 0.5f}, WrapCase{WrapMode::Clamp, 9.0, 0.8f}),
    ::rl::test::ByPrint());

TEST(AnimClipFile, ParsesTracksAndTurnsEulerDegreesIntoRotations) {
  std::vector<std::string> errors;
  auto c = parseClip(R"({"duration": 0.6, "wrap": "clamp",
      "tracks": [{"path": "Bolt", "position": [[0, 0,0,0], [0.3, 0,0,0.08]], "rotation": [[0.3, 10,20,30]]},
                 {"path": "", "scale": [[0, 2,2,2]]}]})",
                     "clips/x.json", &errors);
  // The message checks for an empty list first, since a failed parse that reported nothing would
  // otherwise index into an empty vector. The assertion stops the test because the lines below
  // dereference the clip.
  ASSERT_TRUE(c) << (errors.empty() ? "" : errors[0]);
  EXPECT_FLOAT_EQ(c->duration, 0.6f);
  EXPECT_EQ(c->wrap, WrapMode::Clamp);
  ASSERT_EQ(c->tracks.size(), 2u);
  const AnimTrack* bolt = c->track("Bolt");
  ASSERT_TRUE(bolt);
  EXPECT_EQ(bolt->position.size(), 2u);
  ASSERT_EQ(bolt->rotation.size(), 1u);
  const Quat want = quatFromEuler(Vec3(10, 20, 30));
  // A quaternion and its negative are the same rotation, so the dot product of two equal ones may
  // be 1 or -1; taking the absolute value accepts either sign.
  EXPECT_NEAR(std::abs(glm::dot(bolt->rotation[0].value, want)), 1.0f, 1e-6f);
  // The empty path is a real path that can be looked up, not a sign of a missing one.
  ASSERT_TRUE(c->track(""));
  EXPECT_EQ(c->track("")->scale[0].value, Vec3(2));
  // Default wrap is loop.
  auto d = parseClip(R"({"duration": 1, "tracks": []})", "clips/d.json", &errors);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->wrap, WrapMode::Loop);
}

// The text is a std::string, not a literal pointer, because the deep nesting case builds its text
// by joining pieces. The error holds the JSON pointer and only the start of the message, so the
// wording after it can change freely.
struct BadClipCase {
  const char* what;
  std::string text;
  std::string error;  // expected in one of the errors, after "clips/bad.json: "
};

// "/0/0/...": the pointer to the first element, n arrays down.
std::string firstElements(int n) {
  // For example, 2 gives "/0/0", and 0 gives an empty string.
  std::string s;
  for (int i = 0; i < n; ++i) s += "/0";
  return s;
}

void PrintTo(const BadClipCase& c, std::ostream* os) {
  *os << c.what;
}

class BadClipFiles : public ::testing::TestWithParam<BadClipCase> {};

// One matching error is enough, wherever it stands in the list, so a case still passes if the
// parser reports other faults beside it. The file name is joined directly to the pointer in the
// search text, so a right message at a deeper or wrong place does not match.
TEST_P(BadClipFiles, AreRefusedWithTheFileAndPointer) {
  std::vector<std::string> errors;
  EXPECT_FALSE(parseClip(GetParam().text, "clips/bad.json", &errors)) << GetParam().what;
  bool found = false;
  for (const auto& e : errors)
    found |= e.find(std::string("clips/bad.json: ") + GetParam().error) != std::string::npos;
  EXPECT_TRUE(found) << GetParam().what << "; got: " << (errors.empty() ? "no error" : errors[0]);
}

// In a pointer such as /rotation/0/2 the first number is the key and the second the element within
// it, where 0 is the time and 1 to 3 are the values. 4e38 is refused because the largest float is
// about 3.4e38. In the nesting case the root object, the tracks array, the track and the position
// array are levels 1 to 4, so 253 steps further in is level 257, the first past the limit of 256.
INSTANTIATE_TEST_SUITE_P(
    Anim, BadClipFiles,
    ::testing::Values(
        BadClipCase{"not JSON", R"({"duration": 1, "tracks": [)", "/: not valid JSON"},
        BadClipCase{"not an object", "[1, 2]", "/: expected an object"},
        BadClipCase{"no duration", R"({"tracks": []})", "/duration: missing"},
        BadClipCase{"zero duration", R"({"duration": 0, "tracks": []})", "/duration: expected a number"},
        BadClipCase{"duration as text", R"({"duration": "1", "tracks": []})", "/duration: expected a number"},
        BadClipCase{"unknown wrap", R"({"duration": 1, "wrap": "pingpong", "tracks": []})",
                    "/wrap: expected"},
        BadClipCase{"misspelt field", R"({"duration": 1, "track": []})", "/track: unknown field"},
        BadClipCase{"no tracks", R"({"duration": 1})", "/tracks: missing"},
        BadClipCase{"track not an object", R"({"duration": 1, "tracks": [3]})",
                    "/tracks/0: expected a track"},
        BadClipCase{"track without path", R"({"duration": 1, "tracks": [{"position": [[0,0,0,0]]}]})",
                    "/tracks/0/path: expected a string"},
        BadClipCase{"path with an empty name", R"({"duration": 1, "tracks": [{"path": "Arm//Hand"}]})",
                    "/tracks/0/path: bad path"},
        BadClipCase{"a key value too large for a double",
                    R"({"duration": 1, "tracks": [{"path": "", "position": [[0, 1e999, 0, 0]]}]})",
                    "/tracks/0/position/0/1: number out of range: 1e999"},
        BadClipCase{"a key value a double holds but a float does not",
                    R"({"duration": 1, "tracks": [{"path": "", "rotation": [[0, 0, 4e38, 0]]}]})",
                    "/tracks/0/rotation/0/2: number out of float range"},
        BadClipCase{"a duration no float holds", R"({"duration": 1e300, "tracks": []})",
                    "/duration: expected a number"},
        BadClipCase{"key lists nested past the reader's limit",
                    R"({"duration": 1, "tracks": [{"path": "", "position": )" + std::string(300, '[') +
                        std::string(300, ']') + "}]}",
                    "/tracks/0/position" + firstElements(253) + ": nested deeper than 256 levels"},
        BadClipCase{"two tracks for one path",
                    R"({"duration": 1, "tracks": [{"path": "Bolt"}, {"path": "Bolt"}]})",
                    "/tracks/1/path: a second track"},
        BadClipCase{"misspelt key list", R"({"duration": 1, "tracks": [{"path": "", "postion": []}]})",
                    "/tracks/0/postion: unknown field"},
        BadClipCase{"empty key list", R"({"duration": 1, "tracks": [{"path": "", "position": []}]})",
                    "/tracks/0/position: needs at least one key"},
        BadClipCase{"key of three numbers",
                    R"({"duration": 1, "tracks": [{"path": "", "position": [[0,0,0,0], [1,0,0]]}]})",
                    "/tracks/0/position/1: expected a key"},
        BadClipCase{"key value not a number",
                    R"({"duration": 1, "tracks": [{"path": "", "rotation": [[0,0,"x",0]]}]})",
                    "/tracks/0/rotation/0/2: expected a number"},
        BadClipCase{"key after the end",
                    R"({"duration": 0.5, "tracks": [{"path": "", "scale": [[0.7,1,1,1]]}]})",
                    "/tracks/0/scale/0/0: key time"},
        BadClipCase{"key times going back",
                    R"({"duration": 1, "tracks": [{"path": "", "position": [[0.5,0,0,0], [0.2,0,0,0]]}]})",
                    "/tracks/0/position/1/0: key times must not decrease"}),
    ::rl::test::ByPrint());

// The exact count works both ways: the parser has to go on after each fault, and one fault must
// not be reported twice.
TEST(AnimClipFile, ReportsEveryErrorNotJustTheFirst) {
  std::vector<std::string> errors;
  EXPECT_FALSE(parseClip(R"({"duration": 1, "wrap": 3, "tracks": [{"path": 1}, {"path": "", "scale": 2}]})",
                         "clips/bad.json", &errors));
  EXPECT_EQ(errors.size(), 3u);  // wrap, first path, second track's scale
}

// ---- the library

struct BadNameCase {
  const char* name;
};

// The quotes keep the empty name visible in the output.
void PrintTo(const BadNameCase& c, std::ostream* os) {
  *os << "name \"" << c.name << "\"";
}
class UnsafeClipNames : public ::testing::TestWithParam<BadNameCase> {};

TEST_P(UnsafeClipNames, NeverLeaveTheClipsFolder) {
  // "clips/../clips/bolt.json" is a real file, so a check that let ".." through would load it.
  ClipLibrary lib(fixtureDir());
  std::vector<std::string> errors;
  EXPECT_FALSE(lib.load(GetParam().name, &errors));
  // Exactly one error means the name is turned down before any file is looked for, with no second
  // complaint about a missing file.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("bad clip name"), std::string::npos) << errors[0];
  EXPECT_FALSE(isSafeClipName(GetParam().name));
}

// Both kinds of slash are covered, since a backslash separates folders on Windows. "a..b" climbs
// nowhere but is expected to be refused too.
INSTANTIATE_TEST_SUITE_P(Anim, UnsafeClipNames,
                         ::testing::Values(BadNameCase{"../clips/bolt"}, BadNameCase{"..\\clips\\bolt"},
                                           BadNameCase{"sub/bolt"}, BadNameCase{".bolt"}, BadNameCase{""},
                                           BadNameCase{"a..b"}),
                         ::rl::test::ByPrint());

TEST(AnimClipLibrary, LoadsOnceAndNamesTheClip) {
  ClipLibrary lib(fixtureDir());
  std::vector<std::string> errors;
  auto a = lib.load("bolt", &errors);
  ASSERT_TRUE(a) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(a->name, "bolt");
  EXPECT_EQ(a->wrap, WrapMode::Clamp);
  // Comparing the raw pointers shows that the second load hands out the same clip object, not an
  // equal one parsed again. It also shows that the error list may be left out.
  EXPECT_EQ(lib.load("bolt").get(), a.get());
  EXPECT_TRUE(isSafeClipName("bolt"));
}

// The second pass matters: a library that remembered a failed load as an empty result would return
// nothing without saying why.
TEST(AnimClipLibrary, BadOrMissingFilesGiveErrorsEveryTime) {
  ClipLibrary lib(fixtureDir());
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::vector<std::string> errors;
    EXPECT_FALSE(lib.load("broken", &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("clips/broken.json: /tracks/0/position/1/0: key time"), std::string::npos)
        << errors[0];
    // The list is cleared between loads so that the first entry belongs to the load just made.
    errors.clear();
    EXPECT_FALSE(lib.load("truncated", &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("clips/truncated.json: /: not valid JSON"), std::string::npos) << errors[0];
    errors.clear();
    EXPECT_FALSE(lib.load("nothere", &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("clips/nothere.json: no such clip file"), std::string::npos) << errors[0];
  }
}

TEST(AnimClipLibrary, ForgetRereadsFilesButKeepsClipsAddedInCode) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("rl_anim_lib_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "clips");
  // The stream is a temporary, so it is flushed and closed at the end of the statement, before the
  // next load reads the file. Opening it also empties the old content.
  auto write = [&](const char* text) { std::ofstream(dir / "clips" / "door.json") << text; };
  write(R"({"duration": 1, "tracks": []})");
  ClipLibrary lib(dir.string());
  AnimClip coded;
  coded.duration = 3;
  lib.add("coded", coded);
  ASSERT_TRUE(lib.load("door"));
  EXPECT_FLOAT_EQ(lib.load("door")->duration, 1);
  write(R"({"duration": 2, "tracks": []})");
  EXPECT_FLOAT_EQ(lib.load("door")->duration, 1);  // cached
  lib.forget();
  EXPECT_FLOAT_EQ(lib.load("door")->duration, 2);
  // No file named coded.json is written, so this load can only succeed if forget() kept the added
  // clip.
  ASSERT_TRUE(lib.load("coded"));
  EXPECT_EQ(lib.load("coded")->name, "coded");
  std::filesystem::remove_all(dir);
}

// Follows findClip through three states of the world: no module, where it reads the content folder
// itself; module installed, where it shares the module's library; and content folder changed,
// where clips read from files go but those added in code stay.
TEST(AnimClipLibrary, TheWorldsModuleIsInstalledOnceAndUsedByFindClip) {
  Figure f;
  EXPECT_FALSE(f.world.module<AnimModule>());
  EXPECT_TRUE(findClip(f.world, "bolt"));  // straight from the content folder without the module
  AnimModule& m = installAnim(f.world);
  // Installing again must return the module already there; a new one would lose the clips added to
  // the first.
  EXPECT_EQ(&installAnim(f.world), &m);
  AnimClip coded;
  m.clips().add("only-in-code", coded);
  EXPECT_TRUE(findClip(f.world, "only-in-code"));
  // The same pointer from both sides shows that findClip goes through the module's library instead
  // of parsing its own copy.
  EXPECT_EQ(findClip(f.world, "bolt").get(), m.clips().load("bolt").get());
  // Another content folder: its files, not the cached ones of the old folder.
  f.world.setContentDir(fixtureDir() + "/none");
  EXPECT_FALSE(findClip(f.world, "bolt"));
  EXPECT_TRUE(findClip(f.world, "only-in-code"));
}

}  // namespace
}  // namespace rl::test
