#include <engine/skeleton_group.hpp>

namespace engine {

namespace {

Color toDisplay(const spine::Color& c)
{
    return Color{c.r, c.g, c.b, c.a};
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

SkeletonGroup::SkeletonGroup(std::shared_ptr<spine::Skeleton> skeleton, std::string folder)
    : imageFolder(std::move(folder)), skeleton_(std::move(skeleton)), drawing_(std::make_shared<Group>())
{
    turnUpright = skeleton_->data().family == spine::SkeletonVersion::Legacy3;
    insert(drawing_);
}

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

    size_t used = 0;
    Mesh* mesh = nullptr;
    const spine::PosedAttachment* first = nullptr;
    for (const spine::PosedAttachment& item : pose_.attachments()) {
        // Without a page there is no picture to show.
        if (item.page == nullptr) {
            continue;
        }
        const bool joins = first != nullptr && item.page == first->page && item.blend == first->blend &&
                           item.color == first->color && item.hasDark == first->hasDark &&
                           (!item.hasDark || item.dark == first->dark);
        if (!joins) {
            if (used == meshes_.size()) {
                auto fresh = std::make_shared<Mesh>();
                drawing_->insert(fresh);
                meshes_.push_back(std::move(fresh));
            }
            mesh = meshes_[used++].get();
            first = &item;
            mesh->isVisible = true;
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
        mesh->update();
    }
    for (size_t i = used; i < meshes_.size(); ++i) {
        Mesh& spare = *meshes_[i];
        if (spare.isVisible || !spare.vertices.empty()) {
            spare.isVisible = false;
            // Emptied, so a hidden mesh adds nothing to the group's box.
            spare.vertices.clear();
            spare.uvs.clear();
            spare.indices.clear();
            spare.update();
        }
    }
    batchCount_ = used;
}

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
