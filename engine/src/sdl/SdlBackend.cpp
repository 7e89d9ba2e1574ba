#include <engine/sdl_backend.hpp>

#include "DeferredAudio.hpp"
#include "GlUtil.hpp"
#include "GlWindow.hpp"
#include "Letterbox.hpp"
#include "PredecodedImages.hpp"
#include "RenderTarget.hpp"
#include "SdlAudio.hpp"
#include "SdlInput.hpp"
#include "SdlNative.hpp"
#include "SdlRenderer.hpp"

#include <engine/audio.hpp>
#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/runtime.hpp>
#include <engine/scene.hpp>
#include <engine/textfield.hpp>
#include <engine/touch.hpp>

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <map>

namespace engine {

using namespace engine::sdl;

struct SdlBackend::Impl {
    std::unique_ptr<GlWindow> window;
    std::unique_ptr<SdlRenderer> renderer;
    std::shared_ptr<SdlNative> native;
    std::shared_ptr<Audio> audio;
    SdlInput input;
    Letterbox box;
    int windowW = 0, windowH = 0, pixelW = 0, pixelH = 0;
    bool quit = false;
    bool force = true;
    bool releaseImages = false;
    std::vector<std::weak_ptr<const Group>> hiddenViews;
    std::optional<double> firstFrameLoadMs;
    // set when the first frame is to be shown as soon as it can (with the first frame's load limit)
    bool firstFrameToWindow = false;
    uint64_t nextFrame = 0;
    // SDL finger ids are large; the engine gets small ones, reused once a finger lifts.
    std::map<int64_t, int> touchIds;
    TextField* focusedField = nullptr;
    FrameStats stats;
    std::string error;
    // The frame as last drawn, kept between frames so that a frame draws again only where it changed; the
    // window gets it by one copy. A window that can show chosen rectangles keeps the frame in its own back
    // buffer instead, and shows only what was drawn again.
    std::unique_ptr<RenderTarget> frame;
    bool partialRedraw = true;
    const void* lastScene = nullptr;
    // the window rectangles the last drawn frame changed, and whether the window's back buffer holds a frame
    std::vector<PixelRect> shown;
    bool frameInWindow = false;
    // the first frame's pictures, decoded beside the making of the window; dropped once that frame is shown
    std::shared_ptr<PredecodedImages> predecoded;

    // Draws the built frame into the kept frame, whole or where it changed; false when nothing was drawn.
    bool drawFrame()
    {
        const long long screen = static_cast<long long>(pixelW) * pixelH;
        const PixelRect whole{0, 0, pixelW, pixelH};
        const bool inWindow = window->showsRects();
        shown.clear();
        if (firstFrameToWindow && !inWindow) {
            // The first picture goes straight to the window, before the kept frame is made; the next frame, still
            // a new scene to it, is drawn whole into the kept frame.
            firstFrameToWindow = false;
            RenderTarget::unbind();
            glViewport(0, 0, pixelW, pixelH);
            stats.drawCalls = renderer->draw(box.originX, box.originY, box.visibleW, box.visibleH);
            stats.redrawnPixels = static_cast<size_t>(screen);
            stats.partial = false;
            shown.push_back(whole);
            return true;
        }
        firstFrameToWindow = false;
        frameInWindow = inWindow;
        if (inWindow) {
            frame.reset();
        } else if (!frame || frame->width() != pixelW || frame->height() != pixelH) {
            frame = std::make_unique<RenderTarget>(pixelW, pixelH);
            force = true;
        }
        const void* scene = scenes::currentScene().get();
        if (scene != lastScene) {
            lastScene = scene;
            force = true;
        }
        const bool kept = inWindow || frame->ok();
        std::vector<PixelRect> rects;
        bool full = force || !partialRedraw || !kept;
        if (!full) {
            rects = damageRects(renderer->damage(),
                                PixelView{box.originX, box.originY, box.visibleW, box.visibleH, pixelW, pixelH});
            long long area = 0;
            for (const PixelRect& r : rects) {
                area += r.area();
            }
            // Past about half the screen the whole frame costs little more.
            full = area * 2 > screen;
            stats.redrawnPixels = static_cast<size_t>(area);
        }
        if (frame && frame->ok()) {
            frame->bind();
        } else {
            RenderTarget::unbind();
            glViewport(0, 0, pixelW, pixelH);
        }
        if (full) {
            stats.drawCalls = renderer->draw(box.originX, box.originY, box.visibleW, box.visibleH);
            stats.redrawnPixels = static_cast<size_t>(screen);
            shown.push_back(whole);
        } else {
            stats.drawCalls = renderer->drawInside(rects, box.originX, box.originY, box.visibleW, box.visibleH);
            shown = rects;
        }
        stats.partial = !full;
        if (frame && frame->ok()) {
            frame->copyToWindow();
        }
        return full || !rects.empty();
    }

