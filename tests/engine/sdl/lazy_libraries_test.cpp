/*
 * Checks that the game opens its audio library at run time and carries on without sound when that
 * fails. The first three tests call the mixer loader and the audio opener in this process, and
 * judge them by the returned pointer, the error text and the captured log lines. The last test
 * instead asks the dynamic loader what the built game links against, without running the game.
 */
#include <engine/audio.hpp>
#include <engine/files.hpp>
#include <engine/log.hpp>

#include "../../../engine/src/sdl/MixerLibrary.hpp"
#include "../../../engine/src/sdl/SdlAudio.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(MixerLibrary, LoadsEveryEntryPointOnceOrRefusesTheLibraryNamingWhatIsMissing)
{
    struct Case {
        const char* file;
        const char* error; // null: the library loads
    };
    // The two bad names fail at different stages: the made-up file cannot be opened at all, while
    // libc.so.6 opens but has no Mix_Init, so the error must name the symbol rather than the file.
    for (const Case& c :
         {Case{engine::sdl::kMixerLibrary, nullptr},
          Case{"libvorlune-no-such-mixer.so.0", "libvorlune-no-such-mixer.so.0"}, Case{"libc.so.6", "Mix_Init"}}) {
        SCOPED_TRACE(c.file);
        std::string error;
        const engine::sdl::Mixer* mixer = engine::sdl::loadMixer(c.file, error);
        if (c.error != nullptr) {
            EXPECT_EQ(mixer, nullptr);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_NE(mixer, nullptr) << error;
        // The table is filled in order: its last entry set means every one before it is too.
        EXPECT_NE(mixer->masterVolume, nullptr);
        EXPECT_EQ(engine::sdl::loadMixer(c.file, error), mixer) << "loaded once and kept";
    }
}

TEST(SdlAudioDevice, WithoutTheMixerLibraryTheGameRunsSilently)
{
    engine::LogCapture log;
    std::shared_ptr<engine::Audio> audio = engine::sdl::SdlAudio::open("libvorlune-no-such-mixer.so.0");
    ASSERT_TRUE(audio);
    // The fallback is a non-null Audio, so only its dynamic type tells it from a real device.
    EXPECT_NE(dynamic_cast<engine::SilentAudio*>(audio.get()), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("SDL2_mixer"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("running silently"), std::string::npos) << log.lines()[0];
}

TEST(SdlAudioDevice, WithoutADeviceTheMixerIsNeverLoaded)
{
    // Were the mixer loaded first, its missing file would be the one line: the device is asked about first.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::LogCapture log;
    std::shared_ptr<engine::Audio> audio = engine::sdl::SdlAudio::open("libvorlune-no-such-mixer.so.0");
    // The environment belongs to the whole process, so the driver is set to dummy before the
    // checks: a failing ASSERT leaves the test at once, and later tests would inherit the bad
    // name.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(audio);
    EXPECT_NE(dynamic_cast<engine::SilentAudio*>(audio.get()), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no audio device"), std::string::npos) << log.lines()[0];
}

// What the dynamic loader maps for `program` before its main runs, as ldd lists it.
std::string librariesLoadedAtStart(const std::filesystem::path& program)
{
    // With this variable set, the glibc loader prints the libraries and exits before main.
    const std::string command = "LD_TRACE_LOADED_OBJECTS=1 '" + program.string() + "' 2>/dev/null";
    std::string listing;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> chunk{};
        for (size_t n; (n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) {
            // Only n bytes are appended, since a read can be short and the chunk has no
            // terminator.
            listing.append(chunk.data(), n);
        }
        pclose(pipe);
    }
    return listing;
}

TEST(StartUp, TheGameLoadsTheMixerAndLibcurlOnlyWhenItUsesThem)
{
    const std::filesystem::path game = engine::resourceDir().parent_path() / "vorlune";
    if (!std::filesystem::exists(game)) {
        GTEST_SKIP() << "the game is not built at " << game;
    }
    const std::string listing = librariesLoadedAtStart(game);
    // An empty listing, as after a failed popen, would pass both absence checks below, so this one
    // comes first.
    ASSERT_NE(listing.find("libSDL2-2.0.so.0"), std::string::npos) << "the loader listed the game's libraries";
    EXPECT_EQ(listing.find("libSDL2_mixer"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("libcurl"), std::string::npos) << listing;
}

} // namespace
