/*
 * Works out where attachments sit and which part of the atlas page they show, and finds skeleton
 * parts by name. The work is split in two: updateRegion stores what depends on the region and the
 * placement, and computeWorldVertices later combines stored positions with the current bone
 * transforms. A skin keeps its attachments in a list, with an index from slot and name to a place
 * in that list. Name lookups that find nothing return -1 or null.
 */
#include <engine/spine/skeleton.hpp>
#include <engine/spine/skeleton_data.hpp>

#include "Math.hpp"

#include <algorithm>
#include <cmath>

namespace engine::spine {

// Matches two names exactly; anything else, such as "4.1" or an empty name, gives Legacy3.
SkeletonVersion versionFromName(std::string_view name)
{
    if (name == "3.8") {
        return SkeletonVersion::V3_8;
    }
    if (name == "4.0") {
        return SkeletonVersion::V4_0;
    }
    return SkeletonVersion::Legacy3;
}

// Has to run again after a change of size, placement or region, because computeWorldVertices reads
// just the stored offsets.
void RegionAttachment::updateRegion()
{
    float rw = 1, rh = 1, ow = 1, oh = 1, ox = 0, oy = 0;
    if (region != nullptr && region->width > 0 && region->height > 0) {
        rw = static_cast<float>(region->width);
        rh = static_cast<float>(region->height);
        ow = region->originalWidth > 0 ? static_cast<float>(region->originalWidth) : rw;
        oh = region->originalHeight > 0 ? static_cast<float>(region->originalHeight) : rh;
        ox = static_cast<float>(region->offsetX);
        oy = static_cast<float>(region->offsetY);
    }
    // With width 100, an original 50 wide, 40 of it packed, offsetX 5 and scale 1, a pixel is 2
    // units: the packed part runs from -50 + 10 = -40 to -40 + 80 = 40. Without a region the
    // ratios are 1 and the quad keeps its full size.
    const float regionScaleX = width / ow * scaleX;
    const float regionScaleY = height / oh * scaleY;
    const float localX = -width / 2 * scaleX + ox * regionScaleX;
    const float localY = -height / 2 * scaleY + oy * regionScaleY;
    const float localX2 = localX + rw * regionScaleX;
    const float localY2 = localY + rh * regionScaleY;
    const float cosR = std::cos(rotation * kDegRad);
    const float sinR = std::sin(rotation * kDegRad);
    // The corners go bottom left, top left, top right, bottom right. The image table below follows
    // the same order, so the two must change together.
    const float corners[8] = {localX, localY, localX, localY2, localX2, localY2, localX2, localY};
    for (int i = 0; i < 8; i += 2) {
        offsets[i] = corners[i] * cosR - corners[i + 1] * sinR + x;
        offsets[i + 1] = corners[i] * sinR + corners[i + 1] * cosR + y;
    }
    // The same corners in the image, t growing downwards.
    const float image[8] = {0, 1, 0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 8; i += 2) {
        if (region != nullptr) {
            region->imageToPage(image[i], image[i + 1], uvs[i], uvs[i + 1]);
        } else {
            uvs[i] = image[i];
            uvs[i + 1] = image[i + 1];
        }
    }
}

// Writes four x, y pairs, so out needs room for eight floats.
void RegionAttachment::computeWorldVertices(const Bone& bone, float* out) const
{
    for (int i = 0; i < 8; i += 2) {
        out[i] = bone.a * offsets[i] + bone.b * offsets[i + 1] + bone.worldX;
        out[i + 1] = bone.c * offsets[i] + bone.d * offsets[i + 1] + bone.worldY;
    }
}

void VertexAttachment::computeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const
{
    // A deform whose length does not fit this attachment is ignored, since its entries would not
    // line up with the vertices.
    const float* deform = slot.deform.size() == deformLength() && !slot.deform.empty() ? slot.deform.data() : nullptr;
    const auto& skeletonBones = skeleton.bones();
    if (bones.empty()) {
        const Bone& bone = skeletonBones[static_cast<size_t>(slot.bone())];
        const size_t n = std::min(vertices.size(), static_cast<size_t>(worldVerticesLength));
        for (size_t i = 0; i + 1 < n; i += 2) {
            const float vx = vertices[i] + (deform != nullptr ? deform[i] : 0);
            const float vy = vertices[i + 1] + (deform != nullptr ? deform[i + 1] : 0);
            out[i] = bone.a * vx + bone.b * vy + bone.worldX;
            out[i + 1] = bone.c * vx + bone.d * vy + bone.worldY;
        }
        return;
    }
    // v walks the bone list (a count, then that many bone indices), w the x, y, weight triples and
    // f the deform pairs. A vertex with bones {2, 0, 3} uses six vertex floats and four deform
    // floats.
    size_t v = 0, w = 0, f = 0;
    const int count = vertexCount();
    for (int i = 0; i < count; ++i) {
        float wx = 0, wy = 0;
        const int n = bones[v++];
        for (int k = 0; k < n; ++k, w += 3, f += 2) {
            const Bone& bone = skeletonBones[static_cast<size_t>(bones[v++])];
            const float vx = vertices[w] + (deform != nullptr ? deform[f] : 0);
            const float vy = vertices[w + 1] + (deform != nullptr ? deform[f + 1] : 0);
            const float weight = vertices[w + 2];
            // Weights are used as stored and not normalised, so they need to add up to 1 for a
            // vertex to stay in place.
            wx += (bone.a * vx + bone.b * vy + bone.worldX) * weight;
            wy += (bone.c * vx + bone.d * vy + bone.worldY) * weight;
        }
        out[2 * i] = wx;
        out[2 * i + 1] = wy;
    }
}

void MeshAttachment::updateRegion()
{
    uvs.resize(regionUVs.size());
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        float s = regionUVs[i];
        float t = regionUVs[i + 1];
        if (region == nullptr) {
            uvs[i] = s;
            uvs[i + 1] = t;
            continue;
        }
        if (region->width > 0 && region->height > 0) {
            const float rw = static_cast<float>(region->width);
            const float rh = static_cast<float>(region->height);
            const float ow = region->originalWidth > 0 ? static_cast<float>(region->originalWidth) : rw;
            const float oh = region->originalHeight > 0 ? static_cast<float>(region->originalHeight) : rh;
            // The mesh's coordinates cover the untrimmed image; the page holds only the packed part.
            const float top = oh - rh - static_cast<float>(region->offsetY);
            // For an original 100 high with 60 packed and offsetY 10, top is 30: t = 0.3 becomes 0
            // and t = 0.9 becomes 1. regionUVs stays untouched, so this can be repeated for
            // another region.
            s = (s * ow - static_cast<float>(region->offsetX)) / rw;
            t = (t * oh - top) / rh;
        }
        region->imageToPage(s, t, uvs[i], uvs[i + 1]);
    }
}

