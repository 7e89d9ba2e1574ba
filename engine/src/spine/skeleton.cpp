/*
 * Holds the posable instance of a skeleton: local bone values, slot contents, draw order and the
 * chosen skin, all indexed like the shared skeleton data. Callers or animations change the local
 * values, and updateWorldTransform() then turns them into the world matrices that the conversion
 * methods read. Changing the skin looks up the slots' attachments again and decides anew which
 * bones are active.
 */
#include <engine/spine/skeleton.hpp>

#include "Math.hpp"

#include <cmath>

namespace engine::spine {

namespace {
// Lengths and scales up to this count as zero, so updateWorldTransform() does not divide by them.
constexpr float kEpsilon = 1e-5f;
} // namespace

// Resets local values only. The world matrix stays as it was until the next
// updateWorldTransform().
void Bone::setToSetupPose()
{
    x = data_->x;
    y = data_->y;
    rotation = data_->rotation;
    scaleX = data_->scaleX;
    scaleY = data_->scaleY;
    shearX = data_->shearX;
    shearY = data_->shearY;
}

// The bone's X axis is the matrix column (a, c) and its Y axis is (b, d). Angles are in degrees,
// and the scales below are column lengths, so mirroring does not show in their sign.
float Bone::worldRotationX() const
{
    return std::atan2(c, a) * kRadDeg;
}
float Bone::worldRotationY() const
{
    return std::atan2(d, b) * kRadDeg;
}
float Bone::worldScaleX() const
{
    return std::sqrt(a * a + c * c);
}
float Bone::worldScaleY() const
{
    return std::sqrt(b * b + d * d);
}

void Bone::localToWorld(float localX, float localY, float& outX, float& outY) const
{
    outX = a * localX + b * localY + worldX;
    outY = c * localX + d * localY + worldY;
}

// Inverts localToWorld(). With a = 2, d = 4, b = c = 0 and origin (10, 0), the point (14, 8) gives
// (2, 2). A bone flattened to almost no area has no inverse and gives (0, 0).
void Bone::worldToLocal(float worldXIn, float worldYIn, float& outX, float& outY) const
{
    const float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) {
        outX = 0;
        outY = 0;
        return;
    }
    const float dx = worldXIn - worldX;
    const float dy = worldYIn - worldY;
    outX = (dx * d - dy * b) / det;
    outY = (dy * a - dx * c) / det;
}

void Slot::setAttachment(std::string_view name, const Attachment* attachment)
{
    // The string is built before it is assigned, so name may be a view of the slot's own name, as
    // in setSkin().
    attachmentName_ = std::string(name);
    // Deform offsets fit the vertices of one attachment, so they go when it changes. Setting the
    // same one again keeps a running deform.
    if (attachment != attachment_) {
        attachment_ = attachment;
        deform.clear();
    }
}

// Bones and slots are created in the order of the data, so an index found there is valid here as
// well. Holding data_ keeps the entries they refer to alive.
Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data))
{
    bones_.reserve(data_->bones.size());
    for (const BoneData& b : data_->bones) {
        bones_.emplace_back(b);
    }
    slots_.reserve(data_->slots.size());
    for (const SlotData& s : data_->slots) {
        slots_.emplace_back(s);
    }
    updateActiveBones();
    setSlotsToSetupPose();
}

// Gives null for an unknown name. The pointer leads into bones_ and is good only while that vector
// is not resized.
Bone* Skeleton::findBone(std::string_view name)
{
    const int i = data_->findBone(name);
    return i < 0 ? nullptr : &bones_[static_cast<size_t>(i)];
}

Slot* Skeleton::findSlot(std::string_view name)
{
    const int i = data_->findSlot(name);
    return i < 0 ? nullptr : &slots_[static_cast<size_t>(i)];
}

int Skeleton::findSlotIndex(std::string_view name) const
{
    return data_->findSlot(name);
}

// An unknown name returns false and leaves the current skin on.
bool Skeleton::setSkin(std::string_view name)
{
    const Skin* skin = data_->findSkin(name);
    if (skin == nullptr) {
        return false;
    }
    setSkin(skin);
    return true;
}

void Skeleton::setSkin(const Skin* skin)
{
    if (skin == skin_) {
        return;
    }
    // Must be set before the loop, because getAttachment() looks in skin_. Null is allowed and
    // leaves only the default skin.
    skin_ = skin;
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (slot.attachmentName().empty()) {
            continue;
        }
        // A key the new skin (or the default one) lacks keeps what the slot shows.
        const Attachment* attachment = getAttachment(static_cast<int>(i), slot.attachmentName());
        if (attachment != nullptr) {
            slot.setAttachment(slot.attachmentName(), attachment);
        }
    }
    updateActiveBones();
}

// The chosen skin goes first and the default skin fills its gaps. An empty name stands for no
// attachment.
const Attachment* Skeleton::getAttachment(int slot, std::string_view name) const
{
    if (name.empty()) {
        return nullptr;
    }
    if (skin_ != nullptr) {
        if (const Attachment* a = skin_->getAttachment(slot, name)) {
            return a;
        }
    }
    return data_->defaultSkin != nullptr ? data_->defaultSkin->getAttachment(slot, name) : nullptr;
}

// An empty attachment name clears the slot and counts as success. An unknown slot or attachment
// returns false and changes nothing.
bool Skeleton::setAttachment(std::string_view slotName, std::string_view attachmentName)
{
    const int index = data_->findSlot(slotName);
    if (index < 0) {
        return false;
    }
    Slot& slot = slots_[static_cast<size_t>(index)];
    if (attachmentName.empty()) {
        slot.setAttachment({}, nullptr);
        return true;
    }
    const Attachment* attachment = getAttachment(index, attachmentName);
    if (attachment == nullptr) {
        return false;
    }
    slot.setAttachment(attachmentName, attachment);
    return true;
}

