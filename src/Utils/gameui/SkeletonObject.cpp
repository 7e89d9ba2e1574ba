/*
 * Builds a drawable skeleton over shared cached data and drives its animation. Setting an
 * animation changes only the animation state; the pose follows when onEnterFrame steps the state,
 * applies it to the skeleton and refreshes the group. addEventListeners ties that step to the
 * frame loop and needs an object already owned by a shared_ptr. The runtime version, fixed at
 * construction, decides tinting, mixing, the starting time scale, mirroring and the unit of the
 * answered play time.
 */
#include "Utils/gameui/SkeletonObject.hpp"

#include <algorithm>

namespace spine = engine::spine;

namespace {

// A number is accepted and turned into text. An absent field, a boolean, null or a nested record
// gives nothing, which the loader can tell apart from an empty string.
std::optional<std::string> optionalText(const Record& record, std::string_view key)
{
    const Record* value = engine::findField(record, key);
    if (value == nullptr || !(value->is_string() || value->is_number())) {
        return std::nullopt;
    }
    return engine::asString(*value);
}

// Blending from the previous animation of a "4.0" skeleton, in seconds.
constexpr float kDefaultMix4 = 0.4f;

} // namespace

SkeletonParams SkeletonParams::fromRecord(const Record& record)
{
    SkeletonParams params;
    params.fileName = engine::getString(record, "fileName");
    params.atlasFile = optionalText(record, "atlasFile");
    params.jsonFile = optionalText(record, "jsonFile");
    params.jsonScale = engine::getNumber(record, "jsonScale", 1);
    params.spineVersion = engine::getString(record, "spineVersion");
    params.iscleanfile = engine::getBool(record, "iscleanfile");
    params.skin = optionalText(record, "skin");
    params.timeScale = engine::getNumber(record, "timeScale", 0.7);
    params.pngfile = optionalText(record, "pngfile");
    params.jsonPath = optionalText(record, "jsonPath");
    params.atlasPath = optionalText(record, "atlasPath");
    params.drawParams = engine::getRecord(record, "drawParams");
    return params;
}

SkeletonObject::SkeletonObject(std::shared_ptr<const SkeletonCacheEntry> entry, const SkeletonParams& params)
    : entry_(std::move(entry)), version_(params.version())
{
    skeleton = std::make_shared<spine::Skeleton>(entry_->skeletonData);
    for (const auto& animation : entry_->skeletonData->animations) {
        animationNames.push_back(animation->name());
    }
    const bool newest = version_ == spine::SkeletonVersion::V4_0;
    if (!newest) {
        applyDrawParams(params.drawParams);
    }
    if (params.skin) {
        skeleton->setSkin(*params.skin);
    }
    animationStateData =
        std::make_shared<spine::AnimationStateData>(entry_->skeletonData, newest ? kDefaultMix4 : 0.0f);
    state = std::make_shared<spine::AnimationState>(animationStateData);
    // "4.0" ignores params.timeScale and starts at 1, so playTime equals the longest span until
    // setTimeScale is called.
    state->timeScale = newest ? 1.0f : static_cast<float>(params.timeScale);
    state->onStart = [](spine::TrackEntry&) {};
    state->onEnd = [](spine::TrackEntry&) {};
    state->onComplete = [](spine::TrackEntry&) {};
    state->onEvent = [](spine::TrackEntry&, const spine::Event&) {};

    skeleton->updateWorldTransform();
    group_ = engine::newSkeletonGroup(nullptr, skeleton, entry_->imageFolder);
    // Stays hidden until the first onEnterFrame, so the setup pose is not seen before the state
    // has been applied.
    group_->isVisible = false;
    group_->name = params.jsonFile.value_or(params.jsonPath.value_or(""));
    // The newer runtimes pose y-up; their groups are mirrored to stand upright on the y-down screen.
    if (version_ != spine::SkeletonVersion::Legacy3) {
        group_->yScale = -1;
    }
}

SkeletonObject::~SkeletonObject()
{
    // The frame listener holds only a weak pointer, so the object can die while still registered;
    // this takes the dead entry out of the frame loop.
    removeEventListeners();
}

// The enemy tint goes on first, so a slot named in both lists ends with the slotsColors colour.
// Names without a slot are skipped.
void SkeletonObject::applyDrawParams(const Record& drawParams)
{
    for (const Record& name : engine::getArray(drawParams, "slots")) {
        if (spine::Slot* slot = skeleton->findSlot(engine::asString(name))) {
            slot->color = kEnemyTint;
        }
    }
    const Record colors = engine::getRecord(drawParams, "slotsColors");
    const Record rgba = engine::getArray(colors, "color");
    spine::Color color;
    float* channels[] = {&color.r, &color.g, &color.b, &color.a};
    // A short array sets only its leading channels: [0.5, 0.2] changes red and green and leaves
    // blue and alpha at the defaults of Color. Entries past the fourth are ignored.
    for (size_t i = 0; i < 4 && i < rgba.size(); ++i) {
        *channels[i] = static_cast<float>(engine::asNumber(rgba[i], 1));
    }
    for (const Record& name : engine::getArray(colors, "slots")) {
        if (spine::Slot* slot = skeleton->findSlot(engine::asString(name))) {
            slot->color = color;
        }
    }
}

