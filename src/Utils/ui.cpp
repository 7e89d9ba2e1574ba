/*
 * Builds texts and images from parameter structs, filling unset options from the palette and font
 * constants. A text is a group holding the main text and, if asked for, a second copy as its
 * shadow; the setters keep the two in step through place() and the remembered shadow colour.
 * Images fall back to a placeholder, so callers can go on with the result when a picture is
 * missing.
 */
#include "Utils/ui.hpp"

#include <engine/log.hpp>
#include <engine/utf8.hpp>

#include <algorithm>

namespace ui {

engine::Color toColor(const PaletteColor& color)
{
    return {static_cast<float>(color[0]), static_cast<float>(color[1]), static_cast<float>(color[2]),
            static_cast<float>(color[3])};
}

namespace {

void paint(engine::Text& text, const PaletteColor& color)
{
    const engine::Color c = toColor(color);
    text.setFillColor(c.r, c.g, c.b, c.a);
}

} // namespace

float drawnTextSize(float asked, const std::string& font)
{
    // Only the title font is cut: 30 is drawn at 20, while 8 would give -2 and is raised to 1.
    if (font == pFont.titleFont) {
        // A font size must stay positive; tiny title captions are drawn at one point.
        return std::max(asked - 10.0f, 1.0f);
    }
    return asked;
}

TextObjectPtr createText(const TextParams& params)
{
    auto object = std::make_shared<TextObject>();
    const std::string font = params.font.value_or(pFont.textFont);
    engine::TextOptions options;
    options.text = params.text;
    options.font = font;
    options.fontSize = drawnTextSize(params.size.value_or(18), font);
    options.width = params.width.value_or(0);
    options.align = engine::textAlignFromName(params.text_align);
    // The shadow is created before the main text so that it lies beneath it.
    if (params.shadow) {
        object->dx_ = params.shadow->dx.value_or(2);
        object->dy_ = params.shadow->dy.value_or(2);
        object->shadowColor_ = params.shadow->color.value_or(pColor.shadow);
        object->shadowText = engine::newText(object.get(), options);
        paint(*object->shadowText, object->shadowColor_);
    }
    object->textObject = engine::newText(object.get(), options);
    paint(*object->textObject, params.color.value_or(pColor.main));
    object->anchorChildren = true;
    object->anchorX = params.align.x;
    object->anchorY = params.align.y;
    // place() copies the group's anchors to the texts, so it has to follow both their creation and
    // the anchor settings.
    object->place();
    object->x = params.x;
    object->y = params.y;
    // Without a group the object belongs to no parent, and the caller must hold the returned
    // pointer to keep it.
    if (params.group) {
        params.group->insert(object);
    }
    return object;
}

// Puts the main text at the group's origin and the shadow at its offset, both with the group's
// anchors. textObject must exist; the shadow may be missing.
void TextObject::place()
{
    for (engine::Text* text : {shadowText.get(), textObject.get()}) {
        if (text) {
            text->anchorX = anchorX;
            text->anchorY = anchorY;
        }
    }
    if (shadowText) {
        shadowText->x = dx_;
        shadowText->y = dy_;
    }
    textObject->x = 0;
    textObject->y = 0;
}

bool TextObject::setText(const std::optional<std::string>& text)
{
    // Only a missing value is refused; an empty string is a valid text and clears what is shown.
    if (!text) {
        engine::logLine("WARNING: setText() called with nil parameter!!!");
        return false;
    }
    if (shadowText) {
        shadowText->setText(*text);
    }
    textObject->setText(*text);
    place();
    return true;
}

// A colour left empty in spec keeps its present value. Without a shadow text, spec.shadow is
// ignored and not remembered.
void TextObject::setFillColor(const FillSpec& spec)
{
    if (shadowText && spec.shadow) {
        shadowColor_ = *spec.shadow;
        paint(*shadowText, shadowColor_);
    }
    if (spec.color) {
        paint(*textObject, *spec.color);
    }
}

void TextObject::setTextColor(const PaletteColor& color)
{
    // Passing the remembered shadow colour back leaves the shadow looking as it did.
    setFillColor({color, shadowColor_});
}

void TextObject::setTextSize(float size)
{
    // The size is applied as given, without the cut drawnTextSize makes for the title font.
    textObject->setFontSize(size);
}

std::string TextObject::getText() const
{
    return textObject->text();
}

std::shared_ptr<engine::ImageRect> createImageRect(const ImageRectParams& params)
{
    auto image = engine::newImageRect(params.group, params.image, params.width, params.height);
    // Returning here also skips the alpha, scale, blend and hide settings below, which would need
    // a valid image.
    if (!image) {
        // The engine has named the missing path on the console; the placeholder stands at the group's origin.
        return engine::newImageRect(params.group, kNullImage, params.width, params.height);
    }
    image->x = params.x;
    image->y = params.y;
    image->anchorX = params.align.x;
    image->anchorY = params.align.y;
    image->alpha = params.alpha;
    image->xScale = params.scale.x;
    image->yScale = params.scale.y;
    image->blendMode = engine::blendModeFromName(params.blend);
    image->isVisible = !params.hide;
    return image;
}

std::string upper(std::string_view text)
{
    return engine::utf8Upper(text);
}

} // namespace ui
