#pragma once
// A posable instance of skeleton data: bones with their local and world transforms, slots with colours and
// attachments, the draw order and the skin. World space is y-up, as the files define it.

#include <engine/spine/skeleton_data.hpp>

#include <memory>
#include <string_view>
#include <vector>

namespace engine::spine {

class Bone {
public:
    explicit Bone(const BoneData& data) : data_(&data) { setToSetupPose(); }
    const BoneData& data() const { return *data_; }
    int parent() const { return data_->parent; }

    void setToSetupPose();

    // The local transform the animations pose.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // The world transform: a 2x2 matrix [a b; c d] and a position.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    bool active = true;

    float worldRotationX() const;
    float worldRotationY() const;
    float worldScaleX() const;
    float worldScaleY() const;
    void localToWorld(float localX, float localY, float& outX, float& outY) const;
    void worldToLocal(float worldXIn, float worldYIn, float& outX, float& outY) const;

private:
    const BoneData* data_;
};

class Slot {
public:
    explicit Slot(const SlotData& data) : data_(&data) {}
    const SlotData& data() const { return *data_; }
    int bone() const { return data_->bone; }

    Color color;
    Color dark{0, 0, 0, 1};
    // The shown attachment (nullptr: none) and the skin key it was found under.
    const Attachment* attachment() const { return attachment_; }
    const std::string& attachmentName() const { return attachmentName_; }
    // Changing the attachment drops the deform offsets of the previous one.
    void setAttachment(std::string_view name, const Attachment* attachment);
    // Offsets added to the shown vertex attachment's vertices (empty: none).
    std::vector<float> deform;

private:
    const SlotData* data_;
    const Attachment* attachment_ = nullptr;
    std::string attachmentName_;
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& dataPtr() const { return data_; }
    std::vector<Bone>& bones() { return bones_; }
    const std::vector<Bone>& bones() const { return bones_; }
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }
    // Slot indices, back to front.
    std::vector<int>& drawOrder() { return drawOrder_; }
    const std::vector<int>& drawOrder() const { return drawOrder_; }

    Bone* findBone(std::string_view name);
    Slot* findSlot(std::string_view name);
    int findSlotIndex(std::string_view name) const;

    // Puts a skin on by name (false, and no change, when the skeleton has none of that name). Slots showing an
    // attachment of the old skin take the new skin's attachment of the same key.
    bool setSkin(std::string_view name);
    void setSkin(const Skin* skin);
    const Skin* skin() const { return skin_; }
    // The attachment of that key for a slot: the current skin first, then the default skin.
    const Attachment* getAttachment(int slot, std::string_view name) const;
    // Shows an attachment by key (an empty key clears the slot); false when the slot or attachment is unknown.
    bool setAttachment(std::string_view slot, std::string_view attachment);

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    // Computes every active bone's world transform, parents first.
    void updateWorldTransform();

    Color color;
    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    // Mirrors the whole skeleton on top of its scale.
    bool flipX = false, flipY = false;

private:
    void updateActiveBones();

    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<int> drawOrder_;
    const Skin* skin_ = nullptr;
};

} // namespace engine::spine
