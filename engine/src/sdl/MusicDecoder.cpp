/*
 * Turns music files into interleaved PCM through one interface, with a decoder each for RIFF WAVE,
 * Ogg Vorbis and MPEG audio. MusicDecoder::open() looks at the first four bytes, rewinds the file,
 * hands it to the matching decoder and returns that decoder once openHeaders() has succeeded.
 * openHeaders() sets format_, channels_ and rate_, and read() depends on them to cut requests to
 * whole frames, so it must run first. Each decoder owns its SDL_RWops, and the two libraries reach
 * it through small callback functions without closing it.
 */
#include "MusicDecoder.hpp"

#include <SDL_rwops.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace engine::sdl {

namespace {

struct RwCloser {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using RwPtr = std::unique_ptr<SDL_RWops, RwCloser>;

// The bytes are put together by hand, so the result is the same on a big-endian machine. The top
// byte is widened before its shift because a value of 128 or more shifted by 24 does not fit a
// signed int.
uint32_t le32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Uncompressed RIFF WAVE: integer PCM of 8, 16 or 32 bits, or 32-bit float.
class WavDecoder : public MusicDecoder {
public:
    explicit WavDecoder(RwPtr rw) : rw_(std::move(rw)) {}

    // Walks the chunks from the front until the data chunk and leaves the file at its first
    // sample, where read() goes on. Unknown chunks are stepped over, but the format chunk must
    // come before the data, since frameBytes() is needed to trim the data size.
    bool openHeaders()
    {
        std::array<uint8_t, 12> riff{};
        if (SDL_RWread(rw_.get(), riff.data(), 1, riff.size()) != riff.size() ||
            std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
            error_ = "not a RIFF WAVE file";
            return false;
        }
        const Sint64 fileSize = SDL_RWsize(rw_.get());
        bool haveFormat = false;
        for (;;) {
            std::array<uint8_t, 8> head{};
            if (SDL_RWread(rw_.get(), head.data(), 1, head.size()) != head.size()) {
                error_ = haveFormat ? "no data chunk" : "no format chunk";
                return false;
            }
            const uint32_t size = le32(head.data() + 4);
            const Sint64 start = SDL_RWtell(rw_.get());
            if (std::memcmp(head.data(), "fmt ", 4) == 0) {
                std::array<uint8_t, 40> fmt{};
                const size_t want = std::min<size_t>(size, fmt.size());
                if (size < 16 || SDL_RWread(rw_.get(), fmt.data(), 1, want) != want || !readFormat(fmt.data(), want)) {
                    if (error_.empty()) {
                        error_ = "unsupported WAVE format";
                    }
                    return false;
                }
                haveFormat = true;
            } else if (std::memcmp(head.data(), "data", 4) == 0) {
                if (!haveFormat) {
                    error_ = "data before the format chunk";
                    return false;
                }
                dataStart_ = start;
                // A header that claims more than the file holds plays what is there.
                const Sint64 left = fileSize >= 0 ? std::max<Sint64>(0, fileSize - start) : size;
                dataBytes_ = std::min<Sint64>(size, left);
                // A part frame at the end is dropped: 10 bytes of 16-bit stereo, at 4 bytes a
                // frame, become 8.
                dataBytes_ -= dataBytes_ % frameBytes();
                remaining_ = dataBytes_;
                return true;
            }
            // Chunks are padded to an even length and the size leaves the pad byte out, so a chunk
            // of 5 bytes takes 6. Seeking from start also skips whatever part of a long format
            // chunk was not read.
            if (SDL_RWseek(rw_.get(), start + size + (size & 1), RW_SEEK_SET) < 0) {
                error_ = "cannot seek in the file";
                return false;
            }
        }
    }

    int read(void* out, int bytes) override
    {
        // The buffer must have room for at least one frame, as a smaller one gives 0, the same as
        // the end of the data.
        const Sint64 want = std::min<Sint64>(bytes - bytes % frameBytes(), remaining_);
        if (want <= 0) {
            return 0;
        }
        const size_t got = SDL_RWread(rw_.get(), out, 1, static_cast<size_t>(want));
        const int whole = static_cast<int>(got) - static_cast<int>(got) % frameBytes();
        // A file cut short ends where its data does.
        remaining_ = got < static_cast<size_t>(want) ? 0 : remaining_ - whole;
        return whole;
    }

