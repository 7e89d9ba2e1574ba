#pragma once
// Animations and their timelines. Keys hold values relative to the setup pose; curves between keys are kept in
// one form for every file version: linear, stepped, or a Bezier curve whose control points are absolute
// (seconds and value units).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::spine {

class Skeleton;
struct EventData;
class VertexAttachment;

// A fired event: its data with the key's own values.
struct Event {
    const EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    float volume = 1;
    float balance = 0;
};

// What a timeline changes: a kind and a bone or slot index.
enum class Property : uint32_t {
    Rotate,
    X,
    Y,
    ScaleX,
    ScaleY,
    ShearX,
    ShearY, // bones
    Attachment,
    Rgb,
    Alpha,
    Dark,
    Deform, // slots
    DrawOrder,
    Event
};
using PropertyId = uint64_t;
inline PropertyId propertyId(Property kind, int index)
{
    return (static_cast<uint64_t>(kind) << 32) | static_cast<uint32_t>(index);
}
inline Property propertyKind(PropertyId id)
{
    return static_cast<Property>(id >> 32);
}
inline int propertyIndex(PropertyId id)
{
    return static_cast<int>(static_cast<uint32_t>(id));
}

class Timeline {
public:
    virtual ~Timeline() = default;
    // Poses the skeleton at `time`: value = current + (keyed - current) * alpha. Before the first key the
    // keyed value is the setup pose.
    virtual void apply(Skeleton& skeleton, float time, float alpha) const = 0;
    virtual void properties(std::vector<PropertyId>& out) const = 0;
    virtual float duration() const = 0;
};

enum class CurveType : uint8_t { Linear, Stepped, Bezier };

// Keys with `valueCount` numbers each and a curve from every key to the next.
class CurveTimeline : public Timeline {
public:
    CurveTimeline(int frameCount, int valueCount);

    int frameCount() const { return static_cast<int>(times_.size()); }
    int valueCount() const { return valueCount_; }
    void setFrame(int frame, float time, const float* values);
    void setStepped(int frame);
    // Control points of value `value` from key `frame` to the next, in seconds and value units.
    void setBezier(int frame, int value, float cx1, float cy1, float cx2, float cy2);
    float time(int frame) const { return times_[static_cast<size_t>(frame)]; }
    float value(int frame, int i) const;
    CurveType curveType(int frame) const { return types_[static_cast<size_t>(frame)]; }
    float duration() const override { return times_.empty() ? 0 : times_.back(); }

    // The last key at or before `time`, or -1 before the first key.
    int frameAt(float time) const;
    // Value `i` at `time`, after the first key.
    float valueAt(float time, int i) const;

protected:
    // Eases `time` between key `frame` and the next, on value `i`, from `from` to `to`.
    float curve(int frame, int i, float time, float from, float to) const;

private:
    int valueCount_;
    std::vector<float> times_;
    std::vector<float> values_;
    std::vector<CurveType> types_;
    std::vector<float> beziers_;
};

// One or two numbers of a bone: rotate, translate, scale or shear, or one axis of them.
class BoneTimeline : public CurveTimeline {
public:
    // `channels` names what each key value drives (Rotate, X, Y, ScaleX, ...).
    BoneTimeline(int frameCount, int bone, std::vector<Property> channels);
    void apply(Skeleton& skeleton, float time, float alpha) const override;
    void properties(std::vector<PropertyId>& out) const override;
    int bone() const { return bone_; }
    const std::vector<Property>& channels() const { return channels_; }

private:
    int bone_;
    std::vector<Property> channels_;
};

// Slot colours: rgba (4 values), rgb (3), alpha (1), rgba plus dark rgb (7), rgb plus dark rgb (6).
class ColorTimeline : public CurveTimeline {
public:
    enum class Mode { Rgba, Rgb, Alpha, Rgba2, Rgb2 };
    ColorTimeline(int frameCount, int slot, Mode mode);
    static int valuesOf(Mode mode);
    void apply(Skeleton& skeleton, float time, float alpha) const override;
    void properties(std::vector<PropertyId>& out) const override;
    int slot() const { return slot_; }
    Mode mode() const { return mode_; }

private:
    int slot_;
    Mode mode_;
};