    void updateLetterbox()
    {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        window->windowSize(ww, wh);
        window->drawableSize(pw, ph);
        if (ww == windowW && wh == windowH && pw == pixelW && ph == pixelH) {
            return;
        }
        if (pixelW > 0 && (pw != pixelW || ph != pixelH)) {
            window->drawableResized();
        }
        windowW = ww;
        windowH = wh;
        pixelW = pw;
        pixelH = ph;
        // Once the game has laid itself out, each new shape shows all it laid out, with bars where it must.
        const ContentArea* kept = keptContentArea();
        box = kept != nullptr ? Letterbox::fit(ww, wh, pw, ph,
                                               {kept->originX, kept->originY, kept->actualWidth, kept->actualHeight})
                              : Letterbox::fit(ww, wh, pw, ph);
        input.setLetterbox(box, ww, wh);
        ContentArea& area = contentArea();
        area.width = Letterbox::contentW;
        area.height = Letterbox::contentH;
        area.originX = box.originX;
        area.originY = box.originY;
        area.actualWidth = box.visibleW;
        area.actualHeight = box.visibleH;
        force = true;
    }

    void followTextFocus()
    {
        TextField* field = textfield::focused();
        if (field == focusedField) {
            return;
        }
        focusedField = field;
        if (field == nullptr) {
            SDL_StopTextInput();
            return;
        }
        // The input method places its composition window by the field.
        const Bounds b = field->contentBounds();
        SDL_Rect rect;
        rect.x = static_cast<int>((b.xMin - box.originX) * box.scale / box.pixelRatioX);
        rect.y = static_cast<int>((b.yMin - box.originY) * box.scale / box.pixelRatioY);
        rect.w = static_cast<int>(b.width() * box.scale / box.pixelRatioX);
        rect.h = static_cast<int>(b.height() * box.scale / box.pixelRatioY);
        SDL_SetTextInputRect(&rect);
        SDL_StartTextInput();
    }

