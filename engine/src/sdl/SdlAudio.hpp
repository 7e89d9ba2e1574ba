#pragma once
// Audio on SDL2_mixer, loaded when the device opens. Effects are decoded whole and played on channels. Music streams
// are decoded a piece at a time while they play, each by its own decoder feeding a reserved channel, so two tracks
// can cross-fade.

#include "MixerLibrary.hpp"
#include "MusicStream.hpp"

#include <engine/audio.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine::sdl {

class SdlAudio : public Audio {
public:
    static constexpr int channelCount = 32;

    // Loads the mixer from `mixerFile` and opens the audio device; without either, prints one console line and
    // returns a silent audio instead.
    static std::shared_ptr<Audio> open(const std::string& mixerFile = kMixerLibrary);
    ~SdlAudio() override;

    SoundPtr loadSound(const std::string& path) override;
    SoundPtr loadStream(const std::string& path) override;
    int play(const SoundPtr& sound, const PlayOptions& options) override;
    void stop(int channel) override;
    void fadeOut(int channel, int ms) override;
    void setVolume(float volume, int channel) override;
    float volume(int channel) const override;
    void reserveChannels(int count) override;
    bool isChannelPlaying(int channel) const override;
    void update() override;

private:
    SdlAudio(const Mixer& mix, const AudioSpec& spec, Mix_Chunk* carrier) : mix_(mix), spec_(spec), carrier_(carrier) {}
    struct Slot {
        SoundPtr sound;
        std::function<void(bool)> onComplete;
        bool stopRequested = false;
        // The music feeding this channel; the channel is halted before it goes.
        std::unique_ptr<MusicStream> stream;
    };
    int playStream(const SoundPtr& sound, const PlayOptions& options);
    // Frees `channel` for a new play, reporting its old sound as stopped.
    void takeChannel(int channel);
    void finish(int channel, bool completed);
    void drainFinished(int onlyChannel);

    const Mixer& mix_;
    std::vector<Slot> slots_ = std::vector<Slot>(channelCount + 1);
    AudioSpec spec_;
    // A silent looping chunk that keeps a music channel running; the stream writes over its sound.
    Mix_Chunk* carrier_;
    int reserved_ = 0;
    float master_ = 1.0f;
};

} // namespace engine::sdl