// Free-form offsets of a mesh's vertices; the curve runs from 0 to 1 between keys.
class DeformTimeline : public CurveTimeline {
public:
    DeformTimeline(int frameCount, int slot, const VertexAttachment* attachment);
    void setVertices(int frame, std::vector<float> offsets);
    void apply(Skeleton& skeleton, float time, float alpha) const override;
    void properties(std::vector<PropertyId>& out) const override;
    int slot() const { return slot_; }
    const VertexAttachment* attachment() const { return attachment_; }
    const std::vector<float>& vertices(int frame) const { return vertices_[static_cast<size_t>(frame)]; }

private:
    int slot_;
    const VertexAttachment* attachment_;
    std::vector<std::vector<float>> vertices_;
};

class AttachmentTimeline : public Timeline {
public:
    AttachmentTimeline(int frameCount, int slot);
    // An empty name clears the slot.
    void setFrame(int frame, float time, std::optional<std::string> name);
    void apply(Skeleton& skeleton, float time, float alpha) const override;
    void properties(std::vector<PropertyId>& out) const override;
    float duration() const override { return times_.empty() ? 0 : times_.back(); }
    int slot() const { return slot_; }
    int frameCount() const { return static_cast<int>(times_.size()); }
    const std::optional<std::string>& name(int frame) const { return names_[static_cast<size_t>(frame)]; }

private:
    int slot_;
    std::vector<float> times_;
    std::vector<std::optional<std::string>> names_;
};

class DrawOrderTimeline : public Timeline {
public:
    explicit DrawOrderTimeline(int frameCount);
    // The slot indices in draw order at that key; empty for the setup order.
    void setFrame(int frame, float time, std::vector<int> order);
    void apply(Skeleton& skeleton, float time, float alpha) const override;
    void properties(std::vector<PropertyId>& out) const override;
    float duration() const override { return times_.empty() ? 0 : times_.back(); }
    int frameCount() const { return static_cast<int>(times_.size()); }
    const std::vector<int>& order(int frame) const { return orders_[static_cast<size_t>(frame)]; }

private:
    std::vector<float> times_;
    std::vector<std::vector<int>> orders_;
};

class EventTimeline : public Timeline {
public:
    explicit EventTimeline(int frameCount);
    void setFrame(int frame, Event event);
    // Events never pose; they are collected instead.
    void apply(Skeleton&, float, float) const override {}
    void properties(std::vector<PropertyId>& out) const override;
    float duration() const override { return events_.empty() ? 0 : events_.back().time; }
    // Appends the events whose time lies in (from, to]; backwards (from > to) those in [to, from).
    void collect(float from, float to, std::vector<Event>& out) const;
    const std::vector<Event>& events() const { return events_; }

private:
    std::vector<Event> events_;
};

class Animation {
public:
    Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration);

    const std::string& name() const { return name_; }
    float duration() const { return duration_; }
    const std::vector<std::unique_ptr<Timeline>>& timelines() const { return timelines_; }
    // The sorted, distinct properties the animation keys.
    const std::vector<PropertyId>& properties() const { return properties_; }
    bool hasProperty(PropertyId id) const;

    void apply(Skeleton& skeleton, float time, float alpha) const;
    // Events in (from, to] of the animation's own time (backwards when from > to).
    void collectEvents(float from, float to, std::vector<Event>& out) const;

private:
    std::string name_;
    std::vector<std::unique_ptr<Timeline>> timelines_;
    float duration_;
    std::vector<PropertyId> properties_;
    const EventTimeline* events_ = nullptr;
};

} // namespace engine::spine
