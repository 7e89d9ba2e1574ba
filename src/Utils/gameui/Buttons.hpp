#pragma once
// The styled buttons: the big three-piece button that carries most actions, and the oval buttons of the back,
// next and side-menu arrows. Captions are upper-cased and drawn in the title font.

#include "Utils/ui.hpp"

#include <optional>
#include <string>

namespace gameui {

inline constexpr const char* kInterfaceDir = "GameResources/interface/";

// "GameResources/interface/" + name + "@2x.png"
std::string interfaceImage(const std::string& name);

// A caption record; what is left out takes the builder's default.
struct CaptionParams {
    std::string text{};
    std::optional<PaletteColor> color{};
    std::optional<std::string> font{};
    std::optional<float> size{};
    std::optional<ui::Align> align{};
    std::optional<ui::ShadowParams> shadow{};
};

struct PartialOffset {
    std::optional<float> x{}, y{};
};

struct IconParams {
    std::string icon{};
    std::optional<PaletteColor> tint{};
    ui::Offset offset{};
};

struct DefaultButtonParams {
    float width = 400, height = 104;
    float x = 0, y = 0;
    engine::Group* group = nullptr;
    ui::Align align{};
    bool orange = false;
    CaptionParams caption{};
    PartialOffset offset{};
    std::optional<ui::Offset> over_pos{};
    bool enabled = true;
    std::function<void(ui::Button*)> onpress{};
    std::optional<std::string> sound{};
    std::optional<IconParams> iconParams{};
};

class DefaultButton : public ui::Button {
public:
    // Upper-cases the text; false (with the console warning) for a missing one.
    bool setText(const std::optional<std::string>& text) override;
};

// The caption size a default button of that height asks for when the caller gives `asked` (or none).
float defaultButtonCaptionSize(float height, std::optional<float> asked);

std::shared_ptr<DefaultButton> createDefaultButton(const DefaultButtonParams& params);
// Builds the big button into an object of a kit subclass.
void buildDefaultButton(const std::shared_ptr<DefaultButton>& button, const DefaultButtonParams& params);

struct OvalButtonParams {
    CaptionParams caption{};
    float x = 0, y = 0;
    engine::Group* group = nullptr;
    ui::Align align{};
    std::function<void(ui::Button*)> onpress{};
    // "buttons/<icon>@2x.png" filling the button's height, tinted black; none when empty
    std::string icon{};
};

ui::ButtonPtr createOvalButton(const OvalButtonParams& params);
// 0.8 of the oval button; the "icon-shop" button is orange.
ui::ButtonPtr createSidePanelOvalButton(const OvalButtonParams& params);

// The round button with the cross of window corners, playing the close sound.
ui::ButtonPtr createCloseButton(engine::Group* group, float size, float x, float y, std::function<void()> onclose);

} // namespace gameui
