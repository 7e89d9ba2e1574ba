#pragma once
// What a backend does for the engine: a window (or none), input, drawing the display tree, frame pacing, image
// lookup and the native services. The frame loop here is shared by every backend.

#include <engine/display.hpp>
#include <engine/native.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct BackendConfig {
    std::string title = "Vorlune";
    int windowWidth = 1334;
    int windowHeight = 750;
    bool fullscreen = false;
    // The headless wall clock reads this plus the virtual seconds; without it, the fixed epoch of tests.
    std::optional<int64_t> wallClockEpoch;
    // The window's first frame is shown once it spent this long loading images and texts, drawn straight to the
    // window; what it did not reach shows a frame later. Without it the first frame waits for everything.
    std::optional<double> firstFrameLoadMs;
    // Images the first frame shows, decoded on a thread while the window opens so that frame only uploads them.
    std::vector<std::string> firstFrameImages;
};

class Backend {
public:
    virtual ~Backend() = default;
    // "sdl" or "headless"
    virtual std::string name() const = 0;
    // Opens the window (or nothing); false when it cannot start.
    virtual bool start(const BackendConfig& config) = 0;
    // Feeds pending input into engine::input and engine::runtime (touches, keys, text, application events).
    virtual void pollInput() = 0;
    // Draws the display tree rooted at `root`.
    virtual void present(const Group& root) = 0;
    // Waits until the next frame is due (headless: returns at once).
    virtual void waitForNextFrame() = 0;
    // Pixel size of an image file below the resource folder; nullopt when it cannot be read.
    virtual std::optional<std::pair<int, int>> imageSize(const std::string& path) = 0;
    virtual std::shared_ptr<NativeServices> nativeServices() = 0;
    // True once the application asked to leave (or the window was closed).
    virtual bool quitRequested() const = 0;
    virtual void shutdown() {}
    // A scene went: what only its objects used (the images of its pictures) may go before the next frame.
    virtual void sceneDestroyed() {}
    // A scene change took `view` out of sight: what only it draws may go before the next frame too, so the next
    // scene's pictures do not load beside the old one's.
    virtual void sceneHidden(const std::shared_ptr<const Group>& /*view*/) {}
};

// Installs the backend (with its native services and its image size service); nullptr removes it.
void setBackend(std::shared_ptr<Backend> backend);
Backend* currentBackend();

// One frame: input, timers, transitions, the per-frame event, drawing.
void runFrame(Backend& backend);
// Dispatches "applicationStart", runs frames until the application asks to leave, dispatches
// "applicationExit" and shuts the backend down.
int runMainLoop(Backend& backend);

} // namespace engine
