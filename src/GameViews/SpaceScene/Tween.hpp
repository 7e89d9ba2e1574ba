#pragma once
// The property transitions of the space map and the landing, written as one record of the values they set
// (each field with a default, so a record names only what it moves); the completion runs protected.

#include "Utils/uiHelpers.hpp"

#include <engine/transition.hpp>

#include <functional>
#include <optional>

namespace spacetween {

struct Tween {
    std::optional<float> x{}, y{}, xScale{}, yScale{}, alpha{}, rotation{};
    double time = 500;
    double delay = 0;
    engine::Easing easing = engine::Easing::linear;
    // for slow drifts: the values change this many times a second (0: every frame)
    double stepsPerSecond = 0;
    // for drifts of a few pixels: x and y move in whole steps of this many units (0: smooth)
    float positionStep = 0;
    std::function<void(engine::DisplayObject&)> onComplete{};
};

inline engine::Transition to(const engine::DisplayObjectPtr& object, const Tween& tween)
{
    engine::TransitionParams params;
    params.x = tween.x;
    params.y = tween.y;
    params.xScale = tween.xScale;
    params.yScale = tween.yScale;
    params.alpha = tween.alpha;
    params.rotation = tween.rotation;
    params.time = tween.time;
    params.delay = tween.delay;
    params.transition = tween.easing;
    params.stepsPerSecond = tween.stepsPerSecond;
    params.positionStep = tween.positionStep;
    params.onComplete = tween.onComplete;
    return transitionTo(object, std::move(params));
}

} // namespace spacetween
