/*
 * Plays streamed music through SdlAudio on SDL's dummy driver, where playback runs in real time.
 * The fixture opens the audio and reserves two channels; the tests load streams, play them on
 * channels 1 and 2 and call update before they look at what the completion callbacks reported.
 * Waiting is bounded by a deadline on the wall clock, so a callback that does not come fails a
 * check instead of hanging the run.
 */
#include <engine/audio.hpp>
#include <engine/files.hpp>
#include <engine/log.hpp>

#include "../../../engine/src/sdl/SdlAudio.hpp"
#include "music_files.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

using namespace musicfiles;

class SdlMusicTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The cast tells the SDL implementation from any other Audio that open might hand back.
        audio = engine::sdl::SdlAudio::open();
        ASSERT_TRUE(dynamic_cast<engine::sdl::SdlAudio*>(audio.get())) << "the dummy audio driver opens";
        audio->reserveChannels(2);
    }

    // Runs the frame loop's update until `done` or a few seconds have passed.
    template <typename Done> void updateUntil(Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            audio->update();
        }
    }

    std::shared_ptr<engine::Audio> audio;
};

TEST_F(SdlMusicTest, CrossFadesOnTheReservedChannelsAndReportsHowEachEnded)
{
    auto first = audio->loadStream(writeTone("first.ogg", 44100, 2, 3.0).string());
    auto second = audio->loadStream(writeTone("second.mp3", 44100, 2, 0.3).string());
    ASSERT_TRUE(first && second);
    // Each call appends, so a callback run twice shows up as an extra entry.
    std::vector<bool> firstEnded;
    std::vector<bool> secondEnded;
    engine::PlayOptions looping;
    looping.channel = 1;
    looping.loops = -1;
    looping.onComplete = [&](bool completed) { firstEnded.push_back(completed); };
    ASSERT_EQ(audio->play(first, looping), 1);

    engine::PlayOptions once;
    once.channel = 2;
    once.fadeIn = 150;
    once.onComplete = [&](bool completed) { secondEnded.push_back(completed); };
    ASSERT_EQ(audio->play(second, once), 2);
    audio->fadeOut(1, 150);
    EXPECT_TRUE(audio->isChannelPlaying(1) && audio->isChannelPlaying(2)) << "both play while they cross";

    // The first track loops without end, so its 150 ms fade is what finishes it; the second runs
    // out after 0.3 seconds.
    updateUntil([&] { return !firstEnded.empty() && !secondEnded.empty(); });
    EXPECT_EQ(firstEnded, std::vector<bool>{false}) << "faded out";
    EXPECT_EQ(secondEnded, std::vector<bool>{true}) << "played to its end";
    EXPECT_FALSE(audio->isChannelPlaying(1));
    EXPECT_FALSE(audio->isChannelPlaying(2));

    // a track can cross-fade into itself: each play has a decoder of its own
    ASSERT_EQ(audio->play(first, looping), 1);
    engine::PlayOptions again = looping;
    again.channel = 2;
    ASSERT_EQ(audio->play(first, again), 2);
    audio->stop(0);
    audio->update();
    // One entry from the fade, plus one for each of the two plays that stop(0) ended, since the
    // copied options carry the same callback.
    EXPECT_EQ(firstEnded, (std::vector<bool>{false, false, false}));
}

TEST_F(SdlMusicTest, AnUndecodableFileIsReportedOnceAndStaysSilent)
{
    struct Case {
        std::string name;
        std::string bytes;
    };
    // The WAV bytes contain zeros, so their length of 16 is given; without it the string would end
    // after five characters.
    const std::vector<Case> cases = {
        {"text.mp3", std::string(2000, 'x')},
        {"torn.ogg", "OggS" + std::string(3000, '\x01')},
        {"torn.wav", std::string("RIFF\x10\0\0\0WAVEfmt ", 16)},
        {"empty.ogg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(documentFile(c.name), std::ios::binary) << c.bytes;
        engine::LogCapture log;
        EXPECT_EQ(audio->loadStream(documentFile(c.name).string()), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(c.name), std::string::npos) << log.lines()[0];
    }

    // good when loaded, broken by the time it plays
    const auto file = writeTone("later.ogg", 44100, 2, 0.5);
    auto music = audio->loadStream(file.string());
    ASSERT_TRUE(music);
    // Each play has a decoder of its own that opens the file again, so the damage shows up only at
    // play, which answers 0 for no channel.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "OggS broken";
    engine::LogCapture log;
    engine::PlayOptions options;
    options.channel = 1;
    EXPECT_EQ(audio->play(music, options), 0);
    audio->update();
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(audio->isChannelPlaying(1));
}

} // namespace
