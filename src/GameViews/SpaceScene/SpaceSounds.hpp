#pragma once
// The space sounds of the map and the landing (systemFlyStart, posadkaStart, ...). They stay silent until the
// game's audio plays its sound groups; a listener set for tests hears every call.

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
    return 0;
}

inline void stop(const std::string& key, int channel)
{
    (void)channel;
    if (listener()) {
        listener()(key, true);
    }
}

} // namespace spacesounds
