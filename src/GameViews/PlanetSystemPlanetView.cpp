/*
 * Builds the picture of a planet, or rebuilds it inside an existing image, choosing among three
 * forms by the view id. The black hole and the small bodies become a tilted group of images driven
 * by a repeating timer; everything else becomes a rectangle filled by the planet shader. When the
 * form changes, the old object, timer and frame list are dropped before new ones are made. Timer
 * callbacks hold their targets weakly, so they don't prolong the life of a removed picture.
 */
#include "GameViews/PlanetSystemPlanetView.hpp"

#include "GameViews/SpaceScene/Tween.hpp"
#include "Utils/graphics/sh.hpp"
#include "Utils/ui.hpp"
#include "Utils/uiHelpers.hpp"

#include <engine/log.hpp>
#include <engine/transition.hpp>

#include <string>

namespace PlanetSystemPlanetView {

namespace {

constexpr float kSideFactor = 1.349f;

// The planet type's id wins over the planet's own "view" parameter. With neither, the empty string
// matches no special form and leads to the shaded rectangle.
std::string viewIdOf(const TextureParams& params)
{
    if (params.planetType) {
        return params.planetType->id();
    }
    return params.planet ? engine::getString(params.planet->viewParams(), "view") : std::string();
}

// The hole turns by about ten degrees a second, a disc whose turn shows only in its shading: it steps on the
// suns' five ticks a second, so it changes in frames the map redraws anyway.
constexpr double kBlackHoleSteps = 5;

void turnBlackHole(const std::weak_ptr<engine::ImageRect>& weak)
{
    // Each call aims ten degrees beyond the angle the image has now, so repeated calls add up to
    // an endless turn without a stored angle.
    if (const auto image = weak.lock()) {
        spacetween::to(image, {.rotation = image->rotation + 10, .time = 1000, .stepsPerSecond = kBlackHoleSteps});
    }
}

} // namespace

bool isBlackHole(const std::string& viewId)
{
    return viewId == "28";
}

bool isSmallBody(const std::string& viewId)
{
    return viewId == "12" || viewId == "24";
}

PlanetImage::~PlanetImage()
{
    stopTimer();
}

void PlanetImage::stopTimer()
{
    if (rectObjTimer) {
        engine::timer::cancel(rectObjTimer);
        // The handle is emptied so that a second call, such as the destructor's after a
        // re-texturing, cancels nothing twice.
        rectObjTimer = {};
    }
}

PlanetImagePtr changeTextureToMini(const TextureParams& params)
{
    // Without a planet or its coordinates the diameter counts as 100, which gives a side of 134.9.
    const float d =
        params.planet && params.planet->coordinates() ? static_cast<float>(params.planet->coordinates()->d()) : 100.0f;
    const float side = d * kSideFactor;
    PlanetImagePtr image = params.obj;
    if (!image) {
        image = std::make_shared<PlanetImage>();
        image->rectObj = engine::newRect(image.get(), 0, 0, side, side);
    }
    const std::string viewId = viewIdOf(params);

    if (isBlackHole(viewId) || isSmallBody(viewId)) {
        if (image->rectObj) {
            image->rectObj->removeSelf();
        }
        // The timer stops before the frames are cleared, as its callback indexes into that list.
        image->stopTimer();
        image->rectImages.clear();
        auto holder = engine::newGroup(image.get());
        holder->rotation = 30;
        image->rectObj = holder;
        if (isBlackHole(viewId)) {
            auto hole =
                ui::createImageRect({.image = kBlackHoleImage, .width = 160, .height = 160, .group = holder.get()});
            image->rectImages.push_back(hole);
            std::weak_ptr<engine::ImageRect> weak = hole;
            // The first turn starts here, because the timer's first tick comes only after half a
            // second.
            turnBlackHole(weak);
            image->rectObjTimer = performWithDelay(
                500, [weak](const engine::TimerEvent&) { turnBlackHole(weak); }, 0);
            return image;
        }
        for (int n = 0; n < kSmallBodyFrames; ++n) {
            auto frame =
                ui::createImageRect({.image = "GameResources/planets/12_texture_mini_" + std::to_string(n) + "@2x.png",
                                     .width = 55,
                                     .height = 40,
                                     .group = holder.get()});
            // All frames lie on top of each other; the animation only moves the single visible
            // alpha from one to the next.
            frame->alpha = n == 0 ? 1 : 0;
            image->rectImages.push_back(frame);
        }
        // A re-textured image may have stopped at a later frame, while the new list shows frame 0.
        image->rectObjTimerIndex = 0;
        std::weak_ptr<PlanetImage> weak = image;
        image->rectObjTimer = performWithDelay(
            750,
            [weak](const engine::TimerEvent&) {
                const auto self = weak.lock();
                // An empty list would make the index below invalid.
                if (!self || self->rectImages.empty()) {
                    return;
                }
                self->rectImages[static_cast<size_t>(self->rectObjTimerIndex)]->alpha = 0;
                // Frames 0 to 3 in turn: the last frame is never reached.
                self->rectObjTimerIndex = (self->rectObjTimerIndex + 1) % (kSmallBodyFrames - 1);
                self->rectImages[static_cast<size_t>(self->rectObjTimerIndex)]->alpha = 1;
            },
            0);
        return image;
    }

    // An existing rectangle is kept and only refilled; a group left by another form is replaced.
    if (!image->rectObj || image->rectObj->kind() != engine::ObjectKind::rect) {
        if (image->rectObj) {
            image->rectObj->removeSelf();
        }
        image->stopTimer();
        image->rectImages.clear();
        image->rectObj = engine::newRect(image.get(), 0, 0, side, side);
    }
    graphics::sh::registerEffect();
    std::string texture = params.planetType
                              ? (params.toMini ? params.planetType->textureBg_mini() : params.planetType->textureBg())
                              : std::string(ui::kNullImage);
    if (!engine::imageSize(texture)) {
        engine::logLine("PlanetSystemPlanetView: the texture " + texture + " is missing; the planet is drawn empty");
        texture = ui::kNullImage;
    }
    engine::DisplayObject& rect = *image->rectObj;
    rect.fill = engine::Paint::compositeFill(texture, texture);
    rect.fill.effect = graphics::sh::kEffectName;
    if (params.planetType) {
        const std::array<double, 7> visual = params.planetType->visualParams();
        // Nine floats are passed although the type gives seven; the last two stay zero.
        std::vector<float> matrix(9, 0.0f);
        for (size_t i = 0; i < visual.size(); ++i) {
            matrix[i] = static_cast<float>(visual[i]);
        }
        rect.setEffectParam("params", matrix);
        if (const std::optional<Record> cloud = params.planetType->cloudColors(); cloud && cloud->is_array()) {
            std::vector<float> color;
            for (const Record& component : *cloud) {
                color.push_back(static_cast<float>(engine::asNumber(component)));
            }
            // Fewer than three components leave the shader's cloud colour unset, and components
            // past the third are cut off.
            if (color.size() >= 3) {
                color.resize(3);
                rect.setEffectParam("cloudColor", color);
            }
        }
    }
    return image;
}

PlanetImagePtr create(TextureParams params)
{
    // Without an image to reuse, the call below has to make one. The parameters came by value, so
    // the caller's copy keeps its own.
    params.obj = nullptr;
    return changeTextureToMini(params);
}

} // namespace PlanetSystemPlanetView
