#pragma once
// Skeleton objects: a skeleton of one of the three runtimes (the older 3.x, "3.8", "4.0") drawn into a display
// group and advanced on every frame, with the animation operations the screens and the live objects use.

#include "BusinessLayer/SkeletonLoader.hpp"

#include <engine/record.hpp>
#include <engine/runtime.hpp>
#include <engine/skeleton_group.hpp>
#include <engine/spine/animation_state.hpp>
#include <engine/spine/skeleton.hpp>
#include <engine/spine/skeleton_json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using engine::Record;

// The loader's parameter record.
struct SkeletonParams {
    // Folder of the skeleton, ending in "/".
    std::string fileName;
    std::optional<std::string> atlasFile;
    std::optional<std::string> jsonFile;
    // Applied when a 3.x skeleton file is read.
    double jsonScale = 1;
    // "3.8" or "4.0"; anything else is the older runtime.
    std::string spineVersion;
    // The skeleton file is plain JSON ("3.8" and "4.0" only).
    bool iscleanfile = false;
    std::optional<std::string> skin;
    // Speed of the animation state (3.x only).
    double timeScale = 0.7;
    // Folder of the page images when they live elsewhere ("3.8" only).
    std::optional<std::string> pngfile;
    // Whole paths used when jsonFile or atlasFile is absent ("4.0" only).
    std::optional<std::string> jsonPath;
    std::optional<std::string> atlasPath;
    // Slot tints (3.x only): {slots: [names], slotsColors: {slots: [names], color: [r, g, b, a]}}.
    Record drawParams;

    engine::spine::SkeletonVersion version() const { return engine::spine::versionFromName(spineVersion); }
    // Missing or wrongly typed fields take their defaults.
    static SkeletonParams fromRecord(const Record& record);
};

// What the skeleton-data cache keeps per skeleton file; objects share it with the cache.
struct SkeletonCacheEntry {
    std::shared_ptr<const engine::spine::SkeletonData> skeletonData;
    std::shared_ptr<const engine::spine::Atlas> atlas;
    // The reader, which carries the scale it read with.
    std::shared_ptr<engine::spine::SkeletonJson> json;
    // Where the atlas's page images are looked up.
    std::string imageFolder;
};

// The colour the slots of units drawn as enemies take.
inline constexpr engine::spine::Color kEnemyTint{1, 64 / 255.0f, 32 / 255.0f, 1};

class SkeletonObject : public SkeletonAnimationTarget, public std::enable_shared_from_this<SkeletonObject> {
public:
    // A hidden object over cached skeleton data; loadSpineObject makes them.
    SkeletonObject(std::shared_ptr<const SkeletonCacheEntry> entry, const SkeletonParams& params);
    ~SkeletonObject() override;
    SkeletonObject(const SkeletonObject&) = delete;
    SkeletonObject& operator=(const SkeletonObject&) = delete;

    std::shared_ptr<engine::spine::Skeleton> skeleton;
    std::shared_ptr<engine::spine::AnimationStateData> animationStateData;
    std::shared_ptr<engine::spine::AnimationState> state;
    // The skeleton's animations in file order.
    std::vector<std::string> animationNames;
    // Frame time in seconds of the last advance.
    double lastTime = 0;
    // When set, setAnimationByType plays through it (the live objects' timing rules).
    SkeletonAnimationRule rule;

    engine::spine::SkeletonVersion version() const { return version_; }
    const std::shared_ptr<engine::SkeletonGroup>& group() const { return group_; }
    const std::shared_ptr<const SkeletonCacheEntry>& cacheEntry() const { return entry_; }

    bool hasAnimationByType(const SkeletonAnimationType& type) const { return hasAnimationByName(type.name); }
    // Plays the type's animation on track 0 and answers its play time: seconds for the two 3.x runtimes,
    // milliseconds for "4.0" and for a rule. 0, and no change, when the skeleton lacks it.
    double setAnimationByType(const SkeletonAnimationType& type, bool loop);
    // The same with the loop switch of a record: only a true boolean loops.
    double setAnimationByType(const SkeletonAnimationType& type, const Record& loop);

    // The per-frame advance: shows the group, steps the state by the time since the last advance, applies it
    // and draws the pose. The first advance steps by 0, so what was set before it starts from its beginning.
    void onEnterFrame(const engine::FrameEvent& event);
    void addEventListeners();
    void removeEventListeners();
    bool listening() const { return listener_ != 0; }

    // The origin of a slot's bone in skeleton world coordinates; nothing when the skeleton has no such slot.
    std::optional<engine::Point> slotBoneOrigin(const std::string& slotName) const;

    bool hasAnimationByName(const std::string& name) const override;
    void setTimeScale(double scale) override;
    void clearTracks() override;
    void setAnimationByName(int track, const std::string& name, bool loop) override;
    double longestTrackDuration() const override;

private:
    void applyDrawParams(const Record& drawParams);
    // What the runtime's own play answers: the longest span over the running tracks by the time scale.
    double playTime() const;

    std::shared_ptr<const SkeletonCacheEntry> entry_;
    std::shared_ptr<engine::SkeletonGroup> group_;
    engine::spine::SkeletonVersion version_;
    engine::ListenerId listener_ = 0;
    bool advanced_ = false;
};

using SkeletonObjectPtr = std::shared_ptr<SkeletonObject>;
