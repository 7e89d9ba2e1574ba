/*
 * Turns the game's button descriptions into the parameters of the interface kit's buttons. Big
 * buttons draw their image from three pieces and show their caption in capitals; oval ones take a
 * ready pair of images and differ just in size and look; the close button adds a cross to a round
 * one. Each builder fills a ui::ButtonParams, has the kit build the button, and then places icons
 * in the finished button's drawContent, so that order has to stay.
 */
#include "Utils/gameui/Buttons.hpp"

#include "Utils/gameui/KitSound.hpp"

#include <algorithm>

namespace gameui {

namespace {

constexpr float kMaxCaptionSize = 38;

// The three pieces of a big button image: a square left cap, the stretched centre and a half-wide right cap.
ui::ImageBuilder threePieces(const std::string& left, const std::string& centre, const std::string& right)
{
    // Captures by value, since the kit runs the builder after the arguments of this function are
    // gone.
    return [=](const ui::ImageBuilderParams& p) -> engine::DisplayObjectPtr {
        const float w = p.width;
        const float h = p.height;
        auto group = engine::newGroup(p.group);
        ui::createImageRect({.image = interfaceImage(left),
                             .width = h,
                             .height = h,
                             .group = group.get(),
                             .x = -w / 2,
                             .align = {0, 0.5f}});
        // The caps take h and 0.5h, which leaves w - 1.5h for the centre. With w 400 and h 100 the
        // left cap spans -200 to -100, the centre -100 to 150 and the right cap 150 to 200. Below
        // a width of 1.5h the centre is empty and the caps overlap.
        ui::createImageRect({.image = interfaceImage(centre),
                             .width = std::max(w - 1.5f * h, 0.0f),
                             .height = h,
                             .group = group.get(),
                             .x = -w / 2 + h,
                             .align = {0, 0.5f}});
        ui::createImageRect({.image = interfaceImage(right),
                             .width = 0.5f * h,
                             .height = h,
                             .group = group.get(),
                             .x = w / 2,
                             .align = {1, 0.5f}});
        return group;
    };
}

// Starts from the defaults and overrides just what the caption sets. The text is taken over in any
// case, so a text in `defaults` has no effect.
ui::TextParams captionText(const CaptionParams& caption, const ui::TextParams& defaults)
{
    ui::TextParams text = defaults;
    text.text = caption.text;
    if (caption.color) {
        text.color = caption.color;
    }
    if (caption.font) {
        text.font = caption.font;
    }
    if (caption.size) {
        text.size = caption.size;
    }
    if (caption.align) {
        text.align = *caption.align;
    }
    if (caption.shadow) {
        text.shadow = caption.shadow;
    }
    return text;
}

struct OvalLook {
    float width, height;
    std::string image, pressed;
};

ui::ButtonPtr ovalButton(const OvalButtonParams& params, const OvalLook& look)
{
    ui::ButtonParams b;
    b.image_default = interfaceImage(look.image);
    b.image_over = interfaceImage(look.pressed);
    b.width = look.width;
    b.height = look.height;
    b.x = params.x;
    b.y = params.y;
    b.group = params.group;
    b.align = params.align;
    b.caption = captionText(params.caption, {});
    b.offset = {0, -5};
    b.over_pos = {0, 4};
    b.onpress = params.onpress;
    ui::ButtonPtr button = ui::createButton(std::move(b));
    if (!params.icon.empty()) {
        // The icon is a square with the button's height as its side, and its fill colour is set to
        // black.
        button->icon = ui::createImageRect({.image = interfaceImage("buttons/" + params.icon),
                                            .width = look.height,
                                            .height = look.height,
                                            .group = button->drawContent.get()});
        const engine::Color black = ui::toColor(pColor.black);
        button->icon->setFillColor(black.r, black.g, black.b, black.a);
    }
    return button;
}

} // namespace

std::string interfaceImage(const std::string& name)
{
    return std::string(kInterfaceDir) + name + "@2x.png";
}

float defaultButtonCaptionSize(float height, std::optional<float> asked)
{
    // The limit also holds for a size that was asked for. Without one, a height of 80 gives 31.2,
    // while 104 would give 40.56 and is cut to 38.
    return std::min(asked.value_or(0.39f * height), kMaxCaptionSize);
}

bool DefaultButton::setText(const std::optional<std::string>& text)
{
    // No text is passed on as it is; there is nothing to put in capitals.
    if (!text) {
        return ui::Button::setText(text);
    }
    return ui::Button::setText(ui::upper(*text));
}

std::shared_ptr<DefaultButton> createDefaultButton(const DefaultButtonParams& params)
{
    auto button = std::make_shared<DefaultButton>();
    buildDefaultButton(button, params);
    return button;
}

// Works on an object the caller made, so a class derived from DefaultButton can be built by the
// same steps.
void buildDefaultButton(const std::shared_ptr<DefaultButton>& button, const DefaultButtonParams& params)
{
    const float w = params.width;
    const float h = params.height;
    // Orange affects the left cap alone; the centre and the right cap are shared by both looks.
    const std::string left = params.orange ? "buttons/btn-big-orange-left" : "buttons/btn-big-left";
    ui::ButtonParams b;
    b.createDefaultImage = threePieces(left, "buttons/btn-big-center", "buttons/btn-big-right");
    b.createOverImage = threePieces(left + "-p", "buttons/btn-big-center-p", "buttons/btn-big-right-p");
    b.width = w;
    b.height = h;
    b.x = params.x;
    b.y = params.y;
    b.group = params.group;
    b.align = params.align;
    ui::TextParams defaults;
    defaults.align = {0, 0.5f};
    defaults.color = pColor.black;
    defaults.font = pFont.titleFont;
    b.caption = captionText(params.caption, defaults);
    // captionText took the text over unchanged, so the capitals are applied here; later changes
    // get them from DefaultButton::setText.
    b.caption.text = ui::upper(params.caption.text);
    b.caption.size = defaultButtonCaptionSize(h, params.caption.size);
    // The caption is aligned by its left edge, so the default x is where it begins: with w 400 and
    // h 100 that is -105, just before the left cap ends at -100. x and y fall back separately, so
    // a caller may set one alone.
    b.offset = {params.offset.x.value_or(-w / 2 + 0.95f * h), params.offset.y.value_or(-3.12f)};
    b.over_pos = params.over_pos.value_or(ui::Offset{0, h / 25});
    b.enabled = params.enabled;
    b.disabled_alpha = 0.444f;
    b.onpress = params.onpress;
    b.sound = params.sound;
    ui::buildButton(button, std::move(b));
    if (params.iconParams) {
        const IconParams& icon = *params.iconParams;
        // Scales with the height: 104 gives a side of 71. The icon's x starts from the middle of
        // the left cap, -w / 2 + h / 2, and icon.offset shifts it from there.
        const float side = h / 104 * 76 - 5;
        button->icon = ui::createImageRect({.image = interfaceImage("buttons/" + icon.icon),
                                            .width = side,
                                            .height = side,
                                            .group = button->drawContent.get(),
                                            .x = -w / 2 + h / 2 + icon.offset.x,
                                            .y = -1 + icon.offset.y});
        if (icon.tint) {
            const engine::Color tint = ui::toColor(*icon.tint);
            button->icon->setFillColor(tint.r, tint.g, tint.b, tint.a);
        }
    }
}

ui::ButtonPtr createOvalButton(const OvalButtonParams& params)
{
    return ovalButton(params, {114, 96, "buttons/btn-oval-m", "buttons/btn-oval-m-p"});
}

ui::ButtonPtr createSidePanelOvalButton(const OvalButtonParams& params)
{
    // The shop icon selects the orange images. Both side panel looks measure 91.2 by 76.8, which
    // is 0.8 of the 114 by 96 of createOvalButton.
    if (params.icon == "icon-shop") {
        return ovalButton(params,
                          {91.2f, 76.8f, "buttons/btn-oval-sidepanel-orange", "buttons/btn-oval-sidepanel-p-orange"});
    }
    return ovalButton(params, {91.2f, 76.8f, "buttons/btn-oval-m", "buttons/btn-oval-m-p"});
}

ui::ButtonPtr createCloseButton(engine::Group* group, float size, float x, float y, std::function<void()> onclose)
{
    ui::ButtonParams b;
    b.image_default = interfaceImage("buttons/btn-round-m");
    b.image_over = interfaceImage("buttons/btn-round-m-p");
    b.width = size;
    b.height = size;
    b.x = x;
    b.y = y;
    b.group = group;
    b.over_pos = {0, 3};
    b.sound = kCloseSound;
    b.onpress = [onclose = std::move(onclose)](ui::Button*) {
        // Calling an empty std::function throws, so a close button without a handler does nothing
        // when pressed.
        if (onclose) {
            onclose();
        }
    };
    ui::ButtonPtr button = ui::createButton(std::move(b));
    // The cross stays at 72 by 72 whatever `size` is; only the round image follows it.
    ui::createImageRect(
        {.image = interfaceImage("buttons/close"), .width = 72, .height = 72, .group = button->drawContent.get()});
    return button;
}

} // namespace gameui
