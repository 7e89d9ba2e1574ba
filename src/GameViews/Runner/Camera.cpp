/*
 * Shifts a group against the drift of a followed object so that the object settles near a target
 * point, while pictures and plain objects move at their own rates. create fixes the size and the
 * layers, the insert methods register what is to scroll, and run attaches a frame listener that
 * calls step. The scenery and the followed object are held weakly, so the camera does not prolong
 * their lives.
 */
#include "GameViews/Runner/Camera.hpp"

#include "Utils/Constants.hpp"
#include "Utils/graphics/offset.hpp"
#include "Utils/ui.hpp"

#include <engine/log.hpp>

namespace runner {

namespace {

const std::string kOffsetParam = "x";

} // namespace

std::shared_ptr<Camera> Camera::create()
{
    graphics::offset::registerEffect();
    std::shared_ptr<Camera> camera(new Camera());
    camera->x = static_cast<float>(centerX);
    camera->y = static_cast<float>(centerY);
    // A negative origin widens the area: screenW 960 with originX -40 gives 960 + 80 = 1040.
    camera->W = static_cast<float>(screenW - 2 * originX);
    camera->H = static_cast<float>(screenH - 2 * originY);
    camera->repeatLayer = engine::newGroup(camera.get());
    camera->objectLayer = engine::newGroup(camera.get());
    return camera;
}

Camera::~Camera()
{
    if (listener_ != 0) {
        engine::runtime::removeListener(listener_);
    }
}

std::shared_ptr<engine::ImageRect> Camera::insertRepeat(const std::string& imagePath, float p)
{
    std::shared_ptr<engine::ImageRect> image =
        engine::imageSize(imagePath) ? engine::newImageRect(repeatLayer.get(), imagePath, W, H) : nullptr;
    if (!image) {
        engine::logLine("Camera: the layer image " + imagePath + " is missing; the empty image takes its place");
        image = engine::newImageRect(repeatLayer.get(), ui::kNullImage, W, H);
    }
    if (!image) {
        return nullptr;
    }
    image->fill = engine::Paint::effectFill(graphics::offset::kEffectName, image->path);
    // step only writes to an offset entry that already exists and is not empty, so without this
    // first 0 the picture would never scroll.
    image->fill.effectParams[kOffsetParam] = {0};
    repeats_.push_back({image, p, 0});
    return image;
}

engine::DisplayObjectPtr Camera::insertObject(const engine::DisplayObjectPtr& object, float q, float px, float py)
{
    if (!object) {
        return object;
    }
    objectLayer->insert(object);
    // Turns a screen point into camera coordinates: with the camera at 480, screen x 700 becomes
    // 220.
    object->x = px - x;
    object->y = py - y;
    objects_.push_back({object, q});
    return object;
}

void Camera::followObject(const engine::DisplayObjectPtr& object, float px, float py)
{
    if (!object) {
        return;
    }
    insert(object);
    object->x = px - x;
    object->y = py - y;
    X = px;
    Y = py;
    followed_ = object;
}

Camera& Camera::run()
{
    if (listener_ == 0) {
        // A weak pointer keeps the listener from holding the camera alive, so the destructor can
        // still run and remove it.
        std::weak_ptr<Camera> weak = std::static_pointer_cast<Camera>(shared_from_this());
        listener_ = engine::runtime::addEnterFrame([weak](const engine::FrameEvent&) {
            const std::shared_ptr<Camera> camera = weak.lock();
            if (camera && !camera->isRemoved()) {
                camera->step();
            } else if (camera) {
                // The camera's group went: its following ends with it.
                camera->stop();
            }
        });
    }
    return *this;
}

void Camera::stop()
{
    if (listener_ != 0) {
        engine::runtime::removeListener(listener_);
        listener_ = 0;
    }
}

void Camera::step()
{
    const std::shared_ptr<engine::DisplayObject> object = followed_.lock();
    if (!object) {
        return;
    }
    // With the object showing at 400 and the target at 300, dx is 0.12 * 100 = 12. The camera
    // moves left by 12, the object then shows at 388, and the gap shrinks by the same share next
    // frame.
    const float dx = kFollowRate * ((x + object->x) - X);
    const float dy = kFollowRate * ((y + object->y) - Y);
    x -= dx;
    y -= dy;
    for (RepeatImage& layer : repeats_) {
        const std::shared_ptr<engine::ImageRect> image = layer.image.lock();
        if (!image) {
            continue;
        }
        layer.counter += dx * layer.p;
        if (auto param = image->fill.effectParams.find(kOffsetParam);
            param != image->fill.effectParams.end() && !param->second.empty()) {
            param->second[0] = layer.counter / W;
        }
        // Adding dx cancels the camera's own horizontal move, so the picture keeps covering the
        // screen and only its content scrolls, by counter / W of its width.
        image->x += dx;
        image->y -= dy * layer.p;
    }
    for (LayerObject& entry : objects_) {
        if (const std::shared_ptr<engine::DisplayObject> layerObject = entry.object.lock()) {
            // Together with the camera's move the object shifts by -dx * q on screen. For dx 12
            // and q 0.5 it gains 6 here, the camera takes 12, and the net shift is -6.
            layerObject->x -= dx * (entry.q - 1);
            layerObject->y -= dy * (entry.q - 1);
        }
    }
}

} // namespace runner
