#pragma once
// Pictures decoded on a thread ahead of their first use, such as the first frame's background while the window
// and its context are being made. The texture loader takes each one once; what is left goes with the store.

#include <filesystem>
#include <thread>
#include <vector>

struct SDL_Surface;

namespace engine::sdl {

class PredecodedImages {
public:
    // Starts decoding the files on a thread of its own.
    explicit PredecodedImages(std::vector<std::filesystem::path> files);
    // Waits for the thread and frees every picture not taken.
    ~PredecodedImages();
    PredecodedImages(const PredecodedImages&) = delete;
    PredecodedImages& operator=(const PredecodedImages&) = delete;

    // The decoded picture of `file`, handed to the caller to free, once; nullptr when the file was not asked
    // for, was taken already or could not be decoded (the caller loads it the usual way and reports its error).
    SDL_Surface* take(const std::filesystem::path& file);
    // How many decoded pictures wait to be taken.
    size_t waiting();

private:
    void finish();
    std::vector<std::filesystem::path> files_;
    // one per file, filled by the thread; read only after it has been joined
    std::vector<SDL_Surface*> decoded_;
    std::thread thread_;
};

} // namespace engine::sdl
