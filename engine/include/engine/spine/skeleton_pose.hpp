#pragma once
// The drawable pose of a skeleton after its world transform: one entry per drawn attachment in draw order, with
// world vertices, page texture coordinates, triangles and colour, clipping applied and inactive bones skipped.
// Buffers are kept from frame to frame, so posing every frame allocates nothing once sizes settle.

#include <engine/spine/skeleton.hpp>

#include <cstdint>
#include <vector>

namespace engine::spine {

struct PosedAttachment {
    int slot = 0;
    const Attachment* attachment = nullptr;
    const AtlasRegion* region = nullptr;
    // nullptr when the atlas lacks the attachment's region.
    const AtlasPage* page = nullptr;
    BlendMode blend = BlendMode::Normal;
    // Skeleton x slot x attachment colour, not premultiplied (page->pma says whether the image is).
    Color color;
    bool hasDark = false;
    Color dark{0, 0, 0, 1};
    // Ranges in the pose's buffers: vertices and uvs hold x, y pairs; indices count from firstVertex.
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

// Cuts triangles by a clipping polygon (convex or not).
class SkeletonClipping {
public:
    // Starts clipping by a polygon of world x, y pairs up to and including `endSlot` (-1: the end).
    void clipStart(int endSlot, const float* polygon, int vertexCount);
    // Ends clipping when `slot` is its end slot.
    void clipEnd(int slot);
    void clipEnd();
    bool isClipping() const { return clipping_; }
    // Clips triangles; what is left is appended to the out buffers (indices counting from the first appended
    // vertex).
    void clipTriangles(const float* vertices, const float* uvs, const uint32_t* triangles, size_t triangleCount,
                       std::vector<float>& outVertices, std::vector<float>& outUvs,
                       std::vector<uint32_t>& outIndices) const;

private:
    bool clipping_ = false;
    int endSlot_ = -1;
    // Convex parts of the clipping polygon, counter-clockwise, x, y pairs each.
    std::vector<std::vector<float>> convex_;
};

class SkeletonPose {
public:
    // Rebuilds the pose from the skeleton's current world transform.
    void pose(const Skeleton& skeleton);

    const std::vector<PosedAttachment>& attachments() const { return attachments_; }
    const std::vector<float>& vertices() const { return vertices_; }
    const std::vector<float>& uvs() const { return uvs_; }
    const std::vector<uint32_t>& indices() const { return indices_; }

private:
    std::vector<PosedAttachment> attachments_;
    std::vector<float> vertices_;
    std::vector<float> uvs_;
    std::vector<uint32_t> indices_;
    std::vector<float> scratch_;
    SkeletonClipping clipper_;
};

} // namespace engine::spine
