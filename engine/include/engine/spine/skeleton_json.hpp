#pragma once
// Reads skeleton JSON text of the older 3.x format, "3.8" or "4.0" into the one skeleton data model.
// Damaged input loads what it can: whatever is missing or unusable is skipped and named once on the console.

#include <engine/spine/atlas.hpp>
#include <engine/spine/skeleton_data.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::spine {

// Counts no real skeleton comes near; a file past one is refused whole, with one console line naming it.
inline constexpr size_t kMaxSkeletonBones = 10000;
inline constexpr size_t kMaxSkeletonSlots = 10000;
inline constexpr size_t kMaxSkeletonAttachments = 100000;
// Vertices of every mesh and clipping polygon together.
inline constexpr size_t kMaxSkeletonVertices = 200000;

class SkeletonJson {
public:
    // Attachments find their regions in `atlas` (which may be null: no textures then).
    SkeletonJson(std::shared_ptr<const Atlas> atlas, SkeletonVersion version);

    // Lengths and positions are multiplied by the scale as they are read.
    void setScale(float scale) { scale_ = scale; }
    float scale() const { return scale_; }
    SkeletonVersion version() const { return version_; }

    // nullptr when the text is no JSON object or a count is past its limit; otherwise the data, with its warnings.
    std::shared_ptr<SkeletonData> readSkeletonData(std::string_view json, std::string_view source = {});
    // The warnings of the last read.
    const std::vector<std::string>& warnings() const { return warnings_; }

private:
    std::shared_ptr<const Atlas> atlas_;
    SkeletonVersion version_;
    float scale_ = 1;
    std::vector<std::string> warnings_;
};

} // namespace engine::spine
