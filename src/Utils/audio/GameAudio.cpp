/*
 * Builds a catalogue of sound files by group and name, reads each file when it is first played,
 * and runs effects and music on separate channels. loadAudio has to come first: until then the
 * catalogue is empty and lookups by name give nullptr. Effects go through playSound, which honours
 * IS_SOUND; music goes through playMusic, where IS_MUSIC changes the volume and not whether a
 * track runs. fadingMusic links stopMusic with playMusic, so that a track on its way out can be
 * told from one that plays normally.
 */
#include "Utils/audio/GameAudio.hpp"

#include "Utils/Constants.hpp"

#include <engine/log.hpp>
#include <engine/prefs.hpp>
#include <engine/runtime.hpp>
#include <engine/timer.hpp>

#include <map>
#include <utility>
#include <vector>

namespace audio {

SoundCatalogue sounds;
bool IS_SOUND = true;
bool IS_MUSIC = true;
double MUSIC_VOLUME = 0.7;
// The level defineMusic applies to the music channels; loadAudio sets it back to MUSIC_VOLUME.
double MUSIC_VOLUME_CURRENT = 0.7;

namespace {

constexpr int kMusicFadeIn = 1500;
constexpr int kMusicFadeOut = 1000;

// The music channels fading out, with the time their fade ends.
std::map<int, double>& fadingMusic()
{
    static std::map<int, double> fading;
    return fading;
}

// An entry may outlive its fade, so the time decides and not its mere presence: a fade begun at
// 5000 ms counts until 6000.
bool fadingOut(int channel)
{
    const auto found = fadingMusic().find(channel);
    return found != fadingMusic().end() && engine::runtime::timeMs() < found->second;
}

bool switchOn(const char* key)
{
    const auto stored = engine::prefs::getString("app", key);
    return !stored || *stored == "on";
}

LoadedSound read(const std::string& name, bool stream)
{
    // `tried` is set even when the load fails, which keeps handleOf from reading a missing file
    // again at each play.
    LoadedSound sound{name, stream, nullptr, true};
    const std::string path = soundFolder() + name;
    sound.handle = stream ? engine::audio().loadStream(path) : engine::audio().loadSound(path);
    if (!sound.handle) {
        engine::logLine("audio: cannot read " + path + "; it stays silent");
    }
    return sound;
}

// The handle of the entry, read on its first use.
const engine::SoundPtr& handleOf(SoundEntry& entry)
{
    if (!entry.audio.tried) {
        entry.audio = read(entry.audio.name, entry.audio.stream);
    }
    return entry.audio.handle;
}

SoundEntry lazy(const std::string& name, bool stream = false, int channel = 0)
{
    return SoundEntry{LoadedSound{name, stream, nullptr, false}, channel};
}

SoundCatalogue buildCatalogue()
{
    const std::string ext = soundExtension();
    SoundCatalogue catalogue;
    SoundGroup& battle = catalogue.groups["battle"];
    // Entry name and file name are the same here: "attack" with 22 gives "attack_1" to
    // "attack_22", the first from battle/attack_1 plus the extension.
    auto numbered = [&](const std::string& stem, int count) {
        for (int i = 1; i <= count; ++i) {
            const std::string name = stem + "_" + std::to_string(i);
            battle[name] = lazy("battle/" + name + ext);
        }
    };
    numbered("attack", 22);
    numbered("damage", 3);
    numbered("death", 3);
    numbered("walk", 11);
    for (const char* name : {"bang", "robAlarm", "finishBattle", "tapUnit"}) {
        battle[name] = lazy(std::string("battle/") + name + ext);
    }
    battle["s_022"] = lazy("battle/022" + ext);

    SoundGroup& space = catalogue.groups["space"];
    for (const char* name : {"hyperFlyStart", "posadkaStart", "probeFlyStart", "probeFlyFinish", "systemFlyStart"}) {
        space[name] = lazy(std::string("space/") + name + ext);
    }
    // These entries are called Finish while their files end in End, so they cannot join the loop
    // above.
    space["hyperFlyFinish"] = lazy("space/hyperFlyEnd" + ext);
    space["posadkaFinish"] = lazy("space/posadkaEnd" + ext);
    space["systemFlyFinish"] = lazy("space/systemFlyEnd" + ext);

    SoundGroup& music = catalogue.groups["music"];
    // The two tracks need different channels: playMusic fades one out while the other fades in.
    music["gameMusic_1"] = lazy("music/gameMusic_1.mp3", true, 1);
    music["startBattleMusic"] = lazy("music/startBattleMusic.mp3", true, 2);

    SoundGroup& interface = catalogue.groups["interface"];
    for (const char* name :
         {"achievement", "clickTap", "closeTap", "dialogStart", "inapp", "jampBoxOpen", "shopDoorOpen", "updateFinish",
          "updateStart", "converterStart", "converterDamage", "converterSuccess", "runnerUseClaw"}) {
        interface[name] = lazy(std::string("interface/") + name + ext);
    }
    return catalogue;
}

} // namespace

// Looks up without inserting. The pointer leads into the maps and stays valid while other entries
// are added, but not after loadAudio has replaced the catalogue.
SoundEntry* SoundCatalogue::entry(const std::string& group, const std::string& name)
{
    auto found = groups.find(group);
    if (found == groups.end()) {
        return nullptr;
    }
    auto item = found->second.find(name);
    return item == found->second.end() ? nullptr : &item->second;
}

std::string soundFolder()
{
    return platform_android ? "GameResources/sounds_android/" : "GameResources/sounds_ios/";
}

std::string soundExtension()
{
    return platform_android ? ".ogg" : ".mp3";
}

LoadedSound loadSound(const std::string& name)
{
    return read(name, false);
}

LoadedSound loadStream(const std::string& name)
{
    return read(name, true);
}

void loadAudio()
{
    sounds = buildCatalogue();
    fadingMusic().clear();
    // Reserving channels 1 to 4 keeps effects that ask for no particular channel off the music.
    engine::audio().reserveChannels(MUSIC_CHANNELS);
    IS_SOUND = switchOn("is_sound_on");
    IS_MUSIC = switchOn("is_music_on");
    engine::audio().setVolume(static_cast<float>(MUSIC_VOLUME), 0);
    MUSIC_VOLUME_CURRENT = MUSIC_VOLUME;
}

std::optional<int> playSound(SoundEntry* entry, const engine::PlayOptions& options)
{
    if (!IS_SOUND || !entry) {
        return std::nullopt;
    }
    const engine::SoundPtr& handle = handleOf(*entry);
    if (!handle) {
        return std::nullopt;
    }
    // A result of 0 or less means that nothing was started.
    const int channel = engine::audio().play(handle, options);
    return channel > 0 ? std::optional<int>(channel) : std::nullopt;
}

std::optional<int> playSound(const std::string& group, const std::string& name, const engine::PlayOptions& options)
{
    return playSound(sounds.entry(group, name), options);
}

void stopSound(int channel, const StopOptions& options)
{
    // Channel 0 would mean every channel, music included.
    if (!IS_SOUND || channel <= 0) {
        return;
    }
    if (options.time > 0) {
        engine::audio().fadeOut(channel, options.time);
    } else {
        engine::audio().stop(channel);
    }
}

void playMusic(SoundEntry* entry)
{
    if (!entry) {
        return;
    }
    // The other tracks fade before the entry's own channel and file are checked, so an entry
    // without a channel or a readable file still ends the music that was playing.
    for (auto& [name, other] : sounds.groups["music"]) {
        if (&other != entry && other.channel > 0 && engine::audio().isChannelPlaying(other.channel)) {
            stopMusic(&other);
        }
    }
    if (entry->channel <= 0) {
        return;
    }
    // A channel in its fade-out still reports as playing, so that alone cannot mean there is
    // nothing to do. Asked again 400 ms into the 1000 ms fade, the track is stopped and started
    // afresh.
    if (engine::audio().isChannelPlaying(entry->channel)) {
        if (!fadingOut(entry->channel)) {
            return;
        }
        // asked for again while it fades out: it starts over
        engine::audio().stop(entry->channel);
    }
    // Without this, another call within the old fade time would take the new playback for a fading
    // one and restart it.
    fadingMusic().erase(entry->channel);
    // Sets the volume before the start, so with music off the track is silent from its first
    // moment.
    defineMusic();
    const engine::SoundPtr& handle = handleOf(*entry);
    if (!handle) {
        return;
    }
    engine::PlayOptions options;
    options.channel = entry->channel;
    options.loops = -1;
    options.fadeIn = kMusicFadeIn;
    engine::audio().play(handle, options);
}

void stopMusic(SoundEntry* entry, engine::SoundPtr handle)
{
    if (!entry || entry->channel <= 0) {
        return;
    }
    engine::audio().fadeOut(entry->channel, kMusicFadeOut);
    fadingMusic()[entry->channel] = engine::runtime::timeMs() + kMusicFadeOut;
    if (handle) {
        // The closure owns the handle and so keeps the sound alive until the timer fires, even
        // when the caller has let go of its own.
        engine::timer::performWithDelay(
            kMusicFadeOut, [held = std::move(handle)](const engine::TimerEvent&) mutable { held.reset(); }, 1);
    }
}

// Has to run after a change of IS_MUSIC or MUSIC_VOLUME_CURRENT for the change to be heard on a
// running track. Music off mutes the channels without stopping them.
void defineMusic()
{
    const float volume = IS_MUSIC ? static_cast<float>(MUSIC_VOLUME_CURRENT) : 0.0f;
    for (int channel = 1; channel <= MUSIC_CHANNELS; ++channel) {
        engine::audio().setVolume(volume, channel);
    }
}

} // namespace audio
