/*
 * Draws a picture on two triangles whose corners can slide sideways, and makes buttons that use
 * one as their resting image. Texture coordinates and triangle indices are set once and setOffsets
 * rewrites just the vertices, so all three must keep the same corner order.
 */
#include "Utils/gameui/QuadImage.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>

namespace gameui {

void QuadImage::setOffsets(const CornerOffsets& offsets)
{
    offsets_ = offsets;
    const float w = plainWidth / 2, h = plainHeight / 2;
    // Offsets apply to the plain shape, so repeated calls don't add up. At 100 by 80, offsets 10,
    // 0, 0, -10 narrow the top to -40 to 40 and leave the bottom at -50 to 50.
    vertices = {-w + offsets[0], -h, -w + offsets[1], h, w + offsets[2], h, w + offsets[3], -h};
    update();
}

QuadImagePtr newQuadImage(engine::Group* group, const std::string& image, float width, float height)
{
    auto quad = std::make_shared<QuadImage>();
    quad->plainWidth = width;
    quad->plainHeight = height;
    quad->uvs = {0, 0, 0, 1, 1, 1, 1, 0};
    quad->indices = {0, 1, 2, 0, 2, 3};
    // Lays out the plain rectangle, so the plain size must already be set.
    quad->setOffsets({});
    std::string path = image;
    if (!engine::imageSize(path)) {
        engine::logLine("image not found: " + path);
        path = ui::kNullImage;
    }
    quad->fill = engine::Paint::imageFill(path);
    if (group) {
        group->insert(quad);
    }
    return quad;
}

ui::ButtonPtr createQuadButton(const std::string& image, float width, float height, engine::Group* group,
                               std::function<void(ui::Button*)> onpress)
{
    ui::ButtonParams params;
    params.width = width;
    params.height = height;
    params.group = group;
    params.createDefaultImage = [image](const ui::ImageBuilderParams& p) -> engine::DisplayObjectPtr {
        return newQuadImage(p.group, image, p.width, p.height);
    };
    // Only the resting image takes the quad; the pressed ones keep their plain shape.
    const ui::ImageBuilder plain = [image](const ui::ImageBuilderParams& p) -> engine::DisplayObjectPtr {
        return ui::createImageRect({.image = image, .width = p.width, .height = p.height, .group = p.group});
    };
    params.createOverImage = plain;
    params.createCheckedImage = plain;
    params.onpress = std::move(onpress);
    return ui::createButton(params);
}

QuadImage* quadOf(const ui::Button& button)
{
    // The button keeps ownership of the quad returned.
    return dynamic_cast<QuadImage*>(button.images.normal.get());
}

} // namespace gameui
