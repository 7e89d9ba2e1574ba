#pragma once
// Single-line text fields: the logic of value, focus and submit. The backends draw them and feed typed text
// and keys through engine::input; tapping a field gives it the focus.

#include <engine/display.hpp>

#include <functional>
#include <memory>
#include <string>

namespace engine {

class TextField;

struct TextFieldEvent {
    // "began" (got focus), "editing" (text changed), "submitted" (enter), "ended" (lost focus)
    std::string phase;
    std::string text;
    // what was just typed ("editing")
    std::string newCharacters;
    TextField* target = nullptr;
};

class TextField : public DisplayObject {
public:
    TextField();
    const std::string& text() const { return text_; }
    // Sets the value without an "editing" event.
    void setText(const std::string& value);
    std::string placeholder;
    bool isSecure = false;
    // 0: no limit (in characters)
    int maxLength = 0;
    std::string font = "DejaVuSans.ttf";
    float fontSize = 18;
    Color textColor{0, 0, 0, 1};
    std::function<void(const TextFieldEvent&)> onUserInput;
    bool hasFocus() const;

    // Fed by engine::input while focused.
    void type(const std::string& utf8);
    void backspace();
    void submit();

private:
    std::string text_;
};

std::shared_ptr<TextField> newTextField(Group* parent, float x, float y, float width, float height);

namespace textfield {

// Gives the field the focus (nullptr: none); the old one hears "ended", the new one "began".
void setFocus(TextField* field);
TextField* focused();

} // namespace textfield

} // namespace engine
