#pragma once
// One playing piece of music: decoded a small piece at a time as the mixer asks for sound, converted to the
// device's format, repeated while loops remain and scaled by its fade. The mixer's thread reads it; the main
// thread starts fades and asks how it stands.

#include "MusicDecoder.hpp"

#include <SDL_audio.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine::sdl {

struct AudioSpec {
    SDL_AudioFormat format = AUDIO_S16SYS;
    int channels = 2;
    int rate = 44100;
};

class MusicStream {
public:
    // Source PCM decoded per step, in bytes.
    static constexpr int pieceBytes = 4096;

    // Opens `file` to play `loops` extra times (-1 for ever) in `out`; nullptr with `error` set when it cannot be
    // opened or decoded.
    static std::unique_ptr<MusicStream> open(const std::filesystem::path& file, const AudioSpec& out, int loops,
                                             std::string& error);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Fills `bytes` bytes of output; silence once it has ended.
    void read(uint8_t* out, int bytes);
    // Rises from silence to full over `ms` milliseconds of output.
    void fadeIn(int ms);
    // Falls from where it is to silence over `ms` milliseconds of output and then ends; 0 ends at once.
    void fadeOut(int ms);

    bool ended() const;
    // True when it ended by playing to its end, not by a fade-out or a decoding error.
    bool completed() const;
    // The decoding error not yet taken, or an empty text; each error is handed out once.
    std::string takeError();
    // The fade's gain for the next frame of output.
    float gain() const;

    // Frames of the file decoded so far, counted over every loop.
    int64_t framesDecoded() const;
    int loopsPlayed() const;
    // The most converted PCM waiting between the decoder and the mixer at any time, in bytes.
    size_t peakBufferedBytes() const;

private:
    MusicStream(std::unique_ptr<MusicDecoder> decoder, const AudioSpec& out, int loops, SDL_AudioStream* converter);
    // Moves decoded, converted PCM into `out`; returns the bytes written.
    int fill(uint8_t* out, int bytes);
    // Decodes one piece into the converter; false once nothing more will come.
    bool decodePiece();
    void applyFade(uint8_t* out, int bytes);
    void end(bool completed);

    mutable std::mutex mutex_;
    std::unique_ptr<MusicDecoder> decoder_;
    AudioSpec out_;
    int loopsLeft_;
    SDL_AudioStream* converter_;
    std::vector<uint8_t> piece_ = std::vector<uint8_t>(pieceBytes);
    bool draining_ = false;
    bool ended_ = false;
    bool completed_ = false;
    std::string error_;
    double gain_ = 1.0;
    double fadeStep_ = 0.0;
    int64_t fadeFramesLeft_ = 0;
    bool endAfterFade_ = false;
    int64_t framesDecoded_ = 0;
    int64_t bytesSinceRewind_ = 0;
    int loopsPlayed_ = 0;
    size_t peakBuffered_ = 0;
};

} // namespace engine::sdl
