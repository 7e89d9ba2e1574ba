/*
 * Holds the one current backend of the process and drives it frame by frame until it asks to quit.
 * Installing a backend also hands its native services and its image size lookup to the rest of the
 * engine. Apart from that, image sizes can be read straight from the header of a PNG or JPEG file,
 * without decoding pixels.
 */
#include <engine/backend.hpp>
#include <engine/runtime.hpp>

#include <array>
#include <fstream>

namespace engine {

namespace {

std::shared_ptr<Backend>& current()
{
    static std::shared_ptr<Backend> b;
    return b;
}

uint32_t be32(const unsigned char* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

std::optional<std::pair<int, int>> jpegSize(std::ifstream& in)
{
    // Skips the two-byte start marker; from here on each turn of the loop reads a marker and its
    // length.
    in.seekg(2);
    unsigned char m[2];
    while (in.read(reinterpret_cast<char*>(m), 2)) {
        if (m[0] != 0xFF) {
            return std::nullopt;
        }
        unsigned char len[2];
        if (!in.read(reinterpret_cast<char*>(len), 2)) {
            return std::nullopt;
        }
        const int segment = (len[0] << 8) | len[1];
        // start-of-frame markers carry the size
        if (m[1] >= 0xC0 && m[1] <= 0xCF && m[1] != 0xC4 && m[1] != 0xC8 && m[1] != 0xCC) {
            unsigned char sof[5];
            if (!in.read(reinterpret_cast<char*>(sof), 5)) {
                return std::nullopt;
            }
            // The five bytes are precision, height, width, so the pair is swapped to width first:
            // 08 01 E0 02 80 gives 640 x 480.
            return std::make_pair((sof[3] << 8) | sof[4], (sof[1] << 8) | sof[2]);
        }
        if (segment < 2) {
            return std::nullopt;
        }
        // The length counts its own two bytes, already read: a segment of 16 leaves 14 to skip.
        in.seekg(segment - 2, std::ios::cur);
    }
    return std::nullopt;
}

} // namespace

void setBackend(std::shared_ptr<Backend> backend)
{
    current() = std::move(backend);
    setNativeServices(current() ? current()->nativeServices() : nullptr);
    ImageSizeService sizes;
    if (current()) {
        // The weak pointer keeps this lookup from holding a replaced backend alive; once that
        // backend is gone, the size is simply unknown.
        sizes = [weak = std::weak_ptr<Backend>(current())](const std::string& path) {
            const std::shared_ptr<Backend> owner = weak.lock();
            return owner ? owner->imageSize(path) : std::nullopt;
        };
    }
    setImageSizeService(std::move(sizes));
}

Backend* currentBackend()
{
    return current().get();
}

void runFrame(Backend& backend)
{
    runtime::beginFrame();
    backend.pollInput();
    runtime::stepFrame();
    backend.present(displayRoot());
    backend.waitForNextFrame();
}

int runMainLoop(Backend& backend)
{
    runtime::dispatchSystemEvent("applicationStart");
    // Quitting is checked between frames only, so a frame that has begun is also presented.
    while (!backend.quitRequested()) {
        runFrame(backend);
    }
    runtime::dispatchSystemEvent("applicationExit");
    backend.shutdown();
    return 0;
}

std::optional<std::pair<int, int>> readImageFileSize(const std::string& absolutePath)
{
    std::ifstream in(absolutePath, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::array<unsigned char, 24> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    const auto got = in.gcount();
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A PNG's signature, chunk length and chunk type fill 16 bytes; width and height follow,
    // big-endian, at 16 and 20.
    if (got >= 24 && std::equal(png, png + 8, head.begin())) {
        return std::make_pair(static_cast<int>(be32(&head[16])), static_cast<int>(be32(&head[20])));
    }
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
        // A file shorter than 24 bytes left the stream failed, and seeking would not work until
        // that is cleared.
        in.clear();
        return jpegSize(in);
    }
    return std::nullopt;
}

} // namespace engine
