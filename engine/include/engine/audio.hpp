#pragma once
// Sound effects and music: loaded sounds, channels numbered from 1, per-channel volumes, fades and loops.
// Each backend installs its own implementation; until one does, a silent one keeps the bookkeeping.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <engine/files.hpp>

namespace engine {

// A loaded sound effect or music stream; the backend keeps its data behind it.
class Sound {
public:
    Sound(std::string name, bool stream) : name_(std::move(name)), stream_(stream) {}
    virtual ~Sound() = default;
    // The path it was loaded from, relative to the resource folder.
    const std::string& name() const { return name_; }
    bool isStream() const { return stream_; }

private:
    std::string name_;
    bool stream_;
};
using SoundPtr = std::shared_ptr<Sound>;

struct PlayOptions {
    // 0 picks a free channel that is not reserved.
    int channel = 0;
    // Extra repeats after the first play; -1 loops until stopped.
    int loops = 0;
    // Fade-in time in milliseconds.
    int fadeIn = 0;
    // Called once on the main thread when the channel ends: true when it played to its end, false when stopped.
    std::function<void(bool completed)> onComplete;
};

class Audio {
public:
    virtual ~Audio() = default;

    // Loads a file of the resource folder (a relative path with its extension); nullptr when it is missing or
    // cannot be decoded, so the caller knows at once.
    virtual SoundPtr loadSound(const std::string& path) = 0;
    // Music: decoded a piece at a time while it plays, each play with a decoder of its own, so two tracks (or one
    // track twice) can cross-fade on two channels.
    virtual SoundPtr loadStream(const std::string& path) = 0;
    // Returns the channel it plays on, or 0 when nothing could play.
    virtual int play(const SoundPtr& sound, const PlayOptions& options) = 0;
    // Stops one channel at once; 0 stops every channel.
    virtual void stop(int channel) = 0;
    // Fades a channel out over `ms` milliseconds and then stops it; 0 fades every channel.
    virtual void fadeOut(int channel, int ms) = 0;
    // Channel volume in [0, 1]; channel 0 is the master volume.
    virtual void setVolume(float volume, int channel) = 0;
    virtual float volume(int channel) const = 0;
    // Channels 1..count are kept for explicit use: a play without a channel never takes them.
    virtual void reserveChannels(int count) = 0;
    virtual bool isChannelPlaying(int channel) const = 0;
    // Runs the completion callbacks of the channels that ended; the frame loop calls it once a frame.
    virtual void update() = 0;
};

// Keeps the state a game can ask about (volumes, which channel loops) and plays nothing. A sound that does not
// loop ends at the next update.
class SilentAudio : public Audio {
public:
    static constexpr int channelCount = 32;

    SoundPtr loadSound(const std::string& path) override { return load(path, false); }
    SoundPtr loadStream(const std::string& path) override { return load(path, true); }

    int play(const SoundPtr& sound, const PlayOptions& options) override
    {
        if (!sound) {
            return 0;
        }
        int channel = options.channel;
        if (channel <= 0) {
            for (int c = reserved_ + 1; c <= channelCount && channel <= 0; ++c) {
                if (!isChannelPlaying(c)) {
                    channel = c;
                }
            }
        }
        if (channel <= 0 || channel > channelCount) {
            return 0;
        }
        end(channel, false);
        playing_[channel] = Playing{options.loops < 0, options.onComplete};
        return channel;
    }

    void stop(int channel) override
    {
        if (channel == 0) {
            for (int c = 1; c <= channelCount; ++c) {
                end(c, false);
            }
        } else {
            end(channel, false);
        }
    }
    void fadeOut(int channel, int) override { stop(channel); }

    void setVolume(float volume, int channel) override { volumes_[channel] = std::clamp(volume, 0.0f, 1.0f); }
    float volume(int channel) const override
    {
        auto it = volumes_.find(channel);
        return it == volumes_.end() ? 1.0f : it->second;
    }
    void reserveChannels(int count) override { reserved_ = std::clamp(count, 0, channelCount); }
    bool isChannelPlaying(int channel) const override { return playing_.count(channel) != 0; }

    void update() override
    {
        std::vector<int> done;
        for (auto& [channel, entry] : playing_) {
            if (!entry.loops) {
                done.push_back(channel);
            }
        }
        for (int channel : done) {
            end(channel, true);
        }
    }

private:
    struct Playing {
        bool loops = false;
        std::function<void(bool)> onComplete;
    };

    SoundPtr load(const std::string& path, bool stream)
    {
        if (path.empty() || !fileExists(resourceDir() / path)) {
            return nullptr;
        }
        return std::make_shared<Sound>(path, stream);
    }

    void end(int channel, bool completed)
    {
        auto it = playing_.find(channel);
        if (it == playing_.end()) {
            return;
        }
        auto callback = std::move(it->second.onComplete);
        playing_.erase(it);
        if (callback) {
            callback(completed);
        }
    }

    std::map<int, Playing> playing_;
    std::map<int, float> volumes_;
    int reserved_ = 0;
};

// Installs the backend's audio; nullptr brings back a silent one.
inline std::shared_ptr<Audio>& audioSlot()
{
    static std::shared_ptr<Audio> slot = std::make_shared<SilentAudio>();
    return slot;
}
inline void setAudio(std::shared_ptr<Audio> audio)
{
    audioSlot() = audio ? std::move(audio) : std::make_shared<SilentAudio>();
}
// The current audio (never null).
inline Audio& audio()
{
    return *audioSlot();
}

} // namespace engine
