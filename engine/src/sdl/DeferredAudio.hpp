#pragma once
// Audio that opens its device on a thread of its own, so the first frame never waits for it (without a sound
// device, opening and giving up takes SDL a good part of a second's tenth). Until it is open the calls are kept:
// sounds load as placeholders, plays hold their channels, volumes and reserved channels are remembered; the frame
// that finds the device open hands all of it over, so the menu's music asked for at start plays once it can.

#include <engine/audio.hpp>

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine::sdl {

class DeferredAudio : public Audio {
public:
    using Opener = std::function<std::shared_ptr<Audio>()>;

    // Starts `open` on a thread at once; it must not touch what the main thread uses.
    explicit DeferredAudio(Opener open);
    // Waits for the opening to end, so quitting while it runs leaves nothing behind.
    ~DeferredAudio() override;
    DeferredAudio(const DeferredAudio&) = delete;
    DeferredAudio& operator=(const DeferredAudio&) = delete;

    // True once the opened audio took over (on the frame that found it open).
    bool isOpen() const { return inner_ != nullptr; }
    // Blocks until the device is open and hands the kept calls over; for tests and the exit.
    void waitUntilOpen();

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
    // A sound loaded before the device opened; its real sound is loaded when it does (null: it stays silent).
    class Placeholder : public Sound {
    public:
        using Sound::Sound;
        SoundPtr real;
    };
    struct Waiting {
        SoundPtr sound;
        PlayOptions options;
    };

    SoundPtr load(const std::string& path, bool stream);
    // The sound to hand to the opened audio: a placeholder's real sound, any other as it is.
    static SoundPtr realSound(const SoundPtr& sound);
    void takeOver(std::shared_ptr<Audio> opened);
    void endWaiting(int channel);

    std::future<std::shared_ptr<Audio>> opening_;
    std::shared_ptr<Audio> inner_;
    std::vector<std::weak_ptr<Placeholder>> placeholders_;
    std::map<int, Waiting> waiting_;
    std::map<int, float> volumes_;
    int reserved_ = 0;
};

} // namespace engine::sdl
