#pragma once
// An engine audio that plays nothing, like the silent one, and writes down every play, fade and stop.

#include <engine/audio.hpp>

#include <string>
#include <vector>

namespace testsupport {

class RecordingAudio : public engine::SilentAudio {
public:
    int play(const engine::SoundPtr& sound, const engine::PlayOptions& options) override
    {
        const int channel = engine::SilentAudio::play(sound, options);
        calls.push_back("play " + sound->name() + " ch" + std::to_string(channel) + " fade" +
                        std::to_string(options.fadeIn) + " loops" + std::to_string(options.loops));
        played.push_back(sound->name());
        return channel;
    }
    void fadeOut(int channel, int ms) override
    {
        calls.push_back("fadeOut ch" + std::to_string(channel) + " " + std::to_string(ms));
        engine::SilentAudio::stop(channel);
    }
    void stop(int channel) override
    {
        calls.push_back("stop ch" + std::to_string(channel));
        engine::SilentAudio::stop(channel);
    }
    // Whether a file whose name ends so was played since the last clear.
    bool playedFile(const std::string& ending) const
    {
        for (const std::string& name : played) {
            if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
                return true;
            }
        }
        return false;
    }
    void clear()
    {
        calls.clear();
        played.clear();
    }

    std::vector<std::string> calls;
    // The names of the files played, in order.
    std::vector<std::string> played;
};

} // namespace testsupport
