/*
 * Plays animations on the numbered tracks of a skeleton, crossfades from a track's previous
 * animation to its new one, and reports starts, ends, completions and keyed events to listener
 * callbacks. Setting or clearing a track changes tracks_, update() moves the clocks, and apply()
 * poses the skeleton from them. Events are found from the time covered since an entry was last
 * applied, so a frame calls update() and then apply(). Methods with news push it on queue_, and
 * drain() hands it to the listeners once the tracks are consistent.
 */
#include <engine/spine/animation_state.hpp>
#include <engine/spine/skeleton.hpp>

#include <engine/log.hpp>

#include "Math.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

namespace engine::spine {

namespace {

// Bounds the resize in setAnimation(), which grows tracks_ up to the requested index. The highest
// index accepted is 63.
constexpr int kMaxTracks = 64;

// Alpha 0 leaves the value alone and 1 brings it to the target, up to rounding. From 10 towards 20
// with 0.25 gives 12.5.
void toward(float& value, float target, float alpha)
{
    value += (target - value) * alpha;
}

} // namespace

// Maps the free-running trackTime to a time within the animation. A looping entry with an empty
// range takes the clamped path, so fmod does not see a zero divisor.
float TrackEntry::animationTime() const
{
    const float duration = animationEnd - animationStart;
    if (loop && duration > 0) {
        float t = std::fmod(trackTime, duration);
        // fmod keeps the sign of its first operand. With a duration of 2, a trackTime of -0.5
        // gives -0.5 and the shift makes it 1.5.
        if (t < 0) {
            t += duration;
        }
        return animationStart + t;
    }
    // std::clamp requires its low bound not to exceed its high one. The max() keeps that true when
    // animationEnd lies before animationStart.
    return std::clamp(animationStart + trackTime, animationStart, std::max(animationStart, animationEnd));
}

// Moves one property back towards the setup pose by alpha, so apply() can fade out or drop what is
// no longer keyed. Numeric values move by that fraction. Draw order and attachment have no halfway
// state and change only once alpha reaches 1.
void resetToSetup(Skeleton& skeleton, PropertyId property, float alpha)
{
    const Property kind = propertyKind(property);
    const size_t index = static_cast<size_t>(propertyIndex(property));
    // Depends on the enum order: the bone properties must come first, with ShearY last among them.
    // In this block the index counts bones, in the final switch it counts slots.
    if (kind <= Property::ShearY) {
        if (index >= skeleton.bones().size()) {
            return;
        }
        Bone& bone = skeleton.bones()[index];
        const BoneData& setup = bone.data();
        switch (kind) {
        case Property::Rotate:
            // The difference passes through wrap180 before it is scaled, because angles repeat. A
            // plain toward() would take 350 to 10 by turning back 340 degrees.
            bone.rotation += wrap180(setup.rotation - bone.rotation) * alpha;
            break;
        case Property::X:
            toward(bone.x, setup.x, alpha);
            break;
        case Property::Y:
            toward(bone.y, setup.y, alpha);
            break;
        case Property::ScaleX:
            toward(bone.scaleX, setup.scaleX, alpha);
            break;
        case Property::ScaleY:
            toward(bone.scaleY, setup.scaleY, alpha);
            break;
        case Property::ShearX:
            toward(bone.shearX, setup.shearX, alpha);
            break;
        default:
            toward(bone.shearY, setup.shearY, alpha);
            break;
        }
        return;
    }
    if (kind == Property::DrawOrder) {
        if (alpha >= 1) {
            auto& order = skeleton.drawOrder();
            for (size_t i = 0; i < order.size(); ++i) {
                // The setup order is the identity: position i draws slot i.
                order[i] = static_cast<int>(i);
            }
        }
        return;
    }
    if (kind == Property::Event || index >= skeleton.slots().size()) {
        return;
    }
    Slot& slot = skeleton.slots()[index];
    const SlotData& setup = slot.data();
    switch (kind) {
    case Property::Attachment:
        if (alpha >= 1) {
            slot.setAttachment(setup.attachmentName,
                               skeleton.getAttachment(static_cast<int>(index), setup.attachmentName));
        }
        break;
    case Property::Rgb:
        toward(slot.color.r, setup.color.r, alpha);
        toward(slot.color.g, setup.color.g, alpha);
        toward(slot.color.b, setup.color.b, alpha);
        break;
    case Property::Alpha:
        toward(slot.color.a, setup.color.a, alpha);
        break;
    case Property::Dark:
        toward(slot.dark.r, setup.dark.r, alpha);
        toward(slot.dark.g, setup.dark.g, alpha);
        toward(slot.dark.b, setup.dark.b, alpha);
        break;
    case Property::Deform:
        // Deform values are offsets whose setup state is none at all, so a partial fade shrinks
        // them towards zero: 8 with alpha 0.25 becomes 6.
        if (alpha >= 1) {
            slot.deform.clear();
        } else {
            for (float& v : slot.deform) {
                v -= v * alpha;
            }
        }
        break;
    default:
        break;
    }
}

AnimationState::AnimationState(std::shared_ptr<const AnimationStateData> data) : data_(std::move(data)) {}

// Gives null both for an index outside tracks_ and for a track that holds no entry.
std::shared_ptr<TrackEntry> AnimationState::getCurrent(int track) const
{
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) {
        return nullptr;
    }
    return tracks_[static_cast<size_t>(track)];
}