// Replacing keeps the entry's place in the list, so positions held in index_ stay valid.
void Skin::setAttachment(int slot, std::string_view name, std::shared_ptr<Attachment> attachment)
{
    const auto it = index_.find(std::pair<int, std::string_view>(slot, name));
    if (it != index_.end()) {
        entries_[it->second].attachment = std::move(attachment);
        return;
    }
    // The size before the push is the new entry's position, so the index is filled first.
    index_.emplace(std::pair<int, std::string>(slot, name), entries_.size());
    entries_.push_back(Entry{slot, std::string(name), std::move(attachment)});
}

const Attachment* Skin::getAttachment(int slot, std::string_view name) const
{
    const auto it = index_.find(std::pair<int, std::string_view>(slot, name));
    return it == index_.end() ? nullptr : entries_[it->second].attachment.get();
}

Attachment* Skin::findAttachment(int slot, std::string_view name)
{
    const auto it = index_.find(std::pair<int, std::string_view>(slot, name));
    return it == index_.end() ? nullptr : entries_[it->second].attachment.get();
}

bool Skin::hasBone(int bone) const
{
    return std::find(bones.begin(), bones.end(), bone) != bones.end();
}

int SkeletonData::findBone(std::string_view name) const
{
    for (const BoneData& b : bones) {
        if (b.name == name) {
            return b.index;
        }
    }
    return -1;
}

int SkeletonData::findSlot(std::string_view name) const
{
    for (const SlotData& s : slots) {
        if (s.name == name) {
            return s.index;
        }
    }
    return -1;
}

const Skin* SkeletonData::findSkin(std::string_view name) const
{
    for (const auto& s : skins) {
        if (s->name() == name) {
            return s.get();
        }
    }
    return nullptr;
}

const EventData* SkeletonData::findEvent(std::string_view name) const
{
    for (const EventData& e : events) {
        if (e.name == name) {
            return &e;
        }
    }
    return nullptr;
}

const Animation* SkeletonData::findAnimation(std::string_view name) const
{
    for (const auto& a : animations) {
        if (a->name() == name) {
            return a.get();
        }
    }
    return nullptr;
}

} // namespace engine::spine