    bool rewind() override
    {
        if (SDL_RWseek(rw_.get(), dataStart_, RW_SEEK_SET) < 0) {
            error_ = "cannot seek in the file";
            return false;
        }
        remaining_ = dataBytes_;
        return true;
    }

private:
    // Needs at least 16 bytes, which openHeaders() checks. Bad channel or rate fields set error_;
    // an unknown tag or bit depth returns false without a text, and openHeaders() then supplies
    // one.
    bool readFormat(const uint8_t* fmt, size_t size)
    {
        uint16_t tag = le16(fmt);
        channels_ = le16(fmt + 2);
        rate_ = static_cast<int>(le32(fmt + 4));
        const uint16_t bits = le16(fmt + 14);
        // WAVE_FORMAT_EXTENSIBLE keeps the real tag at the start of its sub-format GUID.
        if (tag == 0xFFFE && size >= 26) {
            tag = le16(fmt + 24);
        }
        if (tag == 1 && bits == 8) {
            format_ = AUDIO_U8;
        } else if (tag == 1 && bits == 16) {
            format_ = AUDIO_S16LSB;
        } else if (tag == 1 && bits == 32) {
            format_ = AUDIO_S32LSB;
        } else if (tag == 3 && bits == 32) {
            format_ = AUDIO_F32LSB;
        } else {
            return false;
        }
        // The channel bound also keeps frameBytes() above zero, as read() divides by it. A rate
        // too large for int turns negative in the cast above and fails the lower bound.
        if (channels_ < 1 || channels_ > 8 || rate_ < 1000 || rate_ > 384000) {
            error_ = "bad WAVE format fields";
            return false;
        }
        return true;
    }

    RwPtr rw_;
    Sint64 dataStart_ = 0;
    Sint64 dataBytes_ = 0;
    Sint64 remaining_ = 0;
};

size_t vorbisRead(void* ptr, size_t size, size_t count, void* source)
{
    return SDL_RWread(static_cast<SDL_RWops*>(source), ptr, size, count);
}
// libvorbisfile expects fseek's results, 0 or -1, while SDL returns the new position. The whence
// values pass through unchanged because SDL numbers them as the C library does.
int vorbisSeek(void* source, ogg_int64_t offset, int whence)
{
    return SDL_RWseek(static_cast<SDL_RWops*>(source), offset, whence) < 0 ? -1 : 0;
}
long vorbisTell(void* source)
{
    return static_cast<long>(SDL_RWtell(static_cast<SDL_RWops*>(source)));
}

const char* vorbisError(int code)
{
    switch (code) {
    case OV_EREAD:
        return "read error";
    case OV_ENOTVORBIS:
        return "not Vorbis data";
    case OV_EVERSION:
        return "unsupported Vorbis version";
    case OV_EBADHEADER:
        return "bad Vorbis header";
    case OV_EBADLINK:
        return "damaged Ogg stream";
    default:
        return "Vorbis decoding failed";
    }
}

class VorbisDecoder : public MusicDecoder {
public:
    explicit VorbisDecoder(RwPtr rw) : rw_(std::move(rw)) {}
    ~VorbisDecoder() override
    {
        // ov_clear() is for a file that ov_open_callbacks() accepted. This body runs before the
        // member rw_ is destroyed, so the source is still open here.
        if (opened_) {
            ov_clear(&file_);
        }
    }

    bool openHeaders()
    {
        // No close callback: the decoder closes its file itself.
        const ov_callbacks callbacks{vorbisRead, vorbisSeek, nullptr, vorbisTell};
        const int result = ov_open_callbacks(rw_.get(), &file_, nullptr, 0, callbacks);
        if (result < 0) {
            error_ = vorbisError(result);
            return false;
        }
        opened_ = true;
        const vorbis_info* info = ov_info(&file_, -1);
        if (info == nullptr || info->channels < 1 || info->channels > 8 || info->rate < 1000) {
            error_ = "bad Vorbis stream parameters";
            return false;
        }
        format_ = AUDIO_S16SYS;
        channels_ = info->channels;
        rate_ = static_cast<int>(info->rate);
        return true;
    }

    int read(void* out, int bytes) override
    {
        const int want = bytes - bytes % frameBytes();
        if (want <= 0) {
            return 0;
        }
        // A hole in the data is skipped; a few in a row with nothing between them end the stream.
        for (int attempt = 0; attempt < 8; ++attempt) {
            int section = 0;
            const long got =
                ov_read(&file_, static_cast<char*>(out), want, SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0, 2, 1, &section);
            if (got == OV_HOLE) {
                continue;
            }
            if (got < 0) {
                error_ = vorbisError(static_cast<int>(got));
                return -1;
            }
            // A chained Ogg file may start a new section with other parameters. MusicStream sets
            // up its converter once from channels() and rate(), so such a change is an error. At
            // the end of the stream got is 0 and skips this check.
            const vorbis_info* info = ov_info(&file_, section);
            if (got > 0 && (info == nullptr || info->channels != channels_ || info->rate != rate_)) {
                error_ = "the Ogg stream changes its channels or rate";
                return -1;
            }
            return static_cast<int>(got);
        }
        return 0;
    }

