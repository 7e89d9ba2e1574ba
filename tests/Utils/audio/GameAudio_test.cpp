// The game's audio over an engine audio that records what it is asked: the catalogue, the switches, sounds and
// the music cross-fade.
#include "Utils/Constants.hpp"
#include "Utils/audio/GameAudio.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "support/RecordingAudio.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/prefs.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::RecordingAudio;

// The tests drive the audio functions and then read back what reached the engine: the text of each
// recorded call and the volume of each channel. SetUp puts a fresh recorder in place, and each
// test calls loadAudio before it plays anything, because that call fills the catalogue and reads
// the stored switches and the platform. The catalogue, IS_SOUND, IS_MUSIC, platform_android and
// the stored preferences are all global, so a test that changes the platform or a preference must
// do so before loadAudio, and the fixture puts them back.
class GameAudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A leftover "off" from an earlier run would be picked up by loadAudio and start the test
        // with the switches off.
        engine::prefs::remove("app", "is_sound_on");
        engine::prefs::remove("app", "is_music_on");
        recorder = std::make_shared<RecordingAudio>();
        engine::setAudio(recorder);
    }
    void TearDown() override
    {
        engine::setAudio(nullptr);
        engine::prefs::remove("app", "is_sound_on");
        engine::prefs::remove("app", "is_music_on");
        // Reset here as well as in the test, since a failed assertion may leave a test early with
        // the Android platform still set.
        platform_android = false;
    }
    static audio::SoundEntry* music(const char* name) { return audio::sounds.entry("music", name); }

    std::shared_ptr<RecordingAudio> recorder;
};

TEST_F(GameAudioTest, TheCatalogueCoversEveryShippedSoundOnBothPlatforms)
{
    // The catalogue has to be loaded again after each change of platform, because the file names
    // in it carry the platform's extension.
    for (bool android : {false, true}) {
        platform_android = android;
        audio::loadAudio();
        size_t entries = 0;
        for (auto& [group, sounds] : audio::sounds.groups) {
            for (auto& [name, entry] : sounds) {
                ++entries;
                // An entry's name is a path that already includes its folder, so
                // "GameResources/sounds_android/" and "space/posadkaEnd.ogg" join into one file
                // under the resource directory.
                const auto path = engine::resourceDir() / (audio::soundFolder() + entry.audio.name);
                EXPECT_TRUE(engine::fileExists(path)) << path;
            }
        }
        // Both counts are exact and hold for either platform: a sound added to the battle group
        // raises 67 and 44 together.
        EXPECT_EQ(entries, 67u);
        EXPECT_EQ(audio::sounds.groups["battle"].size(), 44u);
    }
    platform_android = true;
    audio::loadAudio();
    // The catalogue key and the file may differ: the key posadkaFinish leads to the file
    // posadkaEnd.
    EXPECT_EQ(audio::sounds.entry("space", "posadkaFinish")->audio.name, "space/posadkaEnd.ogg");
    EXPECT_EQ(audio::soundFolder(), "GameResources/sounds_android/");
    platform_android = false;
    audio::loadAudio();
    EXPECT_EQ(audio::sounds.entry("space", "posadkaFinish")->audio.name, "space/posadkaEnd.mp3");
    EXPECT_EQ(audio::sounds.entry("music", "gameMusic_1")->audio.name, "music/gameMusic_1.mp3");
}

TEST_F(GameAudioTest, SwitchesStartOnUnlessStoredOtherwise)
{
    struct Case {
        std::optional<std::string> stored;
        bool on;
    };
    // Nothing stored and "on" both mean on. Any other text tried here means off, so "yes" gives
    // false just as "off" does.
    for (const Case& c : std::vector<Case>{{std::nullopt, true}, {"on", true}, {"off", false}, {"yes", false}}) {
        if (c.stored) {
            engine::prefs::setString("app", "is_sound_on", *c.stored);
            engine::prefs::setString("app", "is_music_on", *c.stored);
        } else {
            engine::prefs::remove("app", "is_sound_on");
            engine::prefs::remove("app", "is_music_on");
        }
        audio::loadAudio();
        EXPECT_EQ(audio::IS_SOUND, c.on) << c.stored.value_or("none");
        EXPECT_EQ(audio::IS_MUSIC, c.on) << c.stored.value_or("none");
    }
    EXPECT_FLOAT_EQ(recorder->volume(0), 0.7f);
}

