#pragma once
// Sound files the music tests write into the documents folder, and a reader of decoded frames.

#include <engine/files.hpp>

#include "../../../engine/src/sdl/MusicStream.hpp"
#include "../../../engine/src/sdl/SdlAudio.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace musicfiles {

using engine::sdl::AudioSpec;
using engine::sdl::MusicStream;

inline const AudioSpec device{AUDIO_S16SYS, 2, 44100};

inline std::filesystem::path documentFile(const std::string& name)
{
    return engine::documentsDir() / name;
}

// A 16-bit WAV with the given interleaved samples.
inline std::filesystem::path writeWav(const std::string& name, int channels, int rate,
                                      const std::vector<int16_t>& samples)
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
inline std::filesystem::path writeLevel(const std::string& name, int16_t level, int frames)
{
    return writeWav(name, 2, 44100, std::vector<int16_t>(static_cast<size_t>(frames) * 2, level));
}

// A tone written by sox in the format its extension names.
inline std::filesystem::path writeTone(const std::string& name, int rate, int channels, double seconds)
{
    const auto path = documentFile(name);
    const std::string command = "sox -q -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " '" +
                                path.string() + "' synth " + std::to_string(seconds) + " sine 440 gain -6";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

inline std::vector<int16_t> pull(MusicStream& stream, int frames)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    stream.read(reinterpret_cast<uint8_t*>(out.data()), frames * 4);
    return out;
}

} // namespace musicfiles
