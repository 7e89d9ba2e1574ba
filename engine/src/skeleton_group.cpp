/*
 * Turns a skeleton's pose into meshes held by one child group. A redraw walks the posed
 * attachments in order and joins neighbours of equal page, blend and colours into one mesh. The
 * lists meshes_ and shown_ run in parallel: beside each mesh stands a record of the geometry it
 * last showed, which decides whether a new pose is worth an update. Meshes are kept from one
 * redraw to the next, and those left over are hidden.
 */
#include <engine/skeleton_group.hpp>

#include <cmath>

namespace engine {

namespace {

Color toDisplay(const spine::Color& c)
{
    return Color{c.r, c.g, c.b, c.a};
}

// A pose that moves no vertex further than this (in content units, about a fifth of a pixel) from where it
// was last shown is not shown: a slow idle sway then changes the picture only when the eye could tell.
constexpr float kUnseenMove = 0.2f;

// Walks the length of a, so b must be at least as long; the caller compares the sizes first. A
// difference equal to the limit counts as moved, so a limit of 0 rejects even two equal lists
// unless they are empty.
bool movedWithin(const std::vector<float>& a, const std::vector<float>& b, float limit)
{
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::fabs(a[i] - b[i]) >= limit) {
            return false;
        }
    }
    return true;
}

} // namespace

BlendMode skeletonBlendMode(spine::BlendMode mode)
{
    switch (mode) {
    case spine::BlendMode::Additive:
        return BlendMode::add;
    case spine::BlendMode::Multiply:
        return BlendMode::multiply;
    case spine::BlendMode::Screen:
        return BlendMode::screen;
    case spine::BlendMode::Normal:
        break;
    }
    return BlendMode::normal;
}

// The skeleton must not be null, as its data is read here. The body uses skeleton_ because the
// parameter has been moved from. No meshes exist until redraw runs.
SkeletonGroup::SkeletonGroup(std::shared_ptr<spine::Skeleton> skeleton, std::string folder)
    : imageFolder(std::move(folder)), skeleton_(std::move(skeleton)), drawing_(std::make_shared<Group>())
{
    turnUpright = skeleton_->data().family == spine::SkeletonVersion::Legacy3;
    insert(drawing_);
}

// Pages are told apart by address, and the path is built once for each. Folder and name are joined
// as they stand, so the folder must bring its own separator.
const std::string& SkeletonGroup::pageImage(const spine::AtlasPage& page)
{
    for (const auto& [known, path] : pageImages_) {
        if (known == &page) {
            return path;
        }
    }
    pageImages_.emplace_back(&page, imageFolder + page.name);
    return pageImages_.back().second;
}

void SkeletonGroup::updateWorldTransform()
{
    skeleton_->updateWorldTransform();
    redraw();
}

