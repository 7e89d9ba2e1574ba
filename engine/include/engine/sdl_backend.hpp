#pragma once
// The desktop backend: an SDL2 window with an OpenGL ES 3.0 context, the letterboxed content area, input,
// SDL2_mixer audio, message boxes, and screenshots of the display tree.

#include <engine/backend.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct FrameStats {
    // whether the last present drew and swapped (an unchanged frame does neither)
    bool drawn = false;
    size_t quads = 0;
    size_t commands = 0;
    int drawCalls = 0;
    // the window pixels drawn again (all of them for a whole frame), and whether only the changed part was
    size_t redrawnPixels = 0;
    bool partial = false;
    // the images held for drawing, and their pixels in bytes
    size_t images = 0;
    size_t imageBytes = 0;
    // when the last drawn frame was handed to the window
    std::chrono::steady_clock::time_point shownAt;
};

class SdlBackend : public Backend {
public:
    SdlBackend();
    ~SdlBackend() override;

    std::string name() const override { return "sdl"; }
    bool start(const BackendConfig& config) override;
    void pollInput() override;
    void present(const Group& root) override;
    void waitForNextFrame() override;
    std::optional<std::pair<int, int>> imageSize(const std::string& path) override;
    std::shared_ptr<NativeServices> nativeServices() override;
    bool quitRequested() const override;
    void shutdown() override;
    // The images no object on the display uses are let go at the next present (a few drawn last may stay).
    void sceneDestroyed() override;
    // The same, and the view's own pictures count as unused while it stays out of sight.
    void sceneHidden(const std::shared_ptr<const Group>& view) override;

    // Why start() failed.
    const std::string& error() const;
    // The tree drawn into an offscreen framebuffer of width x height pixels, one pixel per content unit from the
    // content area's top-left corner: RGBA rows from the top. Empty when the backend has not started.
    std::vector<uint8_t> renderPixels(const Group& root, int width = 1334, int height = 750);
    // The same frame saved as a PNG file.
    bool saveScreenshot(const Group& root, const std::filesystem::path& path, int width = 1334, int height = 750);
    // The GL errors raised since the last call ("" when none).
    std::string takeGlErrors();
    const FrameStats& lastFrame() const;
    // Draws the next present even when nothing changed, and draws it whole.
    void forceRedraw();
    // Whether a frame draws again only where it differs from the last (on by default); off draws every
    // changed frame whole.
    void setPartialRedraw(bool on);
    // The window's frame as last drawn, RGBA rows from the top (drawable pixels); empty before the first.
    std::vector<uint8_t> framePixels();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes a small white picture with a dark frame as a PNG, a sample image for the demo screen and the renderer's
// tests; false when it cannot.
bool writeSamplePicture(const std::string& path);

} // namespace engine