bool SkeletonObject::hasAnimationByName(const std::string& name) const
{
    return std::find(animationNames.begin(), animationNames.end(), name) != animationNames.end();
}

void SkeletonObject::setTimeScale(double scale)
{
    state->timeScale = static_cast<float>(scale);
}

void SkeletonObject::clearTracks()
{
    state->clearTracks();
}

void SkeletonObject::setAnimationByName(int track, const std::string& name, bool loop)
{
    state->setAnimationByName(track, name, loop);
}

// Spans are unscaled animation seconds. Empty tracks are skipped: spans of 1.2 and 0.8 give 1.2,
// and no running track gives 0.
double SkeletonObject::longestTrackDuration() const
{
    double longest = 0;
    for (const auto& entry : state->tracks()) {
        if (entry) {
            longest = std::max(longest, static_cast<double>(entry->animationEnd - entry->animationStart));
        }
    }
    return longest;
}

double SkeletonObject::playTime() const
{
    // A span of 1.4 at time scale 0.7 takes 2 seconds. A stopped state answers 0 instead of
    // dividing by zero.
    return state->timeScale != 0 ? longestTrackDuration() / state->timeScale : 0.0;
}

double SkeletonObject::setAnimationByType(const SkeletonAnimationType& type, bool loop)
{
    // The rule comes before the name check, so it is also called for animations the skeleton
    // lacks.
    if (rule) {
        return rule(*this, type, loop);
    }
    if (!hasAnimationByName(type.name)) {
        return 0;
    }
    if (version_ == spine::SkeletonVersion::V4_0) {
        // Not cleared: the runtime mixes over from what played before.
        state->setAnimationByName(0, type.name, loop);
        // Other tracks keep running here and count in playTime, so the answer can exceed this
        // animation's own length. A longest span of 1.2 at scale 1 gives 1200.
        return playTime() * 1000;
    }
    // With the other tracks gone, playTime below measures the new animation alone.
    state->clearTracks();
    state->setAnimationByName(0, type.name, loop);
    return playTime();
}

double SkeletonObject::setAnimationByType(const SkeletonAnimationType& type, const Record& loop)
{
    return setAnimationByType(type, loop.is_boolean() && loop.get<bool>());
}

void SkeletonObject::onEnterFrame(const engine::FrameEvent& event)
{
    const double now = event.time / 1000;
    // lastTime starts at 0, so without the flag a first frame at 5000 ms would jump the animation
    // by 5 seconds. With it that frame steps 0, and one at 5016 ms steps 0.016.
    const double step = advanced_ ? now - lastTime : 0.0;
    advanced_ = true;
    lastTime = now;
    group_->isVisible = true;
    state->update(static_cast<float>(step));
    state->apply(*skeleton);
    group_->updateWorldTransform();
}

void SkeletonObject::addEventListeners()
{
    if (listener_ != 0) {
        return;
    }
    // A shared pointer in the callback would keep the object alive as long as it listens, and the
    // destructor that removes the listener would not run.
    std::weak_ptr<SkeletonObject> weak = weak_from_this();
    listener_ = engine::runtime::addEnterFrame([weak](const engine::FrameEvent& event) {
        if (auto self = weak.lock()) {
            self->onEnterFrame(event);
        }
    });
}

void SkeletonObject::removeEventListeners()
{
    if (listener_ != 0) {
        engine::runtime::removeListener(listener_);
        // Zero marks "not listening": it makes a second removal do nothing and lets
        // addEventListeners register again.
        listener_ = 0;
    }
}

// Reads the bone transforms of the last world update, which before the first frame is the one made
// in the constructor. The group's position, scale and mirroring are not included.
std::optional<engine::Point> SkeletonObject::slotBoneOrigin(const std::string& slotName) const
{
    if (!skeleton) {
        return std::nullopt;
    }
    const int slot = skeleton->findSlotIndex(slotName);
    if (slot < 0) {
        return std::nullopt;
    }
    const int bone = skeleton->slots()[static_cast<size_t>(slot)].bone();
    if (bone < 0 || static_cast<size_t>(bone) >= skeleton->bones().size()) {
        return std::nullopt;
    }
    engine::Point origin;
    skeleton->bones()[static_cast<size_t>(bone)].localToWorld(0, 0, origin.x, origin.y);
    return origin;
}
