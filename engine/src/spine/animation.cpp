/*
 * Plays keyed animation onto a skeleton. Animation::apply runs its timelines in stored order; the
 * posing ones look up the keys around the given time, work out a target and move the bone, slot or
 * draw order towards it. Alpha sets how far numeric values go, while attachments and draw order
 * switch whole. Before the first key the target is the setup pose. Keys are found by binary
 * search, so their times must be set in ascending order before applying. Events pose nothing and
 * are gathered separately for a span of time.
 */
#include <engine/spine/animation.hpp>
#include <engine/spine/skeleton.hpp>

#include "Math.hpp"

#include <algorithm>
#include <cmath>

namespace engine::spine {

namespace {

// A cubic Bezier in one dimension: s = 0 gives p0 and s = 1 gives p3, while p1 and p2 only pull
// the curve.
float cubic(float p0, float p1, float p2, float p3, float s)
{
    const float r = 1 - s;
    return r * r * r * p0 + 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3;
}

void blend(float& current, float target, float alpha)
{
    current += (target - current) * alpha;
}

} // namespace

// Storage is flat, key by key. Three keys of two values take 6 values and 24 curve numbers, four
// for each value. Keys are linear until told otherwise.
CurveTimeline::CurveTimeline(int frameCount, int valueCount)
    : valueCount_(valueCount), times_(static_cast<size_t>(frameCount), 0.0f),
      values_(static_cast<size_t>(frameCount * valueCount), 0.0f),
      types_(static_cast<size_t>(frameCount), CurveType::Linear),
      beziers_(static_cast<size_t>(frameCount * valueCount * 4), 0.0f)
{
}

void CurveTimeline::setFrame(int frame, float time, const float* values)
{
    times_[static_cast<size_t>(frame)] = time;
    for (int i = 0; i < valueCount_; ++i) {
        values_[static_cast<size_t>(frame * valueCount_ + i)] = values[i];
    }
}

// The type belongs to the span from this key to the next, and to all values of the key.
void CurveTimeline::setStepped(int frame)
{
    types_[static_cast<size_t>(frame)] = CurveType::Stepped;
}

// Control points are absolute: cx is a time and cy a value, on the same scales as the keys. The
// curve type is shared by the whole key, so each of its values needs its own call; one left out
// would follow control points of zero.
void CurveTimeline::setBezier(int frame, int value, float cx1, float cy1, float cx2, float cy2)
{
    types_[static_cast<size_t>(frame)] = CurveType::Bezier;
    float* b = &beziers_[static_cast<size_t>((frame * valueCount_ + value) * 4)];
    b[0] = cx1;
    b[1] = cy1;
    b[2] = cx2;
    b[3] = cy2;
}

float CurveTimeline::value(int frame, int i) const
{
    return values_[static_cast<size_t>(frame * valueCount_ + i)];
}

// With keys at 0, 0.5 and 1, time 0.4 gives 0 and time 0.5 gives 1. The result is -1 before the
// first key and when there are no keys, so callers check for that before indexing.
int CurveTimeline::frameAt(float time) const
{
    // The last key whose time is not after `time`.
    const auto it = std::upper_bound(times_.begin(), times_.end(), time);
    return static_cast<int>(it - times_.begin()) - 1;
}

// The ends come in as arguments so that a caller can ask for a plain 0 to 1 progress in place of
// stored values. After the last key there is no span, and the result is the end value.
float CurveTimeline::curve(int frame, int i, float time, float from, float to) const
{
    const size_t f = static_cast<size_t>(frame);
    if (f + 1 >= times_.size()) {
        return to;
    }
    const float t0 = times_[f];
    const float t1 = times_[f + 1];
    switch (types_[f]) {
    case CurveType::Stepped:
        return from;
    case CurveType::Linear: {
        const float span = t1 - t0;
        const float p = span > 0 ? std::clamp((time - t0) / span, 0.0f, 1.0f) : 1.0f;
        return from + (to - from) * p;
    }
    case CurveType::Bezier:
        break;
    }
    const float* b = &beziers_[(f * static_cast<size_t>(valueCount_) + static_cast<size_t>(i)) * 4];
    // Control times are kept inside the key span, so time grows along the curve and bisection finds it.
    const float cx1 = std::clamp(b[0], t0, t1);
    const float cx2 = std::clamp(b[2], t0, t1);
    // Newton steps on the curve's time, kept inside a shrinking bracket (bisection when a step leaves it).
    const float span = t1 - t0;
    const float tolerance = span * 1e-6f;
    float lo = 0, hi = 1;
    // The first guess is the linear position, exact when the control times are evenly spaced.
    float s = span > 0 ? std::clamp((time - t0) / span, 0.0f, 1.0f) : 1.0f;
    for (int step = 0; step < 30; ++step) {
        const float error = cubic(t0, cx1, cx2, t1, s) - time;
        if (std::fabs(error) <= tolerance) {
            break;
        }
        // Time grows with s, so a curve time that is too early puts the answer above s, and one
        // that is too late below it.
        if (error < 0) {
            lo = s;
        } else {
            hi = s;
        }
        const float r = 1 - s;
        const float slope = 3 * r * r * (cx1 - t0) + 6 * r * s * (cx2 - cx1) + 3 * s * s * (t1 - cx2);
        // With times 0, 0, 1, 1 and a wanted time of 0.25, the guess 0.25 gives 0.15625; the error
        // of -0.09375 over a slope of 1.125 moves s to about 0.333. A flat slope yields -1, which
        // lies outside the bracket and so forces a bisection.
        float next = slope > 0 ? s - error / slope : -1.0f;
        if (!(next > lo && next < hi)) {
            next = (lo + hi) * 0.5f;
        }
        s = next;
    }
    // The same s now gives the value. Control values are not clamped, so the result may overshoot
    // both keys.
    return cubic(from, b[1], b[3], to, s);
}

// Outside the keys the nearest key's value is held. At least one key must exist, since key 0 is
// read even when the time comes before it.
float CurveTimeline::valueAt(float time, int i) const
{
    const int frame = frameAt(time);
    if (frame < 0) {
        return value(0, i);
    }
    if (frame + 1 >= frameCount()) {
        return value(frame, i);
    }
    return curve(frame, i, time, value(frame, i), value(frame + 1, i));
}

// Each key holds one value per channel, in the order of the channel list.
BoneTimeline::BoneTimeline(int frameCount, int bone, std::vector<Property> channels)
    : CurveTimeline(frameCount, static_cast<int>(channels.size())), bone_(bone), channels_(std::move(channels))
{
}

// Rotation, position and shear keys are offsets added to the setup pose, scale keys are factors on
// it. An inactive bone is left untouched.
void BoneTimeline::apply(Skeleton& skeleton, float time, float alpha) const
{
    Bone& bone = skeleton.bones()[static_cast<size_t>(bone_)];
    if (!bone.active || frameCount() == 0) {
        return;
    }
    const BoneData& setup = bone.data();
    // The parameter hides the method of the same name, hence this->.
    const bool before = time < this->time(0);
    for (size_t i = 0; i < channels_.size(); ++i) {
        // Zero is a neutral offset but not a neutral factor, so the scale cases below choose the
        // setup value themselves.
        const float key = before ? 0 : valueAt(time, static_cast<int>(i));
        switch (channels_[i]) {
        case Property::Rotate: {
            const float target = before ? setup.rotation : setup.rotation + key;
            // Takes the shorter way round: from 170 to -170 the difference of -340 wraps to 20,
            // and a full alpha ends at 190, the same direction as -170.
            bone.rotation += wrap180(target - bone.rotation) * alpha;
            break;
        }
        case Property::X:
            blend(bone.x, setup.x + key, alpha);
            break;
        case Property::Y:
            blend(bone.y, setup.y + key, alpha);
            break;
        case Property::ScaleX:
            blend(bone.scaleX, before ? setup.scaleX : setup.scaleX * key, alpha);
            break;
        case Property::ScaleY:
            blend(bone.scaleY, before ? setup.scaleY : setup.scaleY * key, alpha);
            break;
        case Property::ShearX:
            blend(bone.shearX, setup.shearX + key, alpha);
            break;
        case Property::ShearY:
            blend(bone.shearY, setup.shearY + key, alpha);
            break;
        default:
            break;
        }
    }
}

void BoneTimeline::properties(std::vector<PropertyId>& out) const
{
    for (Property p : channels_) {
        out.push_back(propertyId(p, bone_));
    }
}

ColorTimeline::ColorTimeline(int frameCount, int slot, Mode mode)
    : CurveTimeline(frameCount, valuesOf(mode)), slot_(slot), mode_(mode)
{
}

// Values are stored as red, green, blue, then alpha, then the dark colour, leaving out what the
// mode lacks. The sums here must agree with the reading order in apply.
int ColorTimeline::valuesOf(Mode mode)
{
    switch (mode) {
    case Mode::Rgba:
        return 4;
    case Mode::Rgb:
        return 3;
    case Mode::Alpha:
        return 1;
    case Mode::Rgba2:
        return 7;
    case Mode::Rgb2:
        return 6;
    }
    return 4;
}

// Keys hold whole colours that replace the setup colour, unlike the offsets of bone keys.
void ColorTimeline::apply(Skeleton& skeleton, float time, float alpha) const
{
    Slot& slot = skeleton.slots()[static_cast<size_t>(slot_)];
    if (!skeleton.bones()[static_cast<size_t>(slot.bone())].active || frameCount() == 0) {
        return;
    }
    const SlotData& setup = slot.data();
    const bool before = time < this->time(0);
    auto at = [&](int i) { return valueAt(time, i); };
    const bool hasRgb = mode_ != Mode::Alpha;
    const bool hasAlpha = mode_ == Mode::Rgba || mode_ == Mode::Alpha || mode_ == Mode::Rgba2;
    const bool hasDark = mode_ == Mode::Rgba2 || mode_ == Mode::Rgb2;
    // Index of the next unread value: the dark colour starts at 4 with alpha and at 3 without it.
    int i = 0;
    if (hasRgb) {
        blend(slot.color.r, before ? setup.color.r : at(0), alpha);
        blend(slot.color.g, before ? setup.color.g : at(1), alpha);
        blend(slot.color.b, before ? setup.color.b : at(2), alpha);
        i = 3;
    }
    if (hasAlpha) {
        blend(slot.color.a, before ? setup.color.a : at(i), alpha);
        ++i;
    }
    if (hasDark) {
        blend(slot.dark.r, before ? setup.dark.r : at(i), alpha);
        blend(slot.dark.g, before ? setup.dark.g : at(i + 1), alpha);
        blend(slot.dark.b, before ? setup.dark.b : at(i + 2), alpha);
    }
}

// Colour, alpha and dark colour are reported apart, so an alpha timeline and an Rgb one on the
// same slot do not share a property.
void ColorTimeline::properties(std::vector<PropertyId>& out) const
{
    if (mode_ != Mode::Alpha) {
        out.push_back(propertyId(Property::Rgb, slot_));
    }
    if (mode_ == Mode::Rgba || mode_ == Mode::Alpha || mode_ == Mode::Rgba2) {
        out.push_back(propertyId(Property::Alpha, slot_));
    }
    if (mode_ == Mode::Rgba2 || mode_ == Mode::Rgb2) {
        out.push_back(propertyId(Property::Dark, slot_));
    }
}

// The base keeps one value per key only for its times and curves; the offsets themselves live in
// vertices_.
DeformTimeline::DeformTimeline(int frameCount, int slot, const VertexAttachment* attachment)
    : CurveTimeline(frameCount, 1), slot_(slot), attachment_(attachment), vertices_(static_cast<size_t>(frameCount))
{
}

void DeformTimeline::setVertices(int frame, std::vector<float> offsets)
{
    vertices_[static_cast<size_t>(frame)] = std::move(offsets);
}

// Works only while the slot shows an attachment whose deformAttachment is the keyed one; otherwise
// the slot's offsets stay as they are.
void DeformTimeline::apply(Skeleton& skeleton, float time, float alpha) const
{
    Slot& slot = skeleton.slots()[static_cast<size_t>(slot_)];
    if (!skeleton.bones()[static_cast<size_t>(slot.bone())].active || frameCount() == 0) {
        return;
    }
    const Attachment* shown = slot.attachment();
    if (shown == nullptr || shown->type() == AttachmentType::Region) {
        return;
    }
    // The cast relies on each type other than Region being a VertexAttachment.
    const auto* vertexAttachment = static_cast<const VertexAttachment*>(shown);
    if (vertexAttachment->deformAttachment != attachment_) {
        return;
    }
    const size_t length = attachment_->deformLength();
    std::vector<float>& deform = slot.deform;
    // Offsets of another length cannot belong to this attachment, so mixing starts from zero.
    if (deform.size() != length) {
        deform.assign(length, 0.0f);
    }
    const int frame = frameAt(time);
    if (frame < 0) {
        // The setup pose has no offsets, so before the first key they shrink towards zero.
        for (float& v : deform) {
            v -= v * alpha;
        }
        return;
    }
    const std::vector<float>& a = vertices_[static_cast<size_t>(frame)];
    if (frame + 1 >= frameCount()) {
        for (size_t i = 0; i < length; ++i) {
            blend(deform[i], i < a.size() ? a[i] : 0, alpha);
        }
        return;
    }
    const std::vector<float>& b = vertices_[static_cast<size_t>(frame + 1)];
    // One progress serves all offsets. Between 0 and 10 at 0.25 the target is 2.5; a current
    // offset of 2 with alpha 0.5 becomes 2.25. Offsets beyond the end of a key's list count as 0.
    const float percent = curve(frame, 0, time, 0, 1);
    for (size_t i = 0; i < length; ++i) {
        const float from = i < a.size() ? a[i] : 0;
        const float to = i < b.size() ? b[i] : 0;
        blend(deform[i], from + (to - from) * percent, alpha);
    }
}

void DeformTimeline::properties(std::vector<PropertyId>& out) const
{
    out.push_back(propertyId(Property::Deform, slot_));
}

AttachmentTimeline::AttachmentTimeline(int frameCount, int slot)
    : slot_(slot), times_(static_cast<size_t>(frameCount), 0.0f), names_(static_cast<size_t>(frameCount))
{
}

void AttachmentTimeline::setFrame(int frame, float time, std::optional<std::string> name)
{
    times_[static_cast<size_t>(frame)] = time;
    names_[static_cast<size_t>(frame)] = std::move(name);
}

// Names cannot be mixed, so an alpha above 0 switches fully and 0 or less does nothing. Before the
// first key the setup attachment returns.
void AttachmentTimeline::apply(Skeleton& skeleton, float time, float alpha) const
{
    Slot& slot = skeleton.slots()[static_cast<size_t>(slot_)];
    if (!skeleton.bones()[static_cast<size_t>(slot.bone())].active || times_.empty() || alpha <= 0) {
        return;
    }
    const auto it = std::upper_bound(times_.begin(), times_.end(), time);
    const std::string* name = nullptr;
    if (it == times_.begin()) {
        name = &slot.data().attachmentName;
    } else {
        const auto& keyed = names_[static_cast<size_t>(it - times_.begin() - 1)];
        // Static because name still points to it after this block; a key without a name clears the
        // slot.
        static const std::string kNone;
        name = keyed ? &*keyed : &kNone;
    }
    // Leaves a slot alone when it already shows the wanted name, but looks the attachment up again
    // when the name matches and nothing is attached.
    if (*name == slot.attachmentName() && (name->empty() || slot.attachment() != nullptr)) {
        return;
    }
    slot.setAttachment(*name, skeleton.getAttachment(slot_, *name));
}

void AttachmentTimeline::properties(std::vector<PropertyId>& out) const
{
    out.push_back(propertyId(Property::Attachment, slot_));
}

DrawOrderTimeline::DrawOrderTimeline(int frameCount)
    : times_(static_cast<size_t>(frameCount), 0.0f), orders_(static_cast<size_t>(frameCount))
{
}

void DrawOrderTimeline::setFrame(int frame, float time, std::vector<int> order)
{
    times_[static_cast<size_t>(frame)] = time;
    orders_[static_cast<size_t>(frame)] = std::move(order);
}

// Replaces the whole order at once. Before the first key, or when a key's list differs in length
// from the skeleton's, slots return to index order; an empty list can therefore stand for the
// setup order.
void DrawOrderTimeline::apply(Skeleton& skeleton, float time, float alpha) const
{
    if (times_.empty() || alpha <= 0) {
        return;
    }
    std::vector<int>& drawOrder = skeleton.drawOrder();
    const auto it = std::upper_bound(times_.begin(), times_.end(), time);
    const std::vector<int>* order =
        it == times_.begin() ? nullptr : &orders_[static_cast<size_t>(it - times_.begin() - 1)];
    if (order == nullptr || order->size() != drawOrder.size()) {
        for (size_t i = 0; i < drawOrder.size(); ++i) {
            drawOrder[i] = static_cast<int>(i);
        }
        return;
    }
    drawOrder = *order;
}

void DrawOrderTimeline::properties(std::vector<PropertyId>& out) const
{
    out.push_back(propertyId(Property::DrawOrder, 0));
}

EventTimeline::EventTimeline(int frameCount) : events_(static_cast<size_t>(frameCount)) {}

void EventTimeline::setFrame(int frame, Event event)
{
    events_[static_cast<size_t>(frame)] = std::move(event);
}

void EventTimeline::properties(std::vector<PropertyId>& out) const
{
    out.push_back(propertyId(Property::Event, 0));
}

// The start is left out and the end included, so steps 0 to 0.5 and 0.5 to 1 report an event at
// 0.5 once. An event at 0 needs a start below 0. Playing backwards still leaves out the start and
// gives the events in reverse; equal times give none.
void EventTimeline::collect(float from, float to, std::vector<Event>& out) const
{
    if (from < to) {
        for (const Event& e : events_) {
            if (e.time > from && e.time <= to) {
                out.push_back(e);
            }
        }
    } else if (from > to) {
        for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
            if (it->time >= to && it->time < from) {
                out.push_back(*it);
            }
        }
    }
}

// The timelines must not be null. Event timelines are kept out of the property list, so
// hasProperty does not report them.
Animation::Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration)
    : name_(std::move(name)), timelines_(std::move(timelines)), duration_(duration)
{
    for (const auto& t : timelines_) {
        if (const auto* events = dynamic_cast<const EventTimeline*>(t.get())) {
            events_ = events;
            continue;
        }
        t->properties(properties_);
    }
    // The binary search in hasProperty needs sorted ids; several timelines may report the same
    // one, so repeats are dropped.
    std::sort(properties_.begin(), properties_.end());
    properties_.erase(std::unique(properties_.begin(), properties_.end()), properties_.end());
}

bool Animation::hasProperty(PropertyId id) const
{
    return std::binary_search(properties_.begin(), properties_.end(), id);
}

// Later timelines act on what earlier ones left. Time is passed on as given, so looping or
// limiting it to the duration is up to the caller.
void Animation::apply(Skeleton& skeleton, float time, float alpha) const
{
    for (const auto& t : timelines_) {
        t->apply(skeleton, time, alpha);
    }
}

void Animation::collectEvents(float from, float to, std::vector<Event>& out) const
{
    if (events_ != nullptr) {
        events_->collect(from, to, out);
    }
}

} // namespace engine::spine
