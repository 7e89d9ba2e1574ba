#pragma once
// The parallax camera: a group that keeps one followed object near its target screen point and scrolls
// full-screen picture layers and plain objects behind it at their own rates, so the object seems to travel
// through a scene with depth. It knows nothing of the game.

#include <engine/display.hpp>
#include <engine/runtime.hpp>

#include <memory>
#include <string>
#include <vector>

namespace runner {

class Camera : public engine::Group {
public:
    static constexpr const char* kPath = "GameViews.Runner.Camera";
    // The share of the followed object's distance to its target closed in each frame.
    static constexpr float kFollowRate = 0.12f;

    // The camera at the screen centre, with the layer offset effect defined.
    static std::shared_ptr<Camera> create();
    ~Camera() override;

    // A W x H image in the repeat layer, centred on the camera's origin and filled with the offset effect; the
    // empty image stands in for one that cannot be found. Later images lie in front of earlier ones.
    std::shared_ptr<engine::ImageRect> insertRepeat(const std::string& imagePath, float p);
    // Moves the object into the object layer so that it shows at the screen point (x, y).
    engine::DisplayObjectPtr insertObject(const engine::DisplayObjectPtr& object, float q, float x, float y);
    // Moves the object on top of the camera, showing at (x, y), and keeps (x, y) as its target point.
    void followObject(const engine::DisplayObjectPtr& object, float x, float y);
    // Starts following on every frame (nothing when already running).
    Camera& run();
    // Stops following; everything stays where it is.
    void stop();
    bool running() const { return listener_ != 0; }

    // One frame of following (the frame listener calls it).
    void step();

    // The visible screen with its letterbox margins, fixed when the camera is made.
    float W = 0, H = 0;
    engine::GroupPtr repeatLayer;
    engine::GroupPtr objectLayer;
    // The followed object's target screen point.
    float X = 0, Y = 0;

    struct RepeatImage {
        std::weak_ptr<engine::ImageRect> image;
        float p = 0;
        float counter = 0;
    };
    struct LayerObject {
        std::weak_ptr<engine::DisplayObject> object;
        float q = 0;
    };
    const std::vector<RepeatImage>& repeats() const { return repeats_; }

private:
    Camera() = default;

    std::vector<RepeatImage> repeats_;
    std::vector<LayerObject> objects_;
    std::weak_ptr<engine::DisplayObject> followed_;
    engine::ListenerId listener_ = 0;
};

using CameraPtr = std::shared_ptr<Camera>;

} // namespace runner