    int engineTouchId(int64_t id, bool last)
    {
        if (id == 0) {
            return 0;
        }
        auto it = touchIds.find(id);
        int small = 0;
        if (it != touchIds.end()) {
            small = it->second;
        } else {
            small = 1;
            for (bool taken = true; taken;) {
                taken = false;
                for (const auto& [key, used] : touchIds) {
                    if (used == small) {
                        ++small;
                        taken = true;
                    }
                }
            }
            touchIds[id] = small;
        }
        if (last) {
            touchIds.erase(id);
        }
        return small;
    }
};

namespace {

// The files the first frame's images are read from, at the display scale the configured window suggests (a guess
// of the wrong variant costs only its decoding).
std::shared_ptr<PredecodedImages> predecodeFirstImages(const BackendConfig& config)
{
    if (config.firstFrameImages.empty()) {
        return nullptr;
    }
    const float scale = std::min(static_cast<float>(config.windowWidth) / Letterbox::contentW,
                                 static_cast<float>(config.windowHeight) / Letterbox::contentH);
    std::vector<std::filesystem::path> files;
    for (const std::string& name : config.firstFrameImages) {
        if (const auto file =
                resolveImageFile(name, scale, [](const std::string& p) { return fileExists(resourceDir() / p); })) {
            files.push_back(resourceDir() / file->path);
        }
    }
    return std::make_shared<PredecodedImages>(std::move(files));
}

} // namespace

SdlBackend::SdlBackend() : impl_(std::make_unique<Impl>()) {}

SdlBackend::~SdlBackend()
{
    shutdown();
}

bool SdlBackend::start(const BackendConfig& config)
{
    Impl& s = *impl_;
    if (s.window) {
        return true;
    }
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    WindowOptions options;
    options.title = config.title;
    options.width = config.windowWidth;
    options.height = config.windowHeight;
    options.fullscreen = config.fullscreen;
    s.firstFrameLoadMs = config.firstFrameLoadMs;
    s.firstFrameToWindow = config.firstFrameLoadMs.has_value();
    s.predecoded = predecodeFirstImages(config);
    s.window = std::make_unique<GlWindow>(options);
    if (!s.window->ok()) {
        s.error = s.window->error();
        s.window.reset();
        s.predecoded.reset();
        return false;
    }
    s.renderer = std::make_unique<SdlRenderer>();
    if (!s.renderer->ok()) {
        s.error = "shaders: " + s.renderer->error();
        s.renderer.reset();
        s.window.reset();
        s.predecoded.reset();
        return false;
    }
    s.renderer->textures().usePredecoded(s.predecoded);
    s.native = std::make_shared<SdlNative>(s.window.get(), [this] { impl_->quit = true; });
    // The device opens beside the first frames; what the game asks of it meanwhile is kept until it is open.
    s.audio = std::make_shared<DeferredAudio>([] {
        std::shared_ptr<Audio> opened = SdlAudio::open();
        // SDL keeps its error text per thread; a thread SDL did not start must hand it back itself.
        SDL_TLSCleanup();
        return opened;
    });
    setAudio(s.audio);
    // Typing is on only while a text field has the focus (phones show their keyboard for it).
    SDL_StopTextInput();
    s.updateLetterbox();
    takeGlErrors();
    // In a window game time is real time: a slow frame moves everything on by what it took.
    runtime::setFrameClock([] {
        return static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 /
               static_cast<double>(SDL_GetPerformanceFrequency());
    });
    return true;
}

void SdlBackend::pollInput()
{
    Impl& s = *impl_;
    if (!s.window) {
        return;
    }
    s.updateLetterbox();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        std::optional<InputEvent> in = s.input.translate(event);
        if (!in) {
            continue;
        }
        switch (in->kind) {
        case InputEvent::Kind::touch: {
            const bool last = in->touchPhase == TouchPhase::ended || in->touchPhase == TouchPhase::cancelled;
            in->id = s.engineTouchId(in->id, last);
            input::feed(*in);
            break;
        }
        case InputEvent::Kind::key:
        case InputEvent::Kind::text:
            input::feed(*in);
            break;
        case InputEvent::Kind::application:
            // The main loop sends "applicationExit" itself once it stops.
            if (in->name == "applicationExit") {
                s.quit = true;
            } else {
                runtime::dispatchSystemEvent(in->name);
                s.force = true;
            }
            break;
        case InputEvent::Kind::resize:
            s.updateLetterbox();
            s.force = true;
            break;
        case InputEvent::Kind::expose:
            s.force = true;
            break;
        }
    }
    s.followTextFocus();
    if (s.native) {
        s.native->pump();
    }
    if (s.audio) {
        s.audio->update();
    }
}

void SdlBackend::present(const Group& root)
{
    Impl& s = *impl_;
    if (!s.window || !s.renderer) {
        return;
    }
    s.updateLetterbox();
    if (s.releaseImages) {
        s.releaseImages = false;
        std::vector<const DisplayObject*> hidden;
        for (const auto& weak : s.hiddenViews) {
            const auto view = weak.lock();
            if (view && !view->isVisible) {
                hidden.push_back(view.get());
            }
        }
        s.hiddenViews.clear();
        s.renderer->releaseUnusedImages(root, hidden);
    }
    if (s.firstFrameLoadMs) {
        s.renderer->limitLoadsOfNextBuild(*s.firstFrameLoadMs);
    }
    s.renderer->build(root, s.box.scale);
    s.stats.images = s.renderer->textures().size();
    s.stats.imageBytes = s.renderer->textures().bytes();
    s.stats.quads = s.renderer->quadCount();
    s.stats.commands = s.renderer->commandCount();
    s.stats.drawn = false;
    if (s.input.suspended() || (!s.force && !s.renderer->changed())) {
        return;
    }
    s.stats.redrawnPixels = 0;
    s.stats.drawCalls = 0;
    const bool drawn = s.drawFrame();
    s.force = false;
    if (!drawn) {
        return;
    }
    s.window->show(s.shown);
    s.stats.shownAt = std::chrono::steady_clock::now();
    s.stats.drawn = true;
    s.firstFrameLoadMs.reset();
    if (s.predecoded) {
        s.renderer->textures().usePredecoded(nullptr);
        s.predecoded.reset();
    }
}

