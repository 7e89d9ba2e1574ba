/*
 * Keeps the one keyboard focus as a weak reference and applies typing, backspace and submit to a
 * field's UTF-8 text. An edit changes text_ first and emits "editing" afterwards, so the listener
 * gets the new text in the event. setText changes the text without an event.
 */
#include <engine/frame_clock.hpp>
#include <engine/textfield.hpp>

#include "internal.hpp"

namespace engine {

namespace {

std::weak_ptr<DisplayObject>& focusRef()
{
    static std::weak_ptr<DisplayObject> f;
    return f;
}

// Counts the bytes that aren't UTF-8 continuation bytes (10xxxxxx), so "é", stored as 0xC3 0xA9,
// counts as one.
size_t countChars(const std::string& s)
{
    size_t n = 0;
    for (unsigned char c : s) {
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

void emit(TextField& f, const char* phase, const std::string& typed = {})
{
    if (!f.onUserInput) {
        return;
    }
    TextFieldEvent ev{phase, f.text(), typed, &f};
    // Called through a copy, so a listener that replaces onUserInput does not destroy the function
    // it is running in.
    auto fn = f.onUserInput;
    runtime::protectedCall("text field listener", [&] { fn(ev); });
}

} // namespace

TextField::TextField() : DisplayObject(ObjectKind::textField)
{
    fill = Paint::solid({1, 1, 1, 1});
}

void TextField::setText(const std::string& value)
{
    text_ = value;
}

bool TextField::hasFocus() const
{
    return textfield::focused() == this;
}

void TextField::type(const std::string& utf8)
{
    std::string add;
    size_t length = countChars(text_);
    // keep whole characters up to the limit
    for (size_t i = 0; i < utf8.size();) {
        size_t j = i + 1;
        while (j < utf8.size() && (static_cast<unsigned char>(utf8[j]) & 0xC0) == 0x80) {
            ++j;
        }
        // A maxLength of zero or less means no limit. Text that setText made longer than the limit
        // is not trimmed, it just takes no more.
        if (maxLength > 0 && length >= static_cast<size_t>(maxLength)) {
            break;
        }
        length += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 ? 1 : 0;
        add.append(utf8, i, j - i);
        i = j;
    }
    if (add.empty()) {
        return;
    }
    text_ += add;
    emit(*this, "editing", add);
}

void TextField::backspace()
{
    if (text_.empty()) {
        return;
    }
    // Walk back to the lead byte, so the whole character goes and no broken sequence stays behind.
    size_t i = text_.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) {
        --i;
    }
    text_.erase(i);
    emit(*this, "editing");
}

void TextField::submit()
{
    emit(*this, "submitted");
}

std::shared_ptr<TextField> newTextField(Group* parent, float x, float y, float width, float height)
{
    auto f = std::make_shared<TextField>();
    f->x = x;
    f->y = y;
    f->width = width;
    f->height = height;
    if (parent != nullptr) {
        parent->insert(f);
    }
    return f;
}

namespace textfield {

TextField* focused()
{
    auto p = focusRef().lock();
    if (!p || p->isRemoved()) {
        return nullptr;
    }
    return static_cast<TextField*>(p.get());
}

void setFocus(TextField* field)
{
    TextField* old = focused();
    if (old == field) {
        return;
    }
    // Switched before either event, so both listeners already see the new focus.
    focusRef() = field != nullptr ? field->weak_from_this() : std::weak_ptr<DisplayObject>();
    if (old != nullptr) {
        emit(*old, "ended");
    }
    if (field != nullptr) {
        emit(*field, "began");
    }
}

} // namespace textfield

void detail::resetTextFields()
{
    focusRef().reset();
}

} // namespace engine
