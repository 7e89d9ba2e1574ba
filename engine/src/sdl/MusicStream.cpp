/*
 * Feeds the mixer from a MusicDecoder through an SDL_AudioStream that converts to the output
 * format. read() calls fill(), which calls decodePiece() when the converter is empty, and then
 * applyFade() scales what was written. Playback stops in end(), reached by draining the converter,
 * by a fade-out or by an error. The public methods called on a stream hold mutex_ for their whole
 * run, while fill(), decodePiece(), applyFade() and end() expect it to be held already, as one
 * thread cannot lock it twice.
 */
#include "MusicStream.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace engine::sdl {

namespace {

template <typename Sample> void scale(uint8_t* frame, int samples, double gain)
{
    for (int i = 0; i < samples; ++i) {
        Sample value;
        std::memcpy(&value, frame + i * sizeof(Sample), sizeof(Sample));
        value = static_cast<Sample>(static_cast<double>(value) * gain);
        std::memcpy(frame + i * sizeof(Sample), &value, sizeof(Sample));
    }
}

void scaleFrame(SDL_AudioFormat format, uint8_t* frame, int samples, double gain)
{
    // Rounding in a long fade may step a hair outside [0, 1]; a sample must never leave its range.
    gain = std::clamp(gain, 0.0, 1.0);
    switch (format) {
    case AUDIO_S16SYS:
        scale<int16_t>(frame, samples, gain);
        break;
    case AUDIO_S32SYS:
        scale<int32_t>(frame, samples, gain);
        break;
    case AUDIO_F32SYS:
        scale<float>(frame, samples, gain);
        break;
    case AUDIO_S8:
        scale<int8_t>(frame, samples, gain);
        break;
    case AUDIO_U8:
        for (int i = 0; i < samples; ++i) {
            // Unsigned 8-bit sound rests at 128, so the distance from 128 is scaled: 28 at gain
            // 0.5 gives 128 - 50 = 78.
            frame[i] = static_cast<uint8_t>(128 + static_cast<int>((frame[i] - 128) * gain));
        }
        break;
    default:
        break;
    }
}

uint8_t silenceByte(SDL_AudioFormat format)
{
    return format == AUDIO_U8 ? 0x80 : 0;
}

std::string conversionError()
{
    return std::string("cannot convert its sound (") + SDL_GetError() + ")";
}

} // namespace

std::unique_ptr<MusicStream> MusicStream::open(const std::filesystem::path& file, const AudioSpec& out, int loops,
                                               std::string& error)
{
    auto decoder = MusicDecoder::open(file, error);
    if (!decoder) {
        return nullptr;
    }
    SDL_AudioStream* converter =
        SDL_NewAudioStream(decoder->format(), static_cast<Uint8>(decoder->channels()), decoder->rate(), out.format,
                           static_cast<Uint8>(out.channels), out.rate);
    if (converter == nullptr) {
        error = conversionError();
        return nullptr;
    }
    return std::unique_ptr<MusicStream>(new MusicStream(std::move(decoder), out, loops, converter));
}

MusicStream::MusicStream(std::unique_ptr<MusicDecoder> decoder, const AudioSpec& out, int loops,
                         SDL_AudioStream* converter)
    : decoder_(std::move(decoder)), out_(out), loopsLeft_(loops < 0 ? -1 : loops), converter_(converter)
{
}

MusicStream::~MusicStream()
{
    SDL_FreeAudioStream(converter_);
}

void MusicStream::read(uint8_t* out, int bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const int written = ended_ ? 0 : fill(out, bytes);
    std::memset(out + written, silenceByte(out_.format), static_cast<size_t>(bytes - written));
    applyFade(out, written);
}

// Each turn hands out converted sound, finishes, or decodes another piece. A piece may yield no
// output yet, as the resampler can hold some back, and then the loop decodes again. A count below
// `bytes` means that the stream has ended.
int MusicStream::fill(uint8_t* out, int bytes)
{
    int written = 0;
    while (written < bytes && !ended_) {
        if (SDL_AudioStreamAvailable(converter_) > 0) {
            const int got = SDL_AudioStreamGet(converter_, out + written, bytes - written);
            if (got <= 0) {
                error_ = conversionError();
                end(false);
                break;
            }
            written += got;
        } else if (draining_) {
            end(true);
        } else if (!decodePiece() && !ended_) {
            // The last piece is in: flush what the resampler still holds.
            SDL_AudioStreamFlush(converter_);
            draining_ = true;
        }
    }
    return written;
}

