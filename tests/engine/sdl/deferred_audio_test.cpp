/*
 * Checks an audio front end that takes calls while its device is still being opened, keeps them,
 * and hands them over once the device is there. The fixture's factory blocks on a promise, so a
 * test makes its early requests first, then sets the promise, then calls waitUntilOpen, and reads
 * from a recording device what arrived and in which order. The last test brings its own factories,
 * one that yields no device and one that is slow, to cover the silent fallback and destruction
 * during the opening.
 */
#include "../../../engine/src/sdl/DeferredAudio.hpp"

#include <engine/files.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace {

using engine::PlayOptions;
using engine::SoundPtr;
using engine::sdl::DeferredAudio;

// Writes down what the opened device is asked, in order.
class RecordingAudio : public engine::SilentAudio {
public:
    std::vector<std::string> calls;

    SoundPtr loadSound(const std::string& path) override { return remember("sound " + name(path), path, false); }
    SoundPtr loadStream(const std::string& path) override { return remember("stream " + name(path), path, true); }
    int play(const SoundPtr& sound, const PlayOptions& options) override
    {
        std::ostringstream line;
        line << "play " << (sound ? name(sound->name()) : "null") << " on " << options.channel << " loops "
             << options.loops << " fade " << options.fadeIn;
        calls.push_back(line.str());
        return SilentAudio::play(sound, options);
    }
    void setVolume(float volume, int channel) override
    {
        // A stream writes 0.5f as 0.5; std::to_string would write 0.500000 and the expected lines
        // would not match.
        std::ostringstream line;
        line << "volume " << volume << " on " << channel;
        calls.push_back(line.str());
        SilentAudio::setVolume(volume, channel);
    }
    void reserveChannels(int count) override
    {
        calls.push_back("reserve " + std::to_string(count));
        SilentAudio::reserveChannels(count);
    }

private:
    static std::string name(const std::string& path) { return std::filesystem::path(path).filename().string(); }
    SoundPtr remember(std::string call, const std::string& path, bool stream)
    {
        calls.push_back(std::move(call));
        // The base class is named outright: a plain loadStream call would reach the override,
        // which calls remember again without end.
        return stream ? SilentAudio::loadStream(path) : SilentAudio::loadSound(path);
    }
};

class DeferredAudioTest : public testing::Test {
protected:
    // An audio whose device opens when the test says so (or after a few seconds, so nothing hangs).
    std::unique_ptr<DeferredAudio> opening()
    {
        // A promise gives out its future once, so a test can call this once. The shared future can
        // be copied, which keeps the lambda copyable too.
        auto gate = release.get_future().share();
        return std::make_unique<DeferredAudio>([this, gate]() -> std::shared_ptr<engine::Audio> {
            gate.wait_for(std::chrono::seconds(5));
            return device;
        });
    }

    static std::string file(const std::string& name)
    {
        const auto path = engine::documentsDir() / name;
        std::ofstream(path) << "x";
        return path.string();
    }

    std::shared_ptr<RecordingAudio> device = std::make_shared<RecordingAudio>();
    std::promise<void> release;
};