std::shared_ptr<TrackEntry> AnimationState::setAnimationByName(int track, std::string_view name, bool loop)
{
    // A missing skeletonData or an unknown name gives null, and the track goes on with what it was
    // playing.
    const Animation* animation = data_->skeletonData ? data_->skeletonData->findAnimation(name) : nullptr;
    if (animation == nullptr) {
        return nullptr;
    }
    return setAnimation(track, animation, loop);
}

// Puts a new entry on the track and either keeps the old one as the source of a crossfade or ends
// it. A null animation or an index outside 0 to 63 changes nothing and returns null. Listeners can
// run before the return, so one of them may already have replaced the returned entry.
std::shared_ptr<TrackEntry> AnimationState::setAnimation(int track, const Animation* animation, bool loop)
{
    if (animation == nullptr || track < 0 || track >= kMaxTracks) {
        return nullptr;
    }
    if (tracks_.size() <= static_cast<size_t>(track)) {
        tracks_.resize(static_cast<size_t>(track) + 1);
    }
    auto entry = std::make_shared<TrackEntry>();
    entry->animation = animation;
    entry->trackIndex = track;
    entry->loop = loop;
    entry->animationEnd = animation->duration();
    // Played backwards, a new animation starts from its end.
    if (timeScale * entry->timeScale < 0) {
        entry->trackTime = animation->duration();
    }
    // lastTrackTime marks how far events have been reported, so it starts where playback starts,
    // including the backwards case above.
    entry->lastTrackTime = entry->trackTime;

    std::shared_ptr<TrackEntry> current = tracks_[static_cast<size_t>(track)];
    if (current) {
        // Only an entry that was applied has shown a pose to fade from. One replaced before its
        // first apply() ends at once.
        if (data_->defaultMix > 0 && current->applied) {
            // The entry about to become a source gives up its own source first, which keeps the
            // chain one link long. Starting C while A still fades into B ends A and mixes from B.
            if (current->mixingFrom) {
                endEntry(current->mixingFrom);
                current->mixingFrom.reset();
            }
            entry->mixDuration = data_->defaultMix;
            entry->mixingFrom = current;
        } else {
            endEntry(current);
        }
    }
    tracks_[static_cast<size_t>(track)] = entry;
    queue_.push_back(Queued{EventType::Start, entry, {}});
    drain();
    return entry;
}

// Queues End once per entry; the ended flag makes repeated calls harmless. A source still mixing
// ends first, so its End is delivered before that of the entry that replaced it. Callers must
// drain afterwards.
void AnimationState::endEntry(const std::shared_ptr<TrackEntry>& entry)
{
    if (!entry || entry->ended) {
        return;
    }
    entry->ended = true;
    if (entry->mixingFrom) {
        endEntry(entry->mixingFrom);
        entry->mixingFrom.reset();
    }
    queue_.push_back(Queued{EventType::End, entry, {}});
}

void AnimationState::clearTracks()
{
    std::vector<std::shared_ptr<TrackEntry>> old;
    // The tracks are emptied before any listener runs, so a listener sees them cleared and can set
    // new animations. The skeleton keeps its pose until the next apply() resets what was keyed.
    old.swap(tracks_);
    for (const auto& entry : old) {
        endEntry(entry);
    }
    drain();
}

