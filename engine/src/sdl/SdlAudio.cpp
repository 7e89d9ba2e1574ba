/*
 * Plays decoded effects and streamed music on mixer channels, and tells each sound's owner how it
 * ended. Callers number channels from 1 and the mixer from 0, so calls pass channel - 1, and 0
 * becomes the mixer's -1, meaning a free channel when playing and all of them when halting. An
 * ended channel is only queued by the mixer's callback; drainFinished() later empties its slot and
 * runs onComplete. update() has to run regularly, since it halts music that has ended and delivers
 * the queued endings.
 */
#include "SdlAudio.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::sdl {

namespace {

// Channels that ended, written by the mixer's thread and read once a frame on the main thread.
std::mutex finishedMutex;
std::vector<int> finishedChannels;

// Also runs inside haltChannel() on the calling thread, so finishedMutex must not be held around a
// halt. It only queues the number, because the mixer must not be called from its own callback.
void SDLCALL onChannelFinished(int sdlChannel)
{
    std::lock_guard<std::mutex> lock(finishedMutex);
    finishedChannels.push_back(sdlChannel + 1);
}

// An effect, decoded whole when it loads.
class MixSound : public Sound {
public:
    // Takes over the chunk and frees it with the sound; a slot's SoundPtr keeps it alive while it
    // plays.
    MixSound(const Mixer& mix, std::string name, Mix_Chunk* chunk)
        : Sound(std::move(name), false), mix_(mix), chunk_(chunk)
    {
    }
    ~MixSound() override { mix_.freeChunk(chunk_); }
    Mix_Chunk* chunk() const { return chunk_; }

private:
    const Mixer& mix_;
    Mix_Chunk* chunk_;
};

// Music keeps only its file: every play opens a decoder of its own.
class StreamSound : public Sound {
public:
    StreamSound(std::string name, std::filesystem::path file) : Sound(std::move(name), true), file_(std::move(file)) {}
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

// The carrier's samples; the mixer copies them before the music writes over the copy, so they stay silent.
std::array<uint8_t, 16384> carrierSilence{};

// Runs on the mixer's thread with a bare pointer to the stream, so the channel must be halted
// before the stream is destroyed.
void SDLCALL feedMusic(int, void* buffer, int bytes, void* stream)
{
    static_cast<MusicStream*>(stream)->read(static_cast<uint8_t*>(buffer), bytes);
}

int toMixVolume(float volume)
{
    // With a maximum of 128, 0.3 gives 38.4 and is stored as 38, which volume() returns as about
    // 0.297.
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

} // namespace

// Each failing step undoes the ones before it and falls back to silent audio, so the caller gets a
// usable object either way.
std::shared_ptr<Audio> SdlAudio::open(const std::string& mixerFile)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logLine(std::string("audio: no audio device, running silently (") + SDL_GetError() + ")");
        return std::make_shared<SilentAudio>();
    }
    // A device is found before the mixer and its codecs (some twenty libraries) are loaded for nothing.
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = MIX_DEFAULT_FORMAT;
    want.channels = 2;
    want.samples = 1024;
    const SDL_AudioDeviceID probe = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (probe == 0) {
        logLine(std::string("audio: no audio device, running silently (") + SDL_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::make_shared<SilentAudio>();
    }
    SDL_CloseAudioDevice(probe);
    std::string error;
    const Mixer* loaded = loadMixer(mixerFile, error);
    if (loaded == nullptr) {
        logLine("audio: the SDL2_mixer library is missing, running silently (" + error + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::make_shared<SilentAudio>();
    }
    const Mixer& mix = *loaded;
    mix.init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (mix.openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logLine(std::string("audio: no audio device, running silently (") + Mix_GetError() + ")");
        mix.quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::make_shared<SilentAudio>();
    }
    mix.allocateChannels(channelCount);
    mix.channelFinished(onChannelFinished);
    // The device may have opened with another rate or channel count than asked for; music is
    // decoded to what it really uses.
    AudioSpec spec;
    Uint16 format = AUDIO_S16SYS;
    mix.querySpec(&spec.rate, &format, &spec.channels);
    spec.format = format;
    // The mixer keeps a pointer to these samples instead of copying them, hence the static array.
    // Without a carrier effects still play, but playStream() returns 0.
    Mix_Chunk* carrier = mix.quickLoadRaw(carrierSilence.data(), static_cast<Uint32>(carrierSilence.size()));
    if (carrier == nullptr) {
        logLine(std::string("audio: music cannot play (") + Mix_GetError() + ")");
    }
    return std::shared_ptr<Audio>(new SdlAudio(mix, spec, carrier));
}

SdlAudio::~SdlAudio()
{
    // Unhooked first, so the halt below queues no endings and no onComplete runs during
    // destruction.
    mix_.channelFinished(nullptr);
    mix_.haltChannel(-1);
    // The halt above unhooked every stream from the mixer.
    for (auto& slot : slots_) {
        slot = Slot{};
    }
    if (carrier_ != nullptr) {
        mix_.freeChunk(carrier_);
    }
    mix_.closeAudio();
    mix_.quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::lock_guard<std::mutex> lock(finishedMutex);
    finishedChannels.clear();
}

SoundPtr SdlAudio::loadSound(const std::string& path)
{
    const auto file = resourceDir() / path;
    if (path.empty() || !fileExists(file)) {
        return nullptr;
    }
    // The 1 makes the mixer close the file, whether or not it can be decoded.
    Mix_Chunk* chunk = mix_.loadWavRw(SDL_RWFromFile(file.string().c_str(), "rb"), 1);
    if (chunk == nullptr) {
        logLine("audio: cannot decode " + path + ": " + Mix_GetError());
        return nullptr;
    }
    return std::make_shared<MixSound>(mix_, path, chunk);
}

SoundPtr SdlAudio::loadStream(const std::string& path)
{
    const auto file = resourceDir() / path;
    if (path.empty() || !fileExists(file)) {
        return nullptr;
    }
    std::string error;
    // This decoder is dropped at once; it only shows a bad file at loading instead of at the first
    // play.
    if (!MusicDecoder::open(file, error)) {
        logLine("audio: cannot decode " + path + ": " + error);
        return nullptr;
    }
    return std::make_shared<StreamSound>(path, file);
}

int SdlAudio::play(const SoundPtr& sound, const PlayOptions& options)
{
    if (!sound || options.channel > channelCount) {
        return 0;
    }
    if (sound->isStream()) {
        return playStream(sound, options);
    }
    auto* mix = dynamic_cast<MixSound*>(sound.get());
    if (mix == nullptr) {
        return 0;
    }
    int channel = options.channel;
    if (channel > 0) {
        takeChannel(channel);
    }
    // Loops count the repeats after the first play: 0 plays once, 2 plays three times, and any
    // negative number repeats for ever.
    const int loops = options.loops < 0 ? -1 : options.loops;
    const int sdlChannel = options.fadeIn > 0
                               ? mix_.fadeInChannelTimed(channel - 1, mix->chunk(), loops, options.fadeIn, -1)
                               : mix_.playChannelTimed(channel - 1, mix->chunk(), loops, -1);
    if (sdlChannel < 0) {
        return 0;
    }
    channel = sdlChannel + 1;
    // The mixer chose a channel whose last ending may still be queued. It is delivered before the
    // slot is filled, or it would be taken for the end of the new sound.
    if (options.channel <= 0) {
        drainFinished(channel);
    }
    slots_[channel] = Slot{sound, options.onComplete, false, nullptr};
    return channel;
}

int SdlAudio::playStream(const SoundPtr& sound, const PlayOptions& options)
{
    auto* music = dynamic_cast<StreamSound*>(sound.get());
    if (music == nullptr || carrier_ == nullptr) {
        return 0;
    }
    std::string error;
    // Opened before the channel is taken, so a file that fails to decode leaves the old sound
    // playing.
    std::unique_ptr<MusicStream> stream = MusicStream::open(music->file(), spec_, options.loops, error);
    if (!stream) {
        logLine("audio: cannot decode " + sound->name() + ": " + error);
        return 0;
    }
    stream->fadeIn(options.fadeIn);
    int channel = options.channel;
    if (channel > 0) {
        takeChannel(channel);
    }
    // The carrier loops for ever; the stream itself counts the loops and says when it has ended.
    const int sdlChannel = mix_.playChannelTimed(channel - 1, carrier_, -1, -1);
    if (sdlChannel < 0) {
        return 0;
    }
    channel = sdlChannel + 1;
    if (options.channel <= 0) {
        drainFinished(channel);
    }
    // The mixer drops a channel's effects when it ends, so every play registers the stream again.
    if (mix_.registerEffect(sdlChannel, feedMusic, nullptr, stream.get()) == 0) {
        logLine("audio: cannot play " + sound->name() + ": " + Mix_GetError());
        mix_.haltChannel(sdlChannel);
        drainFinished(channel);
        return 0;
    }
    // Moving the unique_ptr leaves the stream at the same address, so the pointer given to the
    // mixer stays good.
    slots_[channel] = Slot{sound, options.onComplete, false, std::move(stream)};
    return channel;
}

void SdlAudio::takeChannel(int channel)
{
    if (mix_.playing(channel - 1) != 0) {
        const MusicStream* stream = slots_[channel].stream.get();
        // Music that played to its end but still awaits update() counts as completed, not as
        // stopped.
        slots_[channel].stopRequested = !(stream != nullptr && stream->ended() && stream->completed());
        mix_.haltChannel(channel - 1);
    }
    drainFinished(channel);
}

void SdlAudio::stop(int channel)
{
    if (channel < 0 || channel > channelCount) {
        return;
    }
    // The flags only mark the endings as stopped; onComplete(false) follows when the queue is next
    // drained.
    for (int c = 1; c <= channelCount; ++c) {
        if (channel == 0 || c == channel) {
            slots_[c].stopRequested = true;
        }
    }
    mix_.haltChannel(channel - 1);
}

void SdlAudio::fadeOut(int channel, int ms)
{
    if (channel < 0 || channel > channelCount) {
        return;
    }
    if (ms <= 0) {
        stop(channel);
        return;
    }
    for (int c = 1; c <= channelCount; ++c) {
        if (channel == 0 || c == channel) {
            slots_[c].stopRequested = true;
            // Music fades inside its own stream, and update() halts the channel once the stream
            // has ended.
            if (slots_[c].stream) {
                slots_[c].stream->fadeOut(ms);
            } else {
                mix_.fadeOutChannel(c - 1, ms);
            }
        }
    }
}

void SdlAudio::setVolume(float volume, int channel)
{
    if (channel == 0) {
        master_ = std::clamp(volume, 0.0f, 1.0f);
        mix_.masterVolume(toMixVolume(master_));
    } else if (channel > 0 && channel <= channelCount) {
        mix_.volume(channel - 1, toMixVolume(volume));
    }
}

float SdlAudio::volume(int channel) const
{
    if (channel == 0) {
        return master_;
    }
    if (channel < 0 || channel > channelCount) {
        return 0.0f;
    }
    return static_cast<float>(mix_.volume(channel - 1, -1)) / MIX_MAX_VOLUME;
}

void SdlAudio::reserveChannels(int count)
{
    // Reserved channels, the lowest count of them, are skipped when the mixer picks a free one but
    // can still be asked for by number.
    reserved_ = mix_.reserveChannels(std::clamp(count, 0, channelCount));
}

bool SdlAudio::isChannelPlaying(int channel) const
{
    if (channel <= 0 || channel > channelCount || mix_.playing(channel - 1) == 0) {
        return false;
    }
    // The carrier runs on after its music ends, so the mixer's answer alone would be too late.
    const MusicStream* stream = slots_[channel].stream.get();
    return stream == nullptr || !stream->ended();
}

void SdlAudio::update()
{
    // A stream that has ended keeps its channel running silently until here, where the main thread halts it.
    for (int c = 1; c <= channelCount; ++c) {
        Slot& slot = slots_[c];
        if (!slot.stream || !slot.stream->ended() || mix_.playing(c - 1) == 0) {
            continue;
        }
        const std::string error = slot.stream->takeError();
        if (!error.empty()) {
            logLine("audio: cannot decode " + slot.sound->name() + ": " + error);
        }
        // A stream that ended without completing, such as after a decoding error, is reported as
        // not completed.
        slot.stopRequested = slot.stopRequested || !slot.stream->completed();
        mix_.haltChannel(c - 1);
    }
    drainFinished(0);
}

void SdlAudio::drainFinished(int onlyChannel)
{
    std::vector<int> done;
    {
        std::lock_guard<std::mutex> lock(finishedMutex);
        // Endings to keep move to the front in order: from 3, 5, 3 with onlyChannel 3, 5 stays and
        // both 3s are taken. With 0 everything is taken.
        auto keep = std::stable_partition(finishedChannels.begin(), finishedChannels.end(),
                                          [&](int c) { return onlyChannel != 0 && c != onlyChannel; });
        done.assign(keep, finishedChannels.end());
        finishedChannels.erase(keep, finishedChannels.end());
    }
    // The lock is released by now, because onComplete may start a sound and so come back here.
    for (int channel : done) {
        if (channel > 0 && channel <= channelCount) {
            finish(channel, !slots_[channel].stopRequested);
        }
    }
}

void SdlAudio::finish(int channel, bool completed)
{
    // The slot is emptied before the callback, which may then play on this same channel without
    // its new slot being wiped.
    Slot slot = std::move(slots_[channel]);
    slots_[channel] = Slot{};
    if (slot.onComplete) {
        slot.onComplete(completed);
    }
}

} // namespace engine::sdl
