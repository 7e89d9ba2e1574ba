#include <engine/audio.hpp>
#include <engine/files.hpp>
#include <engine/log.hpp>

#include "../../../engine/src/sdl/MusicStream.hpp"
#include "../../../engine/src/sdl/SdlAudio.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

using engine::sdl::AudioSpec;
using engine::sdl::MusicStream;

const AudioSpec device{AUDIO_S16SYS, 2, 44100};

std::filesystem::path documentFile(const std::string& name)
{
    return engine::documentsDir() / name;
}

// A 16-bit WAV with the given interleaved samples.
std::filesystem::path writeWav(const std::string& name, int channels, int rate, const std::vector<int16_t>& samples)
{
    const auto path = documentFile(name);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
    return path;
}

// A stereo WAV holding `frames` frames of one constant value.
std::filesystem::path writeLevel(const std::string& name, int16_t level, int frames)
{
    return writeWav(name, 2, 44100, std::vector<int16_t>(static_cast<size_t>(frames) * 2, level));
}

// A tone written by sox in the format its extension names.
std::filesystem::path writeTone(const std::string& name, int rate, int channels, double seconds)
{
    const auto path = documentFile(name);
    const std::string command = "sox -q -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " '" +
                                path.string() + "' synth " + std::to_string(seconds) + " sine 440 gain -6";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

std::vector<int16_t> pull(MusicStream& stream, int frames)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    stream.read(reinterpret_cast<uint8_t*>(out.data()), frames * 4);
    return out;
}

TEST(MusicStream, DecodesEachFormatPieceByPieceAndNeverHoldsTheWholeFile)
{
    struct Case {
        std::string file;
        int rate;
        int channels;
    };
    const std::vector<Case> cases = {{"tone.ogg", 44100, 2}, {"tone.mp3", 44100, 1}, {"tone.wav", 22050, 1}};
    const double seconds = 4.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = writeTone(c.file, c.rate, c.channels, seconds);
        std::string error;
        auto stream = MusicStream::open(file, device, 0, error);
        ASSERT_TRUE(stream) << error;

        pull(*stream, 1024);
        EXPECT_GT(stream->framesDecoded(), 0);
        EXPECT_LT(stream->framesDecoded(), 8192) << "the first read decodes a piece, not the file";

        int64_t frames = 1024;
        int peak = 0;
        while (!stream->ended() && frames < 44100 * 10) {
            for (int16_t s : pull(*stream, 1024)) {
                peak = std::max(peak, std::abs(static_cast<int>(s)));
            }
            frames += 1024;
        }
        EXPECT_TRUE(stream->ended());
        EXPECT_TRUE(stream->completed());
        EXPECT_TRUE(stream->takeError().empty());
        EXPECT_NEAR(static_cast<double>(frames), seconds * 44100, 0.03 * seconds * 44100);
        EXPECT_NEAR(static_cast<double>(stream->framesDecoded()), seconds * c.rate, 0.03 * seconds * c.rate);
        EXPECT_GT(peak, 8000) << "it plays the tone, not silence";
        const size_t wholeFile = static_cast<size_t>(seconds * 44100) * 4;
        EXPECT_LT(stream->peakBufferedBytes(), 64u * 1024u) << "of " << wholeFile << " bytes in all";
    }
}

