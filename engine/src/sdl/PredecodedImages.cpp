#include "PredecodedImages.hpp"

#include <SDL.h>
#include <SDL_image.h>

namespace engine::sdl {

PredecodedImages::PredecodedImages(std::vector<std::filesystem::path> files)
    : files_(std::move(files)), decoded_(files_.size(), nullptr)
{
    if (files_.empty()) {
        return;
    }
    // The decoders are readied here, so the thread and the main thread's loads never ready them at once.
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
    thread_ = std::thread([this] {
        for (size_t i = 0; i < files_.size(); ++i) {
            decoded_[i] = IMG_Load(files_[i].string().c_str());
        }
        // SDL keeps its error text per thread; a thread SDL did not start must hand it back itself.
        SDL_TLSCleanup();
    });
}

PredecodedImages::~PredecodedImages()
{
    finish();
    for (SDL_Surface* surface : decoded_) {
        SDL_FreeSurface(surface);
    }
}

void PredecodedImages::finish()
{
    if (thread_.joinable()) {
        thread_.join();
    }
}

SDL_Surface* PredecodedImages::take(const std::filesystem::path& file)
{
    for (size_t i = 0; i < files_.size(); ++i) {
        if (files_[i] == file) {
            finish();
            SDL_Surface* surface = decoded_[i];
            decoded_[i] = nullptr;
            return surface;
        }
    }
    return nullptr;
}

size_t PredecodedImages::waiting()
{
    finish();
    size_t count = 0;
    for (const SDL_Surface* surface : decoded_) {
        count += surface != nullptr ? 1 : 0;
    }
    return count;
}

} // namespace engine::sdl