    bool rewind() override
    {
        const int result = ov_raw_seek(&file_, 0);
        if (result != 0) {
            error_ = vorbisError(result);
            return false;
        }
        return true;
    }

private:
    RwPtr rw_;
    OggVorbis_File file_{};
    bool opened_ = false;
};

mpg123_ssize_t mp3Read(void* source, void* buffer, size_t bytes)
{
    return static_cast<mpg123_ssize_t>(SDL_RWread(static_cast<SDL_RWops*>(source), buffer, 1, bytes));
}
off_t mp3Seek(void* source, off_t offset, int whence)
{
    return static_cast<off_t>(SDL_RWseek(static_cast<SDL_RWops*>(source), offset, whence));
}

class Mp3Decoder : public MusicDecoder {
public:
    explicit Mp3Decoder(RwPtr rw) : rw_(std::move(rw)) {}
    ~Mp3Decoder() override
    {
        // handle_ stays null if mpg123_new() failed. The close comes while rw_ is still open; no
        // cleanup callback was given, so RwPtr closes the file afterwards.
        if (handle_ != nullptr) {
            mpg123_close(handle_);
            mpg123_delete(handle_);
        }
    }

    bool openHeaders()
    {
        int code = MPG123_OK;
        handle_ = mpg123_new(nullptr, &code);
        if (handle_ == nullptr) {
            error_ = mpg123_plain_strerror(code);
            return false;
        }
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Signed 16-bit at the file's own rate and channels; the stream converts from there.
        mpg123_format_none(handle_);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i) {
            mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        }
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        // The reader must be replaced before the handle is opened. mpg123_getformat() reads on to
        // the first frame, so a file without MPEG audio fails here and not later in read().
        if (mpg123_replace_reader_handle(handle_, mp3Read, mp3Seek, nullptr) != MPG123_OK ||
            mpg123_open_handle(handle_, rw_.get()) != MPG123_OK ||
            mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels < 1) {
            error_ = std::string("not MPEG audio (") + mpg123_strerror(handle_) + ")";
            return false;
        }
        format_ = AUDIO_S16SYS;
        channels_ = channels;
        rate_ = static_cast<int>(rate);
        return true;
    }

    int read(void* out, int bytes) override
    {
        const int want = bytes - bytes % frameBytes();
        if (want <= 0) {
            return 0;
        }
        for (;;) {
            size_t done = 0;
            const int code = mpg123_read(handle_, static_cast<unsigned char*>(out), static_cast<size_t>(want), &done);
            // This code can also announce the format at the start of decoding, so it is an error
            // just when the rate or channels differ from those found by openHeaders(). With no
            // bytes delivered yet the read is tried again, since a 0 would look like the end.
            if (code == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0;
                int encoding = 0;
                mpg123_getformat(handle_, &rate, &channels, &encoding);
                if (rate != rate_ || channels != channels_) {
                    error_ = "the MPEG stream changes its channels or rate";
                    return -1;
                }
                if (done == 0) {
                    continue;
                }
            } else if (code != MPG123_OK && code != MPG123_DONE) {
                error_ = mpg123_strerror(handle_);
                return -1;
            }
            // MPG123_DONE can come together with the last bytes, so these are returned now and the
            // next call gives 0.
            return static_cast<int>(done - done % static_cast<size_t>(frameBytes()));
        }
    }

    bool rewind() override
    {
        if (mpg123_seek(handle_, 0, SEEK_SET) < 0) {
            error_ = mpg123_strerror(handle_);
            return false;
        }
        return true;
    }

private:
    RwPtr rw_;
    mpg123_handle* handle_ = nullptr;
};

} // namespace

std::unique_ptr<MusicDecoder> MusicDecoder::open(const std::filesystem::path& file, std::string& error)
{
    RwPtr rw(SDL_RWFromFile(file.string().c_str(), "rb"));
    if (!rw) {
        error = std::string("cannot open the file (") + SDL_GetError() + ")";
        return nullptr;
    }
    std::array<uint8_t, 4> magic{};
    const size_t got = SDL_RWread(rw.get(), magic.data(), 1, magic.size());
    if (SDL_RWseek(rw.get(), 0, RW_SEEK_SET) != 0) {
        error = "cannot seek in the file";
        return nullptr;
    }
    // Takes the decoder by value, so one whose headers fail is destroyed here and closes the file;
    // its message is copied out first.
    auto opened = [&](auto decoder) -> std::unique_ptr<MusicDecoder> {
        if (!decoder->openHeaders()) {
            error = decoder->error();
            return nullptr;
        }
        return decoder;
    };
    if (got == 4 && std::memcmp(magic.data(), "RIFF", 4) == 0) {
        return opened(std::make_unique<WavDecoder>(std::move(rw)));
    }
    if (got == 4 && std::memcmp(magic.data(), "OggS", 4) == 0) {
        return opened(std::make_unique<VorbisDecoder>(std::move(rw)));
    }
    // MPEG audio may begin with a tag or directly with a frame, so it has no single signature:
    // whatever is left, including a file shorter than four bytes, is tried as MP3 and mpg123
    // decides.
    return opened(std::make_unique<Mp3Decoder>(std::move(rw)));
}

} // namespace engine::sdl