// The clock of a fade is the output the mixer pulls, so pulling frames by hand plays it exactly.
TEST(MusicStream, CrossFadeHandsOneTrackToTheOtherOverTheFadeTime)
{
    const int16_t level = 8000;
    std::string error;
    auto outgoing = MusicStream::open(writeLevel("a.wav", level, 5000), device, -1, error);
    auto incoming = MusicStream::open(writeLevel("b.wav", level, 7000), device, -1, error);
    ASSERT_TRUE(outgoing && incoming) << error;
    EXPECT_EQ(pull(*outgoing, 1000)[0], level);

    // 500 ms at 44100 Hz
    const int fadeFrames = 22050;
    outgoing->fadeOut(500);
    incoming->fadeIn(500);
    std::vector<int16_t> a;
    std::vector<int16_t> b;
    for (int done = 0; done < fadeFrames + 441; done += 441) {
        auto pa = pull(*outgoing, 441);
        auto pb = pull(*incoming, 441);
        a.insert(a.end(), pa.begin(), pa.end());
        b.insert(b.end(), pb.begin(), pb.end());
    }
    struct Point {
        int frame;
        int outgoingLevel;
        int incomingLevel;
    };
    for (const Point& p : {Point{0, level, 0}, Point{fadeFrames / 4, level * 3 / 4, level / 4},
                           Point{fadeFrames / 2, level / 2, level / 2}, Point{fadeFrames, 0, level}}) {
        SCOPED_TRACE(p.frame);
        EXPECT_NEAR(a[static_cast<size_t>(p.frame) * 2], p.outgoingLevel, 4);
        EXPECT_NEAR(b[static_cast<size_t>(p.frame) * 2 + 1], p.incomingLevel, 4);
    }
    for (size_t i = 0; i < static_cast<size_t>(fadeFrames) * 2; ++i) {
        ASSERT_NEAR(a[i] + b[i], level, 6) << "the sum holds steady at sample " << i;
    }
    EXPECT_TRUE(outgoing->ended());
    EXPECT_FALSE(outgoing->completed()) << "a fade-out is a stop";
    EXPECT_FALSE(incoming->ended());
    EXPECT_FLOAT_EQ(incoming->gain(), 1.0f);
    EXPECT_EQ(pull(*incoming, 8)[0], level);
}

TEST(MusicStream, LoopsWrapToTheFirstFrameAndCountDown)
{
    // frame i holds i in both channels, so every frame shows where in the file it came from
    const int frames = 1000;
    std::vector<int16_t> ramp;
    for (int i = 0; i < frames; ++i) {
        ramp.insert(ramp.end(), {static_cast<int16_t>(i), static_cast<int16_t>(i)});
    }
    const auto file = writeWav("ramp.wav", 2, 44100, ramp);
    struct Case {
        int loops;
        int playedFrames;
    };
    for (const Case& c : {Case{2, 3 * frames}, Case{-1, 12 * frames}}) {
        SCOPED_TRACE(c.loops);
        std::string error;
        auto stream = MusicStream::open(file, device, c.loops, error);
        ASSERT_TRUE(stream) << error;
        const auto out = pull(*stream, 12 * frames + 100);
        for (int i = 0; i < c.playedFrames; ++i) {
            ASSERT_EQ(out[static_cast<size_t>(i) * 2], i % frames) << "frame " << i;
        }
        if (c.loops >= 0) {
            EXPECT_EQ(stream->loopsPlayed(), c.loops);
            EXPECT_TRUE(stream->ended() && stream->completed());
            EXPECT_EQ(out[static_cast<size_t>(c.playedFrames) * 2 + 1], 0) << "silence after the end";
        } else {
            EXPECT_GE(stream->loopsPlayed(), 12);
            EXPECT_FALSE(stream->ended());
        }
    }
}

// Damage of every kind ends in silence or a refusal, never in a crash or a hang.
TEST(MusicStream, DamagedFilesAreRefusedOrEndCleanly)
{
    for (const std::string name : {"tone.ogg", "tone.mp3", "tone.wav"}) {
        const auto file = writeTone("damaged-" + name, 44100, 2, 2.0);
        std::string bytes = *engine::readFile(file);
        for (size_t at : {bytes.size() / 2, size_t{64}}) {
            SCOPED_TRACE(name + " damaged from byte " + std::to_string(at));
            std::string damaged = bytes;
            for (size_t i = at; i < damaged.size(); ++i) {
                damaged[i] = static_cast<char>((i * 7919) >> 3);
            }
            std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
            std::string error;
            auto stream = MusicStream::open(file, device, 0, error);
            if (!stream) {
                EXPECT_FALSE(error.empty());
                continue;
            }
            int reads = 0;
            while (!stream->ended() && reads < 1000) {
                pull(*stream, 1024);
                ++reads;
            }
            EXPECT_TRUE(stream->ended());
            stream->takeError();
            EXPECT_TRUE(stream->takeError().empty()) << "an error is handed out once";
        }
    }
}

class SdlMusicTest : public testing::Test {
protected:
    void SetUp() override
    {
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
    EXPECT_EQ(firstEnded, (std::vector<bool>{false, false, false}));
}

TEST_F(SdlMusicTest, AnUndecodableFileIsReportedOnceAndStaysSilent)
{
    struct Case {
        std::string name;
        std::string bytes;
    };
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
