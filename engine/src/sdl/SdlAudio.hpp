#pragma once
// Audio on SDL2_mixer. Music streams are decoded on their first play and mixed on channels like effects, so two
// tracks can cross-fade on their reserved channels.

#include <engine/audio.hpp>

#include <memory>
#include <mutex>
#include <vector>

namespace engine::sdl {

class SdlAudio : public Audio {
public:
    static constexpr int channelCount = 32;

    // Opens the audio device; with none, prints one console line and returns a silent audio instead.
    static std::shared_ptr<Audio> open();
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
    SdlAudio() = default;
    struct Slot {
        SoundPtr sound;
        std::function<void(bool)> onComplete;
        bool stopRequested = false;
    };
    void finish(int channel, bool completed);
    void drainFinished(int onlyChannel);

    std::vector<Slot> slots_ = std::vector<Slot>(channelCount + 1);
    int reserved_ = 0;
    float master_ = 1.0f;
};

} // namespace engine::sdl
