#pragma once
// The interface sounds the kit plays: the click of every button, the close sound of window crosses.

#include <functional>
#include <string>

namespace gameui {

inline constexpr const char* kClickSound = "clickTap";
inline constexpr const char* kCloseSound = "closeTap";

// Plays an entry of the interface sound group by its key through the game's audio (silent with sound off); a
// listener set for tests hears every call.
void playInterfaceSound(const std::string& key);
// Plays an entry of the battle sound group the same way; the listener hears it as "battle/<key>".
void playBattleSound(const std::string& key);

using SoundListener = std::function<void(const std::string& key)>;
// Returns the previous listener.
SoundListener setSoundListener(SoundListener listener);

// Puts the click-sound wrapper into every button ui::createButton makes from now on (once at start-up).
void installKit();

} // namespace gameui