TEST_F(GameAudioTest, SoundsPlayOnFreeChannelsAndStopAtOnceOrFading)
{
    audio::loadAudio();
    const auto channel = audio::playSound("interface", "clickTap");
    ASSERT_TRUE(channel);
    // The channels up to MUSIC_CHANNELS are kept for music, so an effect has to land strictly
    // above them.
    EXPECT_GT(*channel, audio::MUSIC_CHANNELS);
    recorder->calls.clear();
    audio::stopSound(*channel);
    audio::stopSound(*channel, {300});
    // The list below holds two entries for three stops, so the stop of channel 0 must not reach
    // the engine audio.
    audio::stopSound(0);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"stop ch" + std::to_string(*channel),
                                                         "fadeOut ch" + std::to_string(*channel) + " 300"}));

    // The switch acts at once, without another loadAudio. While it is off even a stop sends
    // nothing to the engine.
    audio::IS_SOUND = false;
    recorder->calls.clear();
    EXPECT_FALSE(audio::playSound("battle", "bang"));
    audio::stopSound(5);
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(GameAudioTest, TheKitsInterfaceSoundsPlayThroughTheAudio)
{
    audio::loadAudio();
    std::vector<std::string> heard;
    auto previous = gameui::setSoundListener([&](const std::string& key) { heard.push_back(key); });
    gameui::playInterfaceSound(gameui::kCloseSound);
    // The listener captures the local vector, so the previous one goes back before the test can
    // leave this scope.
    gameui::setSoundListener(previous);
    EXPECT_EQ(heard, std::vector<std::string>{"closeTap"});
    ASSERT_EQ(recorder->calls.size(), 1u);
    // Searching backwards from position 0 makes this a prefix check; the channel behind the path
    // stays open, as an effect takes whichever is free.
    EXPECT_EQ(recorder->calls[0].rfind("play GameResources/sounds_ios/interface/closeTap.mp3", 0), 0u);
}

TEST_F(GameAudioTest, MusicCrossFadesAndNeverRestartsTheTrackThatPlays)
{
    audio::loadAudio();
    audio::playMusic(music("gameMusic_1"));
    audio::playMusic(music("gameMusic_1"));
    EXPECT_EQ(recorder->calls,
              std::vector<std::string>{"play GameResources/sounds_ios/music/gameMusic_1.mp3 ch1 fade1500 loops-1"});
    EXPECT_FLOAT_EQ(recorder->volume(1), 0.7f);

    recorder->calls.clear();
    // The old track's fade of 1000 ms is asked for first, then the new one starts on channel 2
    // with a fade of 1500 ms, so the two overlap.
    audio::playMusic(music("startBattleMusic"));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{
                                   "fadeOut ch1 1000",
                                   "play GameResources/sounds_ios/music/startBattleMusic.mp3 ch2 fade1500 loops-1"}));
}

// As the mixer does it: a fading channel plays on until its fade ends.
class FadingAudio : public RecordingAudio {
public:
    // Only the request is noted and the channel's playing state is left alone, so isChannelPlaying
    // still answers true after a fade-out.
    void fadeOut(int channel, int ms) override
    {
        calls.push_back("fadeOut ch" + std::to_string(channel) + " " + std::to_string(ms));
    }
};

TEST_F(GameAudioTest, ATrackAskedForDuringItsOwnFadeOutStartsOver)
{
    auto fading = std::make_shared<FadingAudio>();
    // This replaces the recorder from SetUp, so the checks below read the fading object instead.
    engine::setAudio(fading);
    audio::loadAudio();
    audio::playMusic(music("gameMusic_1"));
    audio::stopMusic(music("gameMusic_1"));
    // This is the trap the test sets: the channel plays although the track was stopped, so a
    // playing channel alone is no reason to skip the next request.
    ASSERT_TRUE(fading->isChannelPlaying(music("gameMusic_1")->channel)) << "still fading";
    fading->clear();
    audio::playMusic(music("gameMusic_1"));
    EXPECT_TRUE(fading->playedFile("gameMusic_1.mp3"));
    // While it plays (no fade), asking again changes nothing.
    fading->clear();
    audio::playMusic(music("gameMusic_1"));
    EXPECT_TRUE(fading->calls.empty());
}

TEST_F(GameAudioTest, MusicOffStillPlaysTheTrackAtVolumeZero)
{
    engine::prefs::setString("app", "is_music_on", "off");
    audio::loadAudio();
    audio::playMusic(music("gameMusic_1"));
    EXPECT_TRUE(recorder->isChannelPlaying(1));
    // Switching music off mutes the four channels instead of refusing the track, which keeps
    // running on channel 1.
    for (int channel = 1; channel <= 4; ++channel) {
        EXPECT_FLOAT_EQ(recorder->volume(channel), 0.0f) << channel;
    }
    // The settings switch music on: heard at once.
    audio::IS_MUSIC = true;
    // defineMusic carries the flag over to the channel volumes, 0 to 0.7 here, and the track needs
    // no new playMusic.
    audio::defineMusic();
    for (int channel = 1; channel <= 4; ++channel) {
        EXPECT_FLOAT_EQ(recorder->volume(channel), 0.7f) << channel;
    }
}

TEST_F(GameAudioTest, AMissingFileIsSilentAndSaidOnce)
{
    audio::loadAudio();
    audio::SoundEntry* entry = audio::sounds.entry("battle", "bang");
    // The pointer leads into the catalogue itself, so playSound sees the changed name.
    entry->audio.name = "battle/no-such-sound.mp3";
    // The capture starts after loading, so the single line counted below comes from the two failed
    // plays.
    engine::LogCapture log;
    EXPECT_FALSE(audio::playSound(entry));
    EXPECT_FALSE(audio::playSound(entry));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no-such-sound"), std::string::npos);
}

} // namespace
