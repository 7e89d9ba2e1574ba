#pragma once
// The space sounds of the map and the landing (systemFlyStart, posadkaStart, ...), played from the game's
// catalogue; a listener set for tests hears every call.

#include "Utils/audio/GameAudio.hpp"

#include <functional>
#include <string>

namespace spacesounds {

using Listener = std::function<void(const std::string& key, bool stop)>;

inline Listener& listener()
{
    static Listener hook;
    return hook;
}

// Plays an entry of the space group; answers its channel (0: none).
inline int play(const std::string& key)
{
    if (listener()) {
        listener()(key, false);
    }
    return audio::playSound("space", key).value_or(0);
}

inline void stop(const std::string& key, int channel)
{
    if (listener()) {
        listener()(key, true);
    }
    if (channel > 0) {
        audio::stopSound(channel);
    }
}

} // namespace spacesounds
