#pragma once
// The game's sounds and music: one catalogue of every sound by group and entry name, the sound and music
// switches the settings screen flips, and the operations the screens play them with. Music keeps channels 1 to
// 4 to itself and cross-fades between its tracks.

#include <engine/audio.hpp>

#include <map>
#include <optional>
#include <string>

namespace audio {

// A file of the catalogue: its name relative to the sound folder and, once read, the platform's handle. A file
// is read on its first play, so the start-up does not wait for every sound to decode.
struct LoadedSound {
    std::string name;
    bool stream = false;
    engine::SoundPtr handle;
    // The read was tried (a missing file is tried once, and said once).
    bool tried = false;
};

struct SoundEntry {
    LoadedSound audio;
    // Music only: the channel the track plays on.
    int channel = 0;
};

using SoundGroup = std::map<std::string, SoundEntry>;

// {group: {entry name: entry}}: battle, space, music, interface.
struct SoundCatalogue {
    std::map<std::string, SoundGroup> groups;
    // The entry, or nullptr.
    SoundEntry* entry(const std::string& group, const std::string& name);
};

extern SoundCatalogue sounds;
extern bool IS_SOUND;
extern bool IS_MUSIC;
extern double MUSIC_VOLUME;
extern double MUSIC_VOLUME_CURRENT;
inline constexpr int MUSIC_CHANNELS = 4;

// The sound folder and the extension of sound effects on this platform (music is .mp3 everywhere).
std::string soundFolder();
std::string soundExtension();

// A file of the sound folder (with its extension), read at once; a missing file gives an entry without handle
// and one console line.
LoadedSound loadSound(const std::string& name);
LoadedSound loadStream(const std::string& name);

// Start-up, once: the catalogue for this platform, the music channels kept apart, the two switches from the
// preferences ("is_sound_on", "is_music_on": on unless stored as something other than "on") and the master
// volume.
void loadAudio();

struct StopOptions {
    // Fade-out in milliseconds; 0 stops at once.
    int time = 0;
};

// Plays the entry when sound is on and its file could be read; answers the channel, or nothing.
std::optional<int> playSound(SoundEntry* entry, const engine::PlayOptions& options = {});
// The same by group and name.
std::optional<int> playSound(const std::string& group, const std::string& name,
                             const engine::PlayOptions& options = {});
// Fades the channel out (which stops it) when sound is on.
void stopSound(int channel, const StopOptions& options = {});
// Fades out every other playing track, then starts this one on its channel with a 1500 ms fade-in, looping;
// a track that already plays is left alone. With music off it plays at volume 0.
void playMusic(SoundEntry* entry);
// Fades the entry's channel out over 1000 ms; `handle`, when given, is let go once the fade is over.
void stopMusic(SoundEntry* entry, engine::SoundPtr handle = nullptr);
// Sets the volume of the music channels: MUSIC_VOLUME_CURRENT, or 0 with music off.
void defineMusic();

} // namespace audio