void AnimationState::clearTrack(int track)
{
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) {
        return;
    }
    // The slot stays in tracks_ as null, which keeps the other indices valid. Loops over the
    // tracks skip such slots.
    std::shared_ptr<TrackEntry> entry = std::move(tracks_[static_cast<size_t>(track)]);
    tracks_[static_cast<size_t>(track)].reset();
    endEntry(entry);
    drain();
}

// Advances the track clocks and the crossfades without touching the skeleton. Listeners run only
// after the loop, because one that sets an animation can resize tracks_.
void AnimationState::update(float delta)
{
    // A NaN or infinite step would stay in trackTime for good, so it is dropped whole.
    if (!std::isfinite(delta)) {
        return;
    }
    for (const auto& entry : tracks_) {
        if (!entry) {
            continue;
        }
        entry->trackTime += delta * timeScale * entry->timeScale;
        if (entry->mixingFrom) {
            TrackEntry& from = *entry->mixingFrom;
            from.trackTime += delta * timeScale * from.timeScale;
            // The fade uses the size of the step, so it also finishes when playing backwards. The
            // entry's own timeScale does not change its length.
            entry->mixTime += std::fabs(delta * timeScale);
            if (entry->mixTime >= entry->mixDuration) {
                endEntry(entry->mixingFrom);
                entry->mixingFrom.reset();
            }
        }
    }
    drain();
}

// Poses the skeleton from one entry and, with fireEvents set, queues the events and completion
// between lastTrackTime and trackTime. A fading source is applied without events, and its applied
// flag and lastTrackTime stay as they were.
void AnimationState::applyEntry(Skeleton& skeleton, TrackEntry& entry, float alpha, bool fireEvents)
{
    const float time = entry.animationTime();
    entry.animation->apply(skeleton, time, alpha);
    if (!fireEvents) {
        return;
    }
    const float start = entry.animationStart;
    const float end = entry.animationEnd;
    const float duration = end - start;
    const float prev = entry.lastTrackTime;
    const float now = entry.trackTime;
    const bool first = !entry.applied;
    // The first time there is no earlier position to compare with, so the sign of the time scales
    // gives the direction. Later the clock itself decides, and standing still counts as forward.
    const bool forward = first ? timeScale * entry.timeScale >= 0 : now >= prev;
    events_.clear();
    bool complete = false;
    if (!entry.loop || duration <= 0) {
        // Starting one unit outside the range on the first pass puts keys lying exactly on the
        // start, or on the end when backwards, inside the interval.
        const float from = first ? (forward ? start - 1 : end + 1) : std::clamp(start + prev, start, end);
        entry.animation->collectEvents(from, time, events_);
        if (forward) {
            // Completes once, when the end is crossed. With a duration of 2, going from 1.9 to 2.1
            // completes, while 2.1 to 2.3 does not because prev is already past the end.
            complete = now >= duration && (first || prev < duration);
        } else {
            complete = now <= 0 && (first || prev > 0);
        }
    } else if (forward) {
        const float prevLoop = std::floor(prev / duration);
        const float nowLoop = std::floor(now / duration);
        const float from = first ? start - 1 : start + (prev - prevLoop * duration);
        // A crossed loop boundary splits the interval. With start 0 and duration 2, going from 1.5
        // to 2.5 collects 1.5 to 2, then from before the start to 0.5. One Complete is queued per
        // call.
        if (prevLoop == nowLoop) {
            entry.animation->collectEvents(from, time, events_);
        } else {
            entry.animation->collectEvents(from, end, events_);
            entry.animation->collectEvents(start - 1, time, events_);
            complete = true;
        }
    } else {
        // Backwards the loop position runs in (0, duration].
        const float prevLoop = std::ceil(prev / duration) - 1;
        const float nowLoop = std::ceil(now / duration) - 1;
        const float from = first ? end + 1 : start + (prev - prevLoop * duration);
        // Computed here because animationTime() gives the start at an exact multiple of the
        // duration, where this numbering needs the end. With start 0 and duration 2, going from
        // 0.5 to -0.5 collects 0.5 down to 0, then from past the end down to 1.5.
        const float to = start + (now - nowLoop * duration);
        if (prevLoop == nowLoop) {
            entry.animation->collectEvents(from, to, events_);
        } else {
            entry.animation->collectEvents(from, start, events_);
            entry.animation->collectEvents(end + 1, to, events_);
            complete = true;
        }
    }
    entry.lastTrackTime = now;
    entry.applied = true;
    // The queue needs shared ownership so that the entry outlives its removal from the track
    // before delivery. The reference alone cannot give that, so the owner is looked up in tracks_.
    std::shared_ptr<TrackEntry> self;
    for (const auto& t : tracks_) {
        if (t.get() == &entry) {
            self = t;
        }
    }
    for (Event& e : events_) {
        queue_.push_back(Queued{EventType::Event, self, std::move(e)});
    }
    if (complete) {
        queue_.push_back(Queued{EventType::Complete, self, {}});
    }
}