bool MusicStream::decodePiece()
{
    const int got = decoder_->read(piece_.data(), static_cast<int>(piece_.size()));
    if (got < 0) {
        error_ = decoder_->error();
        end(false);
        return false;
    }
    if (got == 0) {
        // A file with no frames at all plays once, however it loops.
        if (loopsLeft_ == 0 || bytesSinceRewind_ == 0) {
            return false;
        }
        // With loops at 2 the file plays three times; -1 is not counted down. The converter is
        // neither flushed nor cleared at the seam, so it carries on from the last frame straight
        // into the first.
        if (!decoder_->rewind()) {
            error_ = decoder_->error();
            end(false);
            return false;
        }
        if (loopsLeft_ > 0) {
            --loopsLeft_;
        }
        ++loopsPlayed_;
        bytesSinceRewind_ = 0;
        return true;
    }
    if (SDL_AudioStreamPut(converter_, piece_.data(), got) != 0) {
        error_ = conversionError();
        end(false);
        return false;
    }
    framesDecoded_ += got / decoder_->frameBytes();
    bytesSinceRewind_ += got;
    // Measured right after the put, when the most is waiting. fill() asks for a piece just when
    // nothing is available, so this stays near the output of one piece.
    peakBuffered_ = std::max(peakBuffered_, static_cast<size_t>(SDL_AudioStreamAvailable(converter_)));
    return true;
}

void MusicStream::applyFade(uint8_t* out, int bytes)
{
    // When the music ends in the middle of a fade, gain_ is below 1 with no fade frames left, and
    // the last frames are still scaled by that gain.
    if (fadeFramesLeft_ == 0 && gain_ >= 1.0) {
        return;
    }
    const int samples = out_.channels;
    const int frameBytes = audioFrameBytes(out_.format, samples);
    for (int at = 0; at + frameBytes <= bytes; at += frameBytes) {
        scaleFrame(out_.format, out + at, samples, gain_);
        if (fadeFramesLeft_ == 0) {
            continue;
        }
        // The gain steps after each frame: a fade-in of 4 frames plays 0, 0.25, 0.5 and 0.75. The
        // last step sets the exact end value, so rounding errors do not remain.
        gain_ += fadeStep_;
        if (--fadeFramesLeft_ == 0) {
            gain_ = endAfterFade_ ? 0.0 : 1.0;
            if (endAfterFade_) {
                end(false);
                std::memset(out + at + frameBytes, silenceByte(out_.format),
                            static_cast<size_t>(bytes - at - frameBytes));
                return;
            }
        }
    }
}

void MusicStream::fadeIn(int ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_ || ms <= 0) {
        return;
    }
    // 500 ms at 44100 frames a second are 22050 frames. At least 1 is kept so that the division
    // below has no zero divisor. Clearing endAfterFade_ lets a fade-in cancel a running fade-out.
    fadeFramesLeft_ = std::max<int64_t>(1, static_cast<int64_t>(ms) * out_.rate / 1000);
    gain_ = 0.0;
    fadeStep_ = 1.0 / static_cast<double>(fadeFramesLeft_);
    endAfterFade_ = false;
}

void MusicStream::fadeOut(int ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) {
        return;
    }
    if (ms <= 0) {
        end(false);
        return;
    }
    fadeFramesLeft_ = std::max<int64_t>(1, static_cast<int64_t>(ms) * out_.rate / 1000);
    // Starts from the present gain, so a fade-out during a fade-in makes no jump: from 0.5 over
    // 441 frames the step is -0.5 / 441.
    fadeStep_ = -gain_ / static_cast<double>(fadeFramesLeft_);
    endAfterFade_ = true;
}

// Clearing the fade keeps applyFade() from calling end(false) in the same read() after fill() has
// called end(true), which would lose completed_.
void MusicStream::end(bool completed)
{
    ended_ = true;
    completed_ = completed;
    fadeFramesLeft_ = 0;
}

bool MusicStream::ended() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
}

bool MusicStream::completed() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return completed_;
}

std::string MusicStream::takeError()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(error_, std::string());
}

float MusicStream::gain() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<float>(gain_);
}

int64_t MusicStream::framesDecoded() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return framesDecoded_;
}

int MusicStream::loopsPlayed() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return loopsPlayed_;
}

size_t MusicStream::peakBufferedBytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return peakBuffered_;
}

} // namespace engine::sdl
