#pragma once
// Reads a music file as PCM a piece at a time: WAV, Ogg Vorbis or MP3, told apart by their first bytes.

#include <SDL_audio.h>

#include <filesystem>
#include <memory>
#include <string>

namespace engine::sdl {

// Bytes in one frame (a sample for every channel) of PCM.
inline int audioFrameBytes(SDL_AudioFormat format, int channels)
{
    return channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
}

class MusicDecoder {
public:
    virtual ~MusicDecoder() = default;

    // Opens a file and reads its headers; nullptr with `error` set when it cannot be opened or decoded.
    static std::unique_ptr<MusicDecoder> open(const std::filesystem::path& file, std::string& error);

    // The PCM it produces.
    SDL_AudioFormat format() const { return format_; }
    int channels() const { return channels_; }
    int rate() const { return rate_; }
    int frameBytes() const { return audioFrameBytes(format_, channels_); }

    // Decodes at most `bytes` bytes of whole frames into `out`: the count, 0 at the end, -1 on an error (see
    // error()).
    virtual int read(void* out, int bytes) = 0;
    // Goes back to the first frame; false on an error.
    virtual bool rewind() = 0;
    const std::string& error() const { return error_; }

protected:
    SDL_AudioFormat format_ = AUDIO_S16SYS;
    int channels_ = 0;
    int rate_ = 0;
    std::string error_;
};

} // namespace engine::sdl
