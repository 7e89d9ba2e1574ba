/*
 * Hands each sound key to one process-wide listener, if set, and then to the game's audio, so the
 * listener hears calls even with sound off.
 */
#include "Utils/gameui/KitSound.hpp"

#include "Utils/audio/GameAudio.hpp"
#include "Utils/ui.hpp"

namespace gameui {

namespace {

SoundListener& listenerSlot()
{
    static SoundListener listener;
    return listener;
}

} // namespace

void playInterfaceSound(const std::string& key)
{
    if (listenerSlot()) {
        listenerSlot()(key);
    }
    audio::playSound("interface", key);
}

void playBattleSound(const std::string& key)
{
    if (listenerSlot()) {
        listenerSlot()("battle/" + key);
    }
    audio::playSound("battle", key);
}

SoundListener setSoundListener(SoundListener listener)
{
    SoundListener previous = std::move(listenerSlot());
    listenerSlot() = std::move(listener);
    return previous;
}

void installKit()
{
    ui::setButtonParamsFilter([](ui::ButtonParams& params) {
        if (!params.sound) {
            params.sound = kClickSound;
        }
        // The sound and the button's own handler move into the wrapper before it replaces onended,
        // so the own handler still runs, after the sound.
        params.onended = [sound = *params.sound, own = std::move(params.onended)](ui::Button& button) {
            playInterfaceSound(sound);
            if (own) {
                own(button);
            }
        };
    });
}

} // namespace gameui
