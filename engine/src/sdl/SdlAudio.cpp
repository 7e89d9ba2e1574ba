#include "SdlAudio.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

// Channels that ended, written by the mixer's thread and read once a frame on the main thread.
std::mutex finishedMutex;
std::vector<int> finishedChannels;

void SDLCALL onChannelFinished(int sdlChannel)
{
    std::lock_guard<std::mutex> lock(finishedMutex);
    finishedChannels.push_back(sdlChannel + 1);
}

class MixSound : public Sound {
public:
    MixSound(std::string name, bool stream, std::filesystem::path file, Mix_Chunk* chunk)
        : Sound(std::move(name), stream), file_(std::move(file)), chunk_(chunk)
    {
    }
    ~MixSound() override
    {
        if (chunk_ != nullptr) {
            Mix_FreeChunk(chunk_);
        }
    }
    // Streams decode on first use; a file that cannot be decoded then stays silent.
    Mix_Chunk* chunk()
    {
        if (chunk_ == nullptr && !failed_) {
            chunk_ = Mix_LoadWAV(file_.string().c_str());
            if (chunk_ == nullptr) {
                failed_ = true;
                logLine("audio: cannot decode " + name() + ": " + Mix_GetError());
            }
        }
        return chunk_;
    }

private:
    std::filesystem::path file_;
    Mix_Chunk* chunk_;
    bool failed_ = false;
};

int toMixVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

} // namespace

std::shared_ptr<Audio> SdlAudio::open()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logLine(std::string("audio: no audio device, running silently (") + SDL_GetError() + ")");
        return std::make_shared<SilentAudio>();
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logLine(std::string("audio: no audio device, running silently (") + Mix_GetError() + ")");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::make_shared<SilentAudio>();
    }
    Mix_AllocateChannels(channelCount);
    Mix_ChannelFinished(onChannelFinished);
    return std::shared_ptr<Audio>(new SdlAudio());
}

SdlAudio::~SdlAudio()
{
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    for (auto& slot : slots_) {
        slot.sound.reset();
    }
    Mix_CloseAudio();
    Mix_Quit();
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
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (chunk == nullptr) {
        logLine("audio: cannot decode " + path + ": " + Mix_GetError());
        return nullptr;
    }
    return std::make_shared<MixSound>(path, false, file, chunk);
}

SoundPtr SdlAudio::loadStream(const std::string& path)
{
    const auto file = resourceDir() / path;
    if (path.empty() || !fileExists(file)) {
        return nullptr;
    }
    return std::make_shared<MixSound>(path, true, file, nullptr);
}

int SdlAudio::play(const SoundPtr& sound, const PlayOptions& options)
{
    auto* mix = dynamic_cast<MixSound*>(sound.get());
    if (mix == nullptr || mix->chunk() == nullptr || options.channel > channelCount) {
        return 0;
    }
    int channel = options.channel;
    if (channel > 0 && Mix_Playing(channel - 1) != 0) {
        slots_[channel].stopRequested = true;
        Mix_HaltChannel(channel - 1);
    }
    if (channel > 0) {
        drainFinished(channel);
    }
    const int loops = options.loops < 0 ? -1 : options.loops;
    const int sdlChannel = options.fadeIn > 0
                               ? Mix_FadeInChannel(channel - 1, mix->chunk(), loops, options.fadeIn)
                               : Mix_PlayChannel(channel - 1, mix->chunk(), loops);
    if (sdlChannel < 0) {
        return 0;
    }
    channel = sdlChannel + 1;
    if (options.channel <= 0) {
        drainFinished(channel);
    }
    slots_[channel] = Slot{sound, options.onComplete, false};
    return channel;
}

void SdlAudio::stop(int channel)
{
    if (channel < 0 || channel > channelCount) {
        return;
    }
    for (int c = 1; c <= channelCount; ++c) {
        if (channel == 0 || c == channel) {
            slots_[c].stopRequested = true;
        }
    }
    Mix_HaltChannel(channel - 1);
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
        }
    }
    Mix_FadeOutChannel(channel - 1, ms);
}

void SdlAudio::setVolume(float volume, int channel)
{
    if (channel == 0) {
        master_ = std::clamp(volume, 0.0f, 1.0f);
        Mix_MasterVolume(toMixVolume(master_));
    } else if (channel > 0 && channel <= channelCount) {
        Mix_Volume(channel - 1, toMixVolume(volume));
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
    return static_cast<float>(Mix_Volume(channel - 1, -1)) / MIX_MAX_VOLUME;
}

void SdlAudio::reserveChannels(int count)
{
    reserved_ = Mix_ReserveChannels(std::clamp(count, 0, channelCount));
}

bool SdlAudio::isChannelPlaying(int channel) const
{
    return channel > 0 && channel <= channelCount && Mix_Playing(channel - 1) != 0;
}

void SdlAudio::update() { drainFinished(0); }

void SdlAudio::drainFinished(int onlyChannel)
{
    std::vector<int> done;
    {
        std::lock_guard<std::mutex> lock(finishedMutex);
        auto keep = std::stable_partition(finishedChannels.begin(), finishedChannels.end(),
                                          [&](int c) { return onlyChannel != 0 && c != onlyChannel; });
        done.assign(keep, finishedChannels.end());
        finishedChannels.erase(keep, finishedChannels.end());
    }
    for (int channel : done) {
        if (channel > 0 && channel <= channelCount) {
            finish(channel, !slots_[channel].stopRequested);
        }
    }
}

void SdlAudio::finish(int channel, bool completed)
{
    Slot slot = std::move(slots_[channel]);
    slots_[channel] = Slot{};
    if (slot.onComplete) {
        slot.onComplete(completed);
    }
}

} // namespace engine::sdl
