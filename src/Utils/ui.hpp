#pragma once
// The base interface kit: texts with an optional drop shadow, image rectangles that never fail, and touch
// buttons with pressed, checked and disabled states. Every screen and the styled kit (Utils/gameui) build on it.

#include "Utils/Constants.hpp"

#include <engine/display.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

inline constexpr const char* kNullImage = "GameResources/interface/null@2x.png";

struct Align {
    float x = 0.5f, y = 0.5f;
};

struct Offset {
    float x = 0, y = 0;
};

struct ScaleFactors {
    float width = 1, height = 1;
};

// The engine colour of a palette entry.
engine::Color toColor(const PaletteColor& color);

struct ShadowParams {
    std::optional<float> dx{}, dy{};
    std::optional<PaletteColor> color{};
};

struct TextParams {
    std::string text{};
    float x = 0, y = 0;
    std::optional<float> size{};
    // default: the text font
    std::optional<std::string> font{};
    // default: pColor.main
    std::optional<PaletteColor> color{};
    Align align{};
    // "left", "center" or "right": how wrapped lines sit inside width
    std::string text_align = "left";
    // wrap width; without it the text stays on one line
    std::optional<float> width{};
    std::optional<ShadowParams> shadow{};
    engine::Group* group = nullptr;
};

// The size a text is drawn at: the title font draws 10 points smaller than asked.
float drawnTextSize(float asked, const std::string& font);

struct FillSpec {
    std::optional<PaletteColor> color{};
    std::optional<PaletteColor> shadow{};
};

class TextObject : public engine::Group {
public:
    std::shared_ptr<engine::Text> textObject{};
    // nullptr without a shadow
    std::shared_ptr<engine::Text> shadowText{};

    // False (with a console warning) for a missing text, which changes nothing.
    bool setText(const std::optional<std::string>& text);
    void setFillColor(const FillSpec& spec = {pColor.main, pColor.shadow});
    void setTextColor(const PaletteColor& color);
    // The main text only.
    void setTextSize(float size);
    std::string getText() const;

private:
    friend std::shared_ptr<TextObject> createText(const TextParams& params);
    void place();
    float dx_ = 0, dy_ = 0;
    PaletteColor shadowColor_{};
};
using TextObjectPtr = std::shared_ptr<TextObject>;

TextObjectPtr createText(const TextParams& params);

struct ImageRectParams {
    std::string image{};
    float width = 0, height = 0;
    engine::Group* group = nullptr;
    float x = 0, y = 0;
    Align align{};
    float alpha = 1;
    // a factor of -1 mirrors
    Offset scale{1, 1};
    // "normal", "add", "screen"
    std::string blend = "normal";
    bool hide = false;
};

// An image that cannot be found gives the transparent placeholder of the asked size at the group's origin.
std::shared_ptr<engine::ImageRect> createImageRect(const ImageRectParams& params);

class Button;
using ButtonPtr = std::shared_ptr<Button>;

struct ImageBuilderParams {
    engine::Group* group = nullptr;
    float width = 0, height = 0;
};
using ImageBuilder = std::function<engine::DisplayObjectPtr(const ImageBuilderParams&)>;

struct ButtonParams {
    std::string image_default = kNullImage;
    std::optional<std::string> image_over{};
    std::optional<std::string> image_checked{};
    ImageBuilder createDefaultImage{};
    ImageBuilder createOverImage{};
    ImageBuilder createCheckedImage{};
    float width = 100, height = 100;
    float x = 0, y = 0;
    engine::Group* group = nullptr;
    Align align{};
    TextParams caption{};
    Offset offset{};
    Offset over_pos{};
    ScaleFactors over_scale{};
    bool enabled = true;
    float disabled_alpha = 0.555f;
    // A completed press; the button, or nullptr when pressed by manuallyPress.
    std::function<void(Button*)> onpress{};
    // After every release inside the button.
    std::function<void(Button&)> onended{};
    // The interface sound played on release (the styled kit fills in the click).
    std::optional<std::string> sound{};
};

class Button : public engine::Group {
public:
    struct Images {
        engine::DisplayObjectPtr normal, checked, over;
    };
    Images images{};
    // Above the images: the caption and whatever callers add. Moves by over_pos while pressed.
    engine::GroupPtr drawContent{};
    TextObjectPtr caption{};
    // The icon of the styled buttons, when they have one.
    engine::DisplayObjectPtr icon{};
    ButtonParams params{};

    bool enabled() const { return enabled_; }
    void enabled(bool flag);
    bool checked() const { return checked_; }
    void checked(bool flag);
    // While set, touches pass through as if disabled; the opacity stays.
    void ignoreTouch(bool flag) { ignore_ = flag; }
    bool isLocked() const { return locked_; }

    virtual bool setText(const std::optional<std::string>& text);
    void setTextColor(const PaletteColor& color);
    std::string getText() const;
    // Calls onpress at once: no lock, no checked flip, no sound.
    void manuallyPress();

    // The touch handler (also the group's touch listener); true when it consumed the event.
    bool touch(const engine::TouchEvent& event);

private:
    friend void buildButton(const ButtonPtr& button, ButtonParams params);
    void showResting();
    void showPressed(bool pressed);
    bool inside(const engine::TouchEvent& event) const;
    bool enabled_ = true;
    bool checked_ = false;
    bool ignore_ = false;
    bool locked_ = false;
    bool focused_ = false;
};

// The filter every new button's params pass through first; the styled kit installs its click sound here.
using ButtonParamsFilter = std::function<void(ButtonParams&)>;
void setButtonParamsFilter(ButtonParamsFilter filter);

ButtonPtr createButton(ButtonParams params);
// Builds a button into an object of a kit subclass.
void buildButton(const ButtonPtr& button, ButtonParams params);

// UTF-8 upper case (Cyrillic and German included).
std::string upper(std::string_view text);

} // namespace ui
