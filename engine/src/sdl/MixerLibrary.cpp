#include "MixerLibrary.hpp"

#include "../core/loaded_library.hpp"

#include <map>
#include <memory>
#include <mutex>

namespace engine::sdl {

namespace {

std::unique_ptr<Mixer> resolveMixer(const std::string& file, std::string& error)
{
    void* library = loaded::openLibrary(file, error);
    if (library == nullptr) {
        return nullptr;
    }
    auto mixer = std::make_unique<Mixer>();
    const auto take = [&](const char* name, auto& entry) { return loaded::resolve(library, file, name, entry, error); };
    const bool complete =
        take("Mix_Init", mixer->init) && take("Mix_Quit", mixer->quit) && take("Mix_OpenAudio", mixer->openAudio) &&
        take("Mix_CloseAudio", mixer->closeAudio) && take("Mix_QuerySpec", mixer->querySpec) &&
        take("Mix_AllocateChannels", mixer->allocateChannels) && take("Mix_ReserveChannels", mixer->reserveChannels) &&
        take("Mix_ChannelFinished", mixer->channelFinished) && take("Mix_QuickLoad_RAW", mixer->quickLoadRaw) &&
        take("Mix_LoadWAV_RW", mixer->loadWavRw) && take("Mix_FreeChunk", mixer->freeChunk) &&
        take("Mix_PlayChannelTimed", mixer->playChannelTimed) &&
        take("Mix_FadeInChannelTimed", mixer->fadeInChannelTimed) &&
        take("Mix_FadeOutChannel", mixer->fadeOutChannel) && take("Mix_HaltChannel", mixer->haltChannel) &&
        take("Mix_Playing", mixer->playing) && take("Mix_RegisterEffect", mixer->registerEffect) &&
        take("Mix_Volume", mixer->volume) && take("Mix_MasterVolume", mixer->masterVolume);
    return complete ? std::move(mixer) : nullptr;
}

} // namespace

const Mixer* loadMixer(const std::string& file, std::string& error)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Mixer>> loaded;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = loaded.find(file);
    if (it == loaded.end()) {
        std::unique_ptr<Mixer> mixer = resolveMixer(file, error);
        if (!mixer) {
            return nullptr;
        }
        it = loaded.emplace(file, std::move(mixer)).first;
    }
    return it->second.get();
}

} // namespace engine::sdl
