// The music decoder and its cross-fades, loops and damaged files, without an audio device.
#include "../music_files.hpp"

#include <engine/log.hpp>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace musicfiles;

// Frames are counted at two rates here: pull returns them at the device's 44100 Hz in stereo,
// while framesDecoded counts them at the file's own rate. The 22050 Hz mono WAV must therefore
// give about 176400 output frames from 88200 decoded ones.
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
        // The cap of ten seconds turns a stream that fails to end into a failed check instead of
        // an endless loop.
        while (!stream->ended() && frames < 44100 * 10) {
            for (int16_t s : pull(*stream, 1024)) {
                peak = std::max(peak, std::abs(static_cast<int>(s)));
            }
            frames += 1024;
        }
        EXPECT_TRUE(stream->ended());
        EXPECT_TRUE(stream->completed());
        EXPECT_TRUE(stream->takeError().empty());
        // The 3 percent allows for the last block of 1024 being counted whole and for padding a
        // codec may add.
        EXPECT_NEAR(static_cast<double>(frames), seconds * 44100, 0.03 * seconds * 44100);
        EXPECT_NEAR(static_cast<double>(stream->framesDecoded()), seconds * c.rate, 0.03 * seconds * c.rate);
        EXPECT_GT(peak, 8000) << "it plays the tone, not silence";
        // Four bytes make one 16-bit stereo output frame, so the whole tone would take 705600
        // bytes against the 65536 allowed.
        const size_t wholeFile = static_cast<size_t>(seconds * 44100) * 4;
        EXPECT_LT(stream->peakBufferedBytes(), 64u * 1024u) << "of " << wholeFile << " bytes in all";
    }
}

// The clock of a fade is the output the mixer pulls, so pulling frames by hand plays it exactly.
TEST(MusicStream, CrossFadeHandsOneTrackToTheOtherOverTheFadeTime)
{
    const int16_t level = 8000;
    std::string error;
    // Both files are shorter than the fade of 22050 frames, so each has to loop while it fades;
    // the constant level keeps the seams out of the samples.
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
    // A block of 441 frames is 10 ms. The extra block past the fade is needed so that frame 22050
    // itself can be checked.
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
        // Samples are interleaved, so doubling the frame index gives the left channel and adding
        // one the right. A quarter of the way in, the levels are 6000 and 2000.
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
    // Rate and channels equal the device's, so the samples need no conversion and can be compared
    // exactly.
    const auto file = writeWav("ramp.wav", 2, 44100, ramp);
    struct Case {
        int loops;
        int playedFrames;
    };
    // loops counts the repeats after the first play: 2 means 3000 frames and then silence, -1
    // means no end. The 12100 frames pulled take the endless stream over its seam twelve times.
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
                // A fixed pattern instead of random bytes, so a failure comes back with the same
                // data.
                damaged[i] = static_cast<char>((i * 7919) >> 3);
            }
            // The temporary stream closes at the end of this statement, so the bytes are in the
            // file before open reads it.
            std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
            std::string error;
            auto stream = MusicStream::open(file, device, 0, error);
            if (!stream) {
                EXPECT_FALSE(error.empty());
                continue;
            }
            int reads = 0;
            // 1000 reads are about 23 seconds of output for a file of 2 seconds, so reaching the
            // cap means the stream does not end.
            while (!stream->ended() && reads < 1000) {
                pull(*stream, 1024);
                ++reads;
            }
            EXPECT_TRUE(stream->ended());
            // The first call drains whatever error the damage left, which may be none; the second
            // must find it gone.
            stream->takeError();
            EXPECT_TRUE(stream->takeError().empty()) << "an error is handed out once";
        }
    }
}

} // namespace
