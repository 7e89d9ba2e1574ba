/*
 * Hands its own static playAnimation to the skeleton loader, so the pace is chosen by animation
 * name.
 */
#include "BusinessLayer/GameObjects/GameUnitPolzun.hpp"

#include <engine/random.hpp>

std::shared_ptr<SkeletonObject> GameUnitPolzun::loadSpineObject()
{
    return loadSkeletonObject(spineData(), &GameUnitPolzun::playAnimation);
}

double GameUnitPolzun::playAnimation(SkeletonAnimationTarget& target, const SkeletonAnimationType& type, bool loop)
{
    return playAnimationWithScale(target, type, loop, [](const std::string& name) {
        if (name == "idle") {
            // A random value of 0.5 gives 0.35 + 0.2 = 0.55.
            return engine::random() * 0.7 + 0.2;
        }
        return name == "walk" || name == "walk2" ? 1.6 : 0.9;
    });
}
