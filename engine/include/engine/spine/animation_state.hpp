#pragma once
// Plays animations on tracks over a skeleton: time scale (negative plays backwards), looping, mixing from one
// animation to the next, and the start, end, complete and event listeners.

#include <engine/spine/animation.hpp>
#include <engine/spine/skeleton_data.hpp>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace engine::spine {

class Skeleton;

struct AnimationStateData {
    explicit AnimationStateData(std::shared_ptr<const SkeletonData> data, float defaultMix = 0)
        : skeletonData(std::move(data)), defaultMix(defaultMix)
    {
    }
    std::shared_ptr<const SkeletonData> skeletonData;
    // Seconds over which a newly set animation blends in over the one it replaces.
    float defaultMix = 0;
};

struct TrackEntry {
    const Animation* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;
    float timeScale = 1;
    // The played span of the animation, in its own seconds.
    float animationStart = 0;
    float animationEnd = 0;
    // Seconds played on the track (scaled); counts down while playing backwards.
    float trackTime = 0;
    float mixDuration = 0;
    float mixTime = 0;
    // The entry this one is blending in over, until mixTime reaches mixDuration.
    std::shared_ptr<TrackEntry> mixingFrom;

    // The animation's own time the entry is at now.
    float animationTime() const;

private:
    friend class AnimationState;
    float lastTrackTime = 0;
    bool applied = false;
    bool started = false;
    bool ended = false;
};

class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<const AnimationStateData> data);

    // Listeners; each may be empty. A listener that throws is reported once on the console and ignored.
    std::function<void(TrackEntry&)> onStart;
    std::function<void(TrackEntry&)> onEnd;
    std::function<void(TrackEntry&)> onComplete;
    std::function<void(TrackEntry&, const Event&)> onEvent;

    float timeScale = 1;

    // Plays an animation on a track, replacing what the track plays (blending over the default mix).
    std::shared_ptr<TrackEntry> setAnimation(int track, const Animation* animation, bool loop);
    // nullptr, and no change, when the skeleton has no animation of that name.
    std::shared_ptr<TrackEntry> setAnimationByName(int track, std::string_view name, bool loop);
    void clearTracks();
    void clearTrack(int track);
    // Running entries by track index (nullptr for an empty track).
    const std::vector<std::shared_ptr<TrackEntry>>& tracks() const { return tracks_; }
    std::shared_ptr<TrackEntry> getCurrent(int track) const;

    // Advances every track by `delta` seconds of the application's time.
    void update(float delta);
    // Poses the skeleton (one made from the state's skeleton data; others are left alone); properties no
    // animation keys any more return to the setup pose.
    void apply(Skeleton& skeleton);

    const AnimationStateData& data() const { return *data_; }

private:
    enum class EventType { Start, End, Complete, Event };
    struct Queued {
        EventType type;
        std::shared_ptr<TrackEntry> entry;
        Event event;
    };

    void endEntry(const std::shared_ptr<TrackEntry>& entry);
    void applyEntry(Skeleton& skeleton, TrackEntry& entry, float alpha, bool fireEvents);
    void drain();

    std::shared_ptr<const AnimationStateData> data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
    std::vector<Queued> queue_;
    bool draining_ = false;
    // What the last apply keyed, to reset what nothing keys any more.
    std::vector<PropertyId> keyed_;
    std::vector<PropertyId> keyedNow_;
    std::vector<Event> events_;
};

// Puts one property of the skeleton back towards its setup pose by `alpha` (discrete ones switch at 1).
void resetToSetup(Skeleton& skeleton, PropertyId property, float alpha);

} // namespace engine::spine