// Applies the tracks in index order, so a higher track writes after a lower one, then resets what
// the previous call keyed and this one does not. keyed_ carries that list between calls and is not
// kept per skeleton.
void AnimationState::apply(Skeleton& skeleton)
{
    // Timelines address bones and slots by index: only the skeleton of the state's own data can take them.
    if (data_->skeletonData && skeleton.dataPtr() != data_->skeletonData) {
        return;
    }
    keyedNow_.clear();
    for (const auto& entry : tracks_) {
        if (!entry) {
            continue;
        }
        const std::vector<PropertyId>& mine = entry->animation->properties();
        if (entry->mixingFrom && entry->mixDuration > 0) {
            const Animation& from = *entry->mixingFrom->animation;
            const float mix = std::clamp(entry->mixTime / entry->mixDuration, 0.0f, 1.0f);
            // The source goes in at full strength and the new animation is blended over it.
            // Reversed, the source would overwrite the blend.
            applyEntry(skeleton, *entry->mixingFrom, 1, false);
            // What only the new animation keys blends in from the setup pose.
            for (PropertyId p : mine) {
                if (!from.hasProperty(p)) {
                    resetToSetup(skeleton, p, 1);
                }
            }
            applyEntry(skeleton, *entry, mix, true);
            // What only the source keys fades to the setup pose at the same rate: at mix 0.25 a
            // quarter of the way is gone. The source rewrites its values on each call, so these
            // steps do not add up.
            for (PropertyId p : from.properties()) {
                if (!entry->animation->hasProperty(p)) {
                    resetToSetup(skeleton, p, mix);
                }
            }
            // Source properties count as keyed while the fade lasts. Once update() drops the
            // source, those the new animation lacks go missing from the list and are fully reset
            // below.
            keyedNow_.insert(keyedNow_.end(), from.properties().begin(), from.properties().end());
        } else {
            applyEntry(skeleton, *entry, 1, true);
        }
        keyedNow_.insert(keyedNow_.end(), mine.begin(), mine.end());
    }
    // binary_search below needs sorted input, and a property keyed by several tracks appears more
    // than once.
    std::sort(keyedNow_.begin(), keyedNow_.end());
    keyedNow_.erase(std::unique(keyedNow_.begin(), keyedNow_.end()), keyedNow_.end());
    for (PropertyId p : keyed_) {
        if (!std::binary_search(keyedNow_.begin(), keyedNow_.end(), p)) {
            resetToSetup(skeleton, p, 1);
        }
    }
    keyed_.swap(keyedNow_);
    drain();
}

// Delivers the queue to the callbacks. A call made from inside a listener returns at once and
// leaves its news to the loop already running, so listeners do not nest and order is kept.
void AnimationState::drain()
{
    if (draining_) {
        return;
    }
    draining_ = true;
    while (!queue_.empty()) {
        std::vector<Queued> batch;
        // Listeners may push onto queue_, which would invalidate an iteration over it. The swap
        // gives this pass its own batch, and the outer loop picks up whatever was added.
        batch.swap(queue_);
        for (Queued& q : batch) {
            if (!q.entry) {
                continue;
            }
            try {
                switch (q.type) {
                case EventType::Start:
                    if (!q.entry->started) {
                        q.entry->started = true;
                        if (onStart) {
                            onStart(*q.entry);
                        }
                    }
                    break;
                case EventType::End:
                    if (onEnd) {
                        onEnd(*q.entry);
                    }
                    break;
                case EventType::Complete:
                    if (onComplete) {
                        onComplete(*q.entry);
                    }
                    break;
                case EventType::Event:
                    if (onEvent) {
                        onEvent(*q.entry, q.event);
                    }
                    break;
                }
            } catch (const std::exception& e) {
                // A throwing listener is logged and passed over, so the rest of the batch is
                // delivered and draining_ is cleared again.
                logLine(std::string("animation listener failed: ") + e.what());
            } catch (...) {
                logLine("animation listener failed");
            }
        }
    }
    draining_ = false;
}

} // namespace engine::spine
