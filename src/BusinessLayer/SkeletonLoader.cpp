/*
 * Holds the one skeleton-object loader and plays animations on a target. skeletonObjectLoader
 * hands out a mutable reference, so assigning to it changes what later loadSkeletonObject calls
 * use.
 */
#include "BusinessLayer/SkeletonLoader.hpp"

SkeletonObjectLoader& skeletonObjectLoader()
{
    static SkeletonObjectLoader loader;
    return loader;
}

std::shared_ptr<SkeletonObject> loadSkeletonObject(const engine::Record& params, SkeletonAnimationRule rule)
{
    const SkeletonObjectLoader& loader = skeletonObjectLoader();
    return loader ? loader(params, std::move(rule)) : nullptr;
}

double playAnimationWithScale(SkeletonAnimationTarget& target, const SkeletonAnimationType& type, bool loop,
                              const std::function<double(const std::string& name)>& scaleFor)
{
    auto play = [&](const std::string& name, bool looping) {
        const double scale = scaleFor(name);
        target.setTimeScale(scale);
        // Old tracks go first, so the duration read below covers just the new animation.
        target.clearTracks();
        target.setAnimationByName(0, name, looping);
        // A 3-second track at scale 1.5 gives 3 / 1.5 * 1000 = 2000 ms; a scale of 0 or below
        // gives 0 instead of a division by zero.
        return scale > 0 ? target.longestTrackDuration() / scale * 1000 : 0.0;
    };
    if (target.hasAnimationByName(type.name)) {
        return play(type.name, loop);
    }
    if (target.hasAnimationByName("idle")) {
        play("idle", true);
    }
    return 0;
}