void SdlBackend::waitForNextFrame()
{
    Impl& s = *impl_;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const auto period = static_cast<uint64_t>(frequency / 60.0);
    uint64_t now = SDL_GetPerformanceCounter();
    // After a long stall (a message box, a slow frame) the clock starts again instead of racing to catch up.
    if (s.nextFrame == 0 || now > s.nextFrame + 4 * period) {
        s.nextFrame = now;
    }
    s.nextFrame += period;
    while (now < s.nextFrame) {
        const auto ms = static_cast<Uint32>(static_cast<double>(s.nextFrame - now) * 1000.0 / frequency);
        if (ms == 0) {
            break;
        }
        SDL_Delay(ms);
        now = SDL_GetPerformanceCounter();
    }
}

std::optional<std::pair<int, int>> SdlBackend::imageSize(const std::string& path)
{
    Impl& s = *impl_;
    const float scale = s.renderer ? s.renderer->textures().displayScale() : s.box.scale;
    const auto file = resolveImageFile(path, scale, [](const std::string& p) { return fileExists(resourceDir() / p); });
    if (!file) {
        return std::nullopt;
    }
    return readImageFileSize((resourceDir() / file->path).string());
}

std::shared_ptr<NativeServices> SdlBackend::nativeServices()
{
    if (!impl_->native) {
        return std::make_shared<LoggingNativeServices>();
    }
    return impl_->native;
}

bool SdlBackend::quitRequested() const
{
    return impl_->quit;
}

void SdlBackend::shutdown()
{
    Impl& s = *impl_;
    if (!s.window) {
        return;
    }
    runtime::setFrameClock(nullptr);
    if (s.native) {
        s.native->detach();
    }
    if (s.audio) {
        setAudio(nullptr);
        s.audio.reset();
    }
    SDL_StopTextInput();
    s.frame.reset();
    s.renderer.reset();
    s.predecoded.reset();
    s.window.reset();
}

const std::string& SdlBackend::error() const
{
    return impl_->error;
}

std::vector<uint8_t> SdlBackend::renderPixels(const Group& root, int width, int height)
{
    Impl& s = *impl_;
    if (!s.renderer) {
        return {};
    }
    RenderTarget target(width, height);
    if (!s.renderer->renderTo(target, root)) {
        return {};
    }
    return target.readPixels();
}

bool SdlBackend::saveScreenshot(const Group& root, const std::filesystem::path& path, int width, int height)
{
    Impl& s = *impl_;
    if (!s.renderer) {
        return false;
    }
    RenderTarget target(width, height);
    return s.renderer->renderTo(target, root) && target.savePng(path);
}

std::string SdlBackend::takeGlErrors()
{
    return impl_->window ? sdl::takeGlErrors() : std::string();
}

const FrameStats& SdlBackend::lastFrame() const
{
    return impl_->stats;
}

void SdlBackend::sceneDestroyed()
{
    impl_->releaseImages = true;
}

void SdlBackend::sceneHidden(const std::shared_ptr<const Group>& view)
{
    impl_->releaseImages = true;
    if (view) {
        impl_->hiddenViews.push_back(view);
    }
}

void SdlBackend::forceRedraw()
{
    impl_->force = true;
}

void SdlBackend::setPartialRedraw(bool on)
{
    impl_->partialRedraw = on;
}

std::vector<uint8_t> SdlBackend::framePixels()
{
    Impl& s = *impl_;
    if (s.window && s.frameInWindow) {
        return RenderTarget::readWindowPixels(s.pixelW, s.pixelH);
    }
    if (!s.frame || !s.frame->ok()) {
        return {};
    }
    std::vector<uint8_t> pixels = s.frame->readPixels();
    RenderTarget::unbind();
    return pixels;
}

} // namespace engine
