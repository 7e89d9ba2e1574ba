#pragma once
// A skeleton of the 3.x formats drawn as a display group. Every redraw poses the skeleton and turns its drawn
// attachments, in draw order, into textured meshes: one mesh per run of attachments that share page image,
// colour and blend mode. Meshes are kept from frame to frame and refilled in place.

#include <engine/display.hpp>
#include <engine/spine/skeleton.hpp>
#include <engine/spine/skeleton_pose.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class SkeletonGroup : public Group {
public:
    // `imageFolder` is the folder of the atlas page images, relative to the resource folder and ending in "/".
    SkeletonGroup(std::shared_ptr<spine::Skeleton> skeleton, std::string imageFolder);

    spine::Skeleton& skeleton() { return *skeleton_; }
    const spine::Skeleton& skeleton() const { return *skeleton_; }
    const std::shared_ptr<spine::Skeleton>& skeletonPtr() const { return skeleton_; }

    // Skeletons pose with y pointing up. When set, the meshes turn that to the screen's y-down, so the skeleton
    // stands upright in the group. Older 3.x data starts with it set; "3.8" and "4.0" data start without it,
    // because the game mirrors those groups itself (yScale -1).
    bool turnUpright = true;
    // Where page images are looked up: imageFolder + the page's name.
    std::string imageFolder;
    // For pages drawn premultiplied: each mesh's red, green and blue are multiplied by its alpha.
    bool premultipliedAlpha = false;

    // The skeleton's world-transform update, then redraw().
    void updateWorldTransform();
    // Poses the skeleton as its world transform stands and refills the meshes. A mesh that the new pose moves by
    // less than a fifth of a content unit on screen keeps the place it was last shown at.
    void redraw();

    const spine::SkeletonPose& pose() const { return pose_; }
    // The group holding the meshes (the skeleton group may hold other children above it).
    const GroupPtr& drawingGroup() const { return drawing_; }
    // Meshes the last redraw filled, bottom first; meshes kept for later frames beyond them are hidden.
    size_t batchCount() const { return batchCount_; }
    const std::shared_ptr<Mesh>& batchMesh(size_t index) const { return meshes_[index]; }
    // The image path a page is drawn from.
    const std::string& pageImage(const spine::AtlasPage& page);

private:
    std::shared_ptr<spine::Skeleton> skeleton_;
    spine::SkeletonPose pose_;
    GroupPtr drawing_;
    std::vector<std::shared_ptr<Mesh>> meshes_;
    // Per mesh, the other half of its geometry: the pose last shown while a new one is built.
    struct Shown {
        std::vector<float> vertices, uvs;
        std::vector<uint32_t> indices;
        bool fresh = true;
    };
    std::vector<Shown> shown_;
    size_t batchCount_ = 0;
    std::vector<std::pair<const spine::AtlasPage*, std::string>> pageImages_;
};

using SkeletonGroupPtr = std::shared_ptr<SkeletonGroup>;

// A skeleton group (inserted into `parent` when given), drawn once in the skeleton's current pose.
SkeletonGroupPtr newSkeletonGroup(Group* parent, std::shared_ptr<spine::Skeleton> skeleton, std::string imageFolder);

// The display blend mode of a skeleton slot's blend mode.
BlendMode skeletonBlendMode(spine::BlendMode mode);

} // namespace engine
