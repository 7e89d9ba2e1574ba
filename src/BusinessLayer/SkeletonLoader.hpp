#pragma once
// What the live objects need of the interface kit's skeleton objects: the loader the kit installs, the animation
// types, and the small surface on which the ship and unit animation rules play.

#include <engine/record.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class SkeletonObject;

struct SkeletonAnimationType {
    // The animation's name in the skeleton.
    std::string name;
    // The time scale the ship plays it at; units have none.
    std::optional<double> t;

    bool operator==(const SkeletonAnimationType&) const = default;
};

// The parts of a skeleton object the animation rules use.
class SkeletonAnimationTarget {
public:
    virtual ~SkeletonAnimationTarget() = default;
    virtual bool hasAnimationByName(const std::string& name) const = 0;
    virtual void setTimeScale(double scale) = 0;
    virtual void clearTracks() = 0;
    virtual void setAnimationByName(int track, const std::string& name, bool loop) = 0;
    // End minus start of the longest running track, in animation seconds.
    virtual double longestTrackDuration() const = 0;
};

// Takes the place of a skeleton object's own setAnimationByType; answers the play time in milliseconds.
using SkeletonAnimationRule =
    std::function<double(SkeletonAnimationTarget& target, const SkeletonAnimationType& type, bool loop)>;

// Installed by the interface kit: a new skeleton object from a SkeletonParams record, playing by `rule`.
using SkeletonObjectLoader =
    std::function<std::shared_ptr<SkeletonObject>(const engine::Record& params, SkeletonAnimationRule rule)>;
SkeletonObjectLoader& skeletonObjectLoader();

// The installed loader's object; nullptr without a loader.
std::shared_ptr<SkeletonObject> loadSkeletonObject(const engine::Record& params, SkeletonAnimationRule rule);

// Plays the type (or, when the skeleton lacks it, idle looping) at the time scale `scaleFor` gives for the name
// played; answers the play time in ms, 0 when idle stood in.
double playAnimationWithScale(SkeletonAnimationTarget& target, const SkeletonAnimationType& type, bool loop,
                              const std::function<double(const std::string& name)>& scaleFor);
