/*
 * Fills a table of SDL2_mixer function pointers from a library opened at run time, leaving the
 * loading itself to loaded::loadTable and supplying the names that go into the table.
 */
#include "MixerLibrary.hpp"

#include "../core/loaded_library.hpp"

namespace engine::sdl {

const Mixer* loadMixer(const std::string& file, std::string& error)
{
    return loaded::loadTable<Mixer>(file, error, [](const auto& take, Mixer& mix) {
        // The chain stops at the first name for which take() gives false, and the lambda then
        // returns false. A pointer added to Mixer needs its own take() here, or it keeps the
        // nullptr it starts with.
        return take("Mix_Init", mix.init) && take("Mix_Quit", mix.quit) && take("Mix_OpenAudio", mix.openAudio) &&
               take("Mix_CloseAudio", mix.closeAudio) && take("Mix_QuerySpec", mix.querySpec) &&
               take("Mix_AllocateChannels", mix.allocateChannels) && take("Mix_ReserveChannels", mix.reserveChannels) &&
               take("Mix_ChannelFinished", mix.channelFinished) && take("Mix_QuickLoad_RAW", mix.quickLoadRaw) &&
               take("Mix_LoadWAV_RW", mix.loadWavRw) && take("Mix_FreeChunk", mix.freeChunk) &&
               take("Mix_PlayChannelTimed", mix.playChannelTimed) &&
               take("Mix_FadeInChannelTimed", mix.fadeInChannelTimed) &&
               take("Mix_FadeOutChannel", mix.fadeOutChannel) && take("Mix_HaltChannel", mix.haltChannel) &&
               take("Mix_Playing", mix.playing) && take("Mix_RegisterEffect", mix.registerEffect) &&
               take("Mix_Volume", mix.volume) && take("Mix_MasterVolume", mix.masterVolume);
    });
}

} // namespace engine::sdl
