#pragma once
// SDL2_mixer's entry points, resolved when the sound device opens: linked with the program, the mixer and its
// codecs (some sixty shared objects) would load before the first frame, with or without a sound device.

#include <SDL_mixer.h>

#include <string>

namespace engine::sdl {

struct Mixer {
    decltype(&::Mix_Init) init = nullptr;
    decltype(&::Mix_Quit) quit = nullptr;
    decltype(&::Mix_OpenAudio) openAudio = nullptr;
    decltype(&::Mix_CloseAudio) closeAudio = nullptr;
    decltype(&::Mix_QuerySpec) querySpec = nullptr;
    decltype(&::Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&::Mix_ReserveChannels) reserveChannels = nullptr;
    decltype(&::Mix_ChannelFinished) channelFinished = nullptr;
    decltype(&::Mix_QuickLoad_RAW) quickLoadRaw = nullptr;
    decltype(&::Mix_LoadWAV_RW) loadWavRw = nullptr;
    decltype(&::Mix_FreeChunk) freeChunk = nullptr;
    decltype(&::Mix_PlayChannelTimed) playChannelTimed = nullptr;
    decltype(&::Mix_FadeInChannelTimed) fadeInChannelTimed = nullptr;
    decltype(&::Mix_FadeOutChannel) fadeOutChannel = nullptr;
    decltype(&::Mix_HaltChannel) haltChannel = nullptr;
    decltype(&::Mix_Playing) playing = nullptr;
    decltype(&::Mix_RegisterEffect) registerEffect = nullptr;
    decltype(&::Mix_Volume) volume = nullptr;
    decltype(&::Mix_MasterVolume) masterVolume = nullptr;
};

// The mixer's soname, as the runtime package installs it.
inline constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

// The mixer in `file`, loaded on the first call for it and kept; null, with `error` saying why, when the library
// is missing or lacks an entry point. Safe to call from any thread.
const Mixer* loadMixer(const std::string& file, std::string& error);

} // namespace engine::sdl