void Skeleton::setToSetupPose()
{
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose()
{
    for (Bone& b : bones_) {
        b.setToSetupPose();
    }
}

void Skeleton::setSlotsToSetupPose()
{
    drawOrder_.resize(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        drawOrder_[i] = static_cast<int>(i);
        Slot& slot = slots_[i];
        const SlotData& data = slot.data();
        slot.color = data.color;
        slot.dark = data.dark;
        slot.setAttachment(data.attachmentName, getAttachment(static_cast<int>(i), data.attachmentName));
        // Needed besides setAttachment(), which keeps the deform when the slot already shows its
        // setup attachment.
        slot.deform.clear();
    }
}

// A bone is active if it needs no skin or a worn skin lists it, and if its parent is active. The
// parent's flag is read in the same pass, so parents must come before their children in bones_.
void Skeleton::updateActiveBones()
{
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& bone = bones_[i];
        const BoneData& data = bone.data();
        // The default skin is always worn underneath, so its bones count too.
        const Skin* fallback = data_->defaultSkin;
        bool active = !data.skinRequired || (skin_ != nullptr && skin_->hasBone(static_cast<int>(i))) ||
                      (fallback != nullptr && fallback->hasBone(static_cast<int>(i)));
        if (active && data.parent >= 0) {
            active = bones_[static_cast<size_t>(data.parent)].active;
        }
        bone.active = active;
    }
}

// Computes the world matrices from the local values in one pass, which again needs parents ahead
// of their children. Inactive bones are skipped and keep their last matrix.
void Skeleton::updateWorldTransform()
{
    const float sx = flipX ? -scaleX : scaleX;
    const float sy = flipY ? -scaleY : scaleY;
    for (Bone& bone : bones_) {
        if (!bone.active) {
            continue;
        }
        const float rx = (bone.rotation + bone.shearX) * kDegRad;
        // The Y axis stands 90 degrees from the X axis, and each has its own shear. Without
        // rotation or shear and at scale 1, the local matrix is the identity, up to rounding.
        const float ry = (bone.rotation + 90 + bone.shearY) * kDegRad;
        const float la = std::cos(rx) * bone.scaleX;
        const float lb = std::cos(ry) * bone.scaleY;
        const float lc = std::sin(rx) * bone.scaleX;
        const float ld = std::sin(ry) * bone.scaleY;
        const int parentIndex = bone.parent();
        if (parentIndex < 0) {
            bone.a = sx * la;
            bone.b = sx * lb;
            bone.c = sy * lc;
            bone.d = sy * ld;
            bone.worldX = sx * bone.x + x;
            bone.worldY = sy * bone.y + y;
            continue;
        }
        const Bone& p = bones_[static_cast<size_t>(parentIndex)];
        // The position goes through the parent's full matrix in every inherit mode; the modes
        // differ only in the axes.
        bone.worldX = p.a * bone.x + p.b * bone.y + p.worldX;
        bone.worldY = p.c * bone.x + p.d * bone.y + p.worldY;
        const Inherit inherit = bone.data().inherit;
        if (inherit == Inherit::Normal) {
            bone.a = p.a * la + p.b * lc;
            bone.b = p.a * lb + p.b * ld;
            bone.c = p.c * la + p.d * lc;
            bone.d = p.c * lb + p.d * ld;
            continue;
        }
        // The other modes work on the parent's transform without the skeleton's own scale, applied again last.
        float ma = la, mb = lb, mc = lc, md = ld;
        if (inherit != Inherit::OnlyTranslation) {
            // With a skeleton scale close to zero the division is left out and the parent's matrix
            // is used as it is. Dividing also takes out flipX and flipY, so det below shows only
            // mirroring from the bones.
            const bool scaled = std::fabs(sx) > kEpsilon && std::fabs(sy) > kEpsilon;
            const float pa = scaled ? p.a / sx : p.a;
            const float pb = scaled ? p.b / sx : p.b;
            const float pc = scaled ? p.c / sy : p.c;
            const float pd = scaled ? p.d / sy : p.d;
            const float len = std::sqrt(pa * pa + pc * pc);
            const float det = pa * pd - pb * pc;
            if (inherit == Inherit::NoRotationOrReflection) {
                // The parent's scale along its own axes, without its turn or mirroring.
                const float kx = len;
                // The area divided by the X length gives the height across that axis, which leaves
                // shear out. A parent scaled 2 by 3 and turned 90 degrees has len 2 and det 6, so
                // ky is 3.
                const float ky = len > kEpsilon ? std::fabs(det) / len : std::sqrt(pb * pb + pd * pd);
                ma = kx * la;
                mb = kx * lb;
                mc = ky * lc;
                md = ky * ld;
            } else {
                // The parent's turn without its scale; NoScale keeps its mirroring.
                float ux = 1, uy = 0;
                // A parent without a usable X axis has no direction to pass on, so the bone is
                // treated as unturned.
                if (len > kEpsilon) {
                    ux = pa / len;
                    uy = pc / len;
                }
                // Y is rebuilt at a right angle to X, which drops the parent's shear. For a parent
                // scaled 2 by -3, det is -6 and NoScale turns (0, 1) into (0, -1).
                float vx = -uy, vy = ux;
                if (inherit == Inherit::NoScale && det < 0) {
                    vx = -vx;
                    vy = -vy;
                }
                ma = ux * la + vx * lc;
                mb = ux * lb + vx * ld;
                mc = uy * la + vy * lc;
                md = uy * lb + vy * ld;
            }
        }
        bone.a = sx * ma;
        bone.b = sx * mb;
        bone.c = sy * mc;
        bone.d = sy * md;
    }
}

} // namespace engine::spine