void SkeletonGroup::redraw()
{
    pose_.pose(*skeleton_);
    const std::vector<float>& vertices = pose_.vertices();
    const std::vector<float>& uvs = pose_.uvs();
    const std::vector<uint32_t>& indices = pose_.indices();
    const float ySign = turnUpright ? -1.0f : 1.0f;

    const Matrix world = worldMatrix();
    // The root of the area scale: at double size both ways the determinant is 4 and the scale 2,
    // so the limit becomes 0.1 in the mesh's own units.
    const float scale = std::sqrt(std::fabs(world.a * world.d - world.b * world.c));
    const float unseen = scale > 0 ? kUnseenMove / scale : 0.0f;

    size_t used = 0;
    Mesh* mesh = nullptr;
    const spine::PosedAttachment* first = nullptr;
    // Keeps the mesh as last shown when the new pose only moves it unseen; else the new pose stands.
    const auto finish = [this, &mesh, &used, unseen] {
        if (mesh == nullptr) {
            return;
        }
        Shown& was = shown_[used - 1];
        if (!was.fresh && was.vertices.size() == mesh->vertices.size() && was.uvs == mesh->uvs &&
            was.indices == mesh->indices && movedWithin(was.vertices, mesh->vertices, unseen)) {
            // Putting the shown vertices back means the next pose is measured from what is on
            // screen, so small moves cannot add up unnoticed: with a limit of 0.2, two steps of
            // 0.15 show at the second.
            mesh->vertices.swap(was.vertices);
            return;
        }
        was.fresh = false;
        mesh->update();
    };
    for (const spine::PosedAttachment& item : pose_.attachments()) {
        // Without a page there is no picture to show.
        if (item.page == nullptr) {
            continue;
        }
        const bool joins = first != nullptr && item.page == first->page && item.blend == first->blend &&
                           item.color == first->color && item.hasDark == first->hasDark &&
                           (!item.hasDark || item.dark == first->dark);
        if (!joins) {
            finish();
            if (used == meshes_.size()) {
                auto fresh = std::make_shared<Mesh>();
                drawing_->insert(fresh);
                meshes_.push_back(std::move(fresh));
                shown_.emplace_back();
            }
            mesh = meshes_[used++].get();
            first = &item;
            Shown& was = shown_[used - 1];
            // a hidden mesh coming back shows its new pose whole
            was.fresh = was.fresh || !mesh->isVisible;
            mesh->isVisible = true;
            // The record takes the shown geometry and the mesh gets the older buffers, which are
            // cleared and refilled.
            was.vertices.swap(mesh->vertices);
            was.uvs.swap(mesh->uvs);
            was.indices.swap(mesh->indices);
            mesh->vertices.clear();
            mesh->uvs.clear();
            mesh->indices.clear();
            const std::string& image = pageImage(*item.page);
            if (mesh->fill.kind != Paint::Kind::image || mesh->fill.image != image) {
                mesh->fill = Paint::imageFill(image);
            }
            mesh->tint = toDisplay(item.color);
            if (premultipliedAlpha) {
                mesh->tint.r *= item.color.a;
                mesh->tint.g *= item.color.a;
                mesh->tint.b *= item.color.a;
            }
            mesh->premultipliedImage = item.page->pma;
            mesh->darkTint = item.hasDark ? std::optional<Color>(toDisplay(item.dark)) : std::nullopt;
            mesh->blendMode = skeletonBlendMode(item.blend);
        }
        // Indices count from the attachment's own first vertex. If the mesh already holds 4
        // vertices, index 0 of the next attachment becomes 4.
        const auto base = static_cast<uint32_t>(mesh->vertices.size() / 2);
        for (uint32_t v = item.firstVertex; v < item.firstVertex + item.vertexCount; ++v) {
            mesh->vertices.push_back(vertices[2 * v]);
            mesh->vertices.push_back(ySign * vertices[2 * v + 1]);
            mesh->uvs.push_back(uvs[2 * v]);
            mesh->uvs.push_back(uvs[2 * v + 1]);
        }
        for (uint32_t i = item.firstIndex; i < item.firstIndex + item.indexCount; ++i) {
            mesh->indices.push_back(base + indices[i]);
        }
    }
    finish();
    for (size_t i = used; i < meshes_.size(); ++i) {
        Mesh& spare = *meshes_[i];
        if (spare.isVisible || !spare.vertices.empty()) {
            spare.isVisible = false;
            // Emptied, so a hidden mesh adds nothing to the group's box.
            spare.vertices.clear();
            spare.uvs.clear();
            spare.indices.clear();
            spare.update();
            // The record no longer matches a picture on screen, so the next use must update the
            // mesh.
            shown_[i].fresh = true;
        }
    }
    batchCount_ = used;
}

// Gives nullptr without a skeleton; the parent is optional. The first redraw happens here, so the
// group has its meshes before it joins the parent.
SkeletonGroupPtr newSkeletonGroup(Group* parent, std::shared_ptr<spine::Skeleton> skeleton, std::string imageFolder)
{
    if (!skeleton) {
        return nullptr;
    }
    auto group = std::make_shared<SkeletonGroup>(std::move(skeleton), std::move(imageFolder));
    group->redraw();
    if (parent != nullptr) {
        parent->insert(group);
    }
    return group;
}

} // namespace engine