TEST_F(DeferredAudioTest, WhatIsAskedBeforeTheDeviceOpensIsHandedOverOnTheChannelsTheGameWasTold)
{
    auto audio = opening();
    const std::string music = file("theme.mp3");
    const std::string click = file("click.mp3");

    audio->reserveChannels(2);
    audio->setVolume(0.5f, 0);
    audio->setVolume(0.25f, 1);
    EXPECT_EQ(audio->loadStream("sounds/missing.mp3"), nullptr) << "a missing file is known at once";
    SoundPtr theme = audio->loadStream(music);
    SoundPtr tap = audio->loadSound(click);
    ASSERT_TRUE(theme && tap);
    EXPECT_TRUE(theme->isStream());

    std::vector<bool> themeEnded;
    PlayOptions looping;
    looping.channel = 1;
    looping.loops = -1;
    looping.fadeIn = 300;
    looping.onComplete = [&](bool completed) { themeEnded.push_back(completed); };
    EXPECT_EQ(audio->play(theme, looping), 1);
    // Channels 1 and 2 are reserved. Channel 0 asks for a free one, so the search starts at 3,
    // while an outright request for 1 is granted.
    EXPECT_EQ(audio->play(tap, PlayOptions{}), 3) << "a free channel past the reserved ones";
    EXPECT_TRUE(audio->isChannelPlaying(1));
    EXPECT_FLOAT_EQ(audio->volume(1), 0.25f);
    audio->update();
    EXPECT_FALSE(audio->isOpen());
    EXPECT_TRUE(device->calls.empty()) << "nothing reaches the device before it is open";

    release.set_value();
    audio->waitUntilOpen();
    EXPECT_TRUE(audio->isOpen());
    // Settings come first, then the sounds in load order, then the plays. The click asked for
    // channel 0 but was told 3, so it is handed over on 3; the missing file leaves no line.
    EXPECT_EQ(device->calls,
              (std::vector<std::string>{"reserve 2", "volume 0.5 on 0", "volume 0.25 on 1", "stream theme.mp3",
                                        "sound click.mp3", "play theme.mp3 on 1 loops -1 fade 300",
                                        "play click.mp3 on 3 loops 0 fade 0"}));

    // from now on the game's sounds, loaded early or late, play on the device
    device->calls.clear();
    EXPECT_EQ(audio->play(tap, PlayOptions{}), 4);
    // With the device open, channel 0 goes through unresolved and the device picks 4, as 3 still
    // holds the earlier click.
    EXPECT_EQ(device->calls, std::vector<std::string>{"play click.mp3 on 0 loops 0 fade 0"});
    EXPECT_TRUE(audio->isChannelPlaying(1));
    audio->stop(1);
    EXPECT_EQ(themeEnded, std::vector<bool>{false}) << "the kept callback went over with the play";
}

TEST_F(DeferredAudioTest, PlaysStoppedOrReplacedBeforeTheDeviceOpensEndOnceAndAreNeverHeard)
{
    auto audio = opening();
    SoundPtr tap = audio->loadSound(file("tap.mp3"));
    std::vector<std::string> ended;
    auto play = [&](const std::string& label, int channel) {
        PlayOptions options;
        options.channel = channel;
        options.onComplete = [&ended, label](bool completed) { ended.push_back(label + (completed ? "+" : "-")); };
        return audio->play(tap, options);
    };
    EXPECT_EQ(play("first", 5), 5);
    EXPECT_EQ(play("second", 5), 5);
    EXPECT_EQ(play("third", 0), 1);
    EXPECT_EQ(play("fourth", 0), 2);
    audio->fadeOut(1, 500);
    // The second play on 5 ends the first. A fade of a play not yet heard ends it at once, without
    // waiting for the 500 ms.
    EXPECT_EQ(ended, (std::vector<std::string>{"first-", "third-"}));
    audio->stop(0);
    // Channel 0 means every channel here: fourth sits on 2 and second on 5, so they end in channel
    // order.
    EXPECT_EQ(ended, (std::vector<std::string>{"first-", "third-", "fourth-", "second-"}));
    EXPECT_FALSE(audio->isChannelPlaying(5));

    release.set_value();
    audio->waitUntilOpen();
    EXPECT_EQ(device->calls, (std::vector<std::string>{"reserve 0", "sound tap.mp3"})) << "nothing left to play";
    EXPECT_EQ(ended.size(), 4u);
}

TEST_F(DeferredAudioTest, WithoutADeviceTheKeptPlaysEndSilentlyAndQuittingWhileOpeningWaitsForIt)
{
    std::vector<bool> ended;
    {
        DeferredAudio audio([] { return std::shared_ptr<engine::Audio>(); });
        SoundPtr tap = audio.loadSound(file("tap.mp3"));
        PlayOptions options;
        options.onComplete = [&](bool completed) { ended.push_back(completed); };
        audio.play(tap, options);
        audio.waitUntilOpen();
        audio.update();
        EXPECT_EQ(ended, std::vector<bool>{true}) << "the silent stand-in plays it to its end";
        // Channel 1 is free again because the kept play has ended.
        EXPECT_EQ(audio.play(tap, PlayOptions{}), 1);
    }

    std::atomic<bool> finished{false};
    {
        DeferredAudio audio([&]() -> std::shared_ptr<engine::Audio> {
            // The block is left well before 50 ms pass, so finished is true afterwards because the
            // destructor waited.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
            return std::make_shared<RecordingAudio>();
        });
        audio.play(audio.loadSound(file("tap.mp3")), PlayOptions{});
    }
    EXPECT_TRUE(finished) << "the opening ran to its end before the audio went";
}

} // namespace
