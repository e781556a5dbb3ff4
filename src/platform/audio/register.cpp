// SPDX-License-Identifier: MIT
// The audio folder: the sound source component and the console command that lists what played.
#include "platform/audio/audio.h"
#include "platform/core/folder.h"

namespace rl {

// The quoted names are the outside names and the member pointers are what they reach, and the two
// can differ: "PlayOneShot" runs playClipOnce. Renaming a C++ member therefore leaves the outside
// name as it was.
void registerAudioComponents(Registry& r) {
  r.add<AudioSource>("AudioSource")
      .doc(
          "Plays sound clips from its object: one main clip (play, loop) and any number of overlapping "
          "one-shots; silent while not live.")
      .setting("clip", &AudioSource::clip, "the sound played by Play and PlayOneShot")
      .setting("volume", &AudioSource::volume, "level 0..1")
      .setting("pitch", &AudioSource::pitch, "playback rate (1 normal, 0.5 an octave lower)")
      .setting("loop", &AudioSource::loop, "Play repeats the clip until stopped")
      .setting("playOnStart", &AudioSource::playOnStart, "play the clip whenever the source becomes live")
      .setting("spatial", &AudioSource::spatial, "heard from the object's position rather than everywhere")
      .setting("music", &AudioSource::music, "played at the player's music level, else at the effects level")
      .op("Play", &AudioSource::play)
      .op("Stop", &AudioSource::stop)
      .op("PlayOneShot", &AudioSource::playClipOnce);
}

namespace {

CommandResult cmdPlayed(CommandContext& ctx) {
  CommandResult fail;
  // On a null result the reason is already in fail, so it is returned as it stands.
  AudioModule* m = commandModule<AudioModule>(ctx, "audio module", &fail);
  if (!m) return fail;
  auto list = m->takePlayed();
  // An empty list still prints a line and counts as success.
  if (list.empty()) ctx.out << "none\n";
  for (const PlayedSound& p : list)
    ctx.out << p.clip << " pitch=" << formatNumber(p.pitch) << " volume=" << formatNumber(p.volume) << "\n";
  return CommandResult::ok();
}

// The help text spells out the line format that cmdPlayed writes, so the two must change together.
constexpr CommandSpec kCommands[] = {
    {"played", "played", 0, 0,
     "prints the sounds started since the previous call, one per line as <clip> pitch=<p> volume=<v>, or "
     "none",
     "played", cmdPlayed},
};

}  // namespace

const Folder& audioFolder() {
  // Built on the first call, so no other static initializer can see it too early; the returned
  // reference stays good until the program exits.
  static const Folder f{"platform/audio", registerAudioComponents, kCommands};
  return f;
}

}  // namespace rl
