#pragma once
// Transitions of display-object properties on the frame clock. A transition holds its object weakly and ends
// by itself (without onComplete) once the object is removed or gone.

#include <engine/display.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class Easing {
    linear,
    inQuad,
    outQuad,
    inOutQuad,
    outInQuad,
    inSine,
    outSine,
    inOutSine,
    inQuart,
    outQuart,
    inOutQuart,
    inExpo,
    outExpo,
    inOutExpo,
    inBack,
    outBack,
    inOutBack
};
// "linear", "inQuad", ... (also "easing.inQuad"); unknown names give linear.
Easing easingFromName(const std::string& name);
// The eased fraction of t in [0, 1]; every easing maps 0 to 0 and 1 to 1.
float ease(Easing easing, float t);

struct TransitionParams {
    std::optional<float> x, y, xScale, yScale, alpha, rotation, width, height;
    // fill effect parameters (their first number) by uniform name
    std::vector<std::pair<std::string, float>> effect;
    double time = 500;
    double delay = 0;
    // -1 forever
    int iterations = 1;
    std::string tag;
    Easing transition = Easing::linear;
    // For what drifts slowly: the values change this many times a second, not every frame (0: every frame).
    // The end values are still reached on time.
    double stepsPerSecond = 0;
    // For what drifts by a few pixels: x and y move from their start in whole steps of this many units (0: smooth),
    // so the object changes only when it has moved by a step. The end values are still reached exactly.
    float positionStep = 0;
    std::function<void(DisplayObject&)> onStart;
    std::function<void(DisplayObject&)> onComplete;
    // after each finished iteration but the last
    std::function<void(DisplayObject&)> onRepeat;
    std::function<void(DisplayObject&)> onCancel;
    // after every applied step, with the eased fraction (1 at the end of each iteration)
    std::function<void(DisplayObject&, float)> onStep;
};

struct Transition {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const Transition&) const = default;
};

namespace transition {

// Moves the object's properties from their current values to the given ones.
Transition to(const DisplayObjectPtr& object, TransitionParams params);
// Sets the given values at once and moves back to the values the object had.
Transition from(const DisplayObjectPtr& object, TransitionParams params);
void cancel(Transition t);
void cancel(const DisplayObject* object);
void cancel(const std::string& tag);
void pause(Transition t);
void pause(const DisplayObject* object);
void pause(const std::string& tag);
void resume(Transition t);
void resume(const DisplayObject* object);
void resume(const std::string& tag);
void pauseAll();
void resumeAll();
void cancelAll();
bool isActive(Transition t);
size_t count();
// Advances every transition to `nowMs` (called by the frame loop).
void step(double nowMs);

} // namespace transition

} // namespace engine
