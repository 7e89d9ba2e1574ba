#pragma once
// An image drawn as a four-cornered quad: a plain width by height picture centred on its origin whose corners
// can be moved sideways (the cells of a grid in perspective), and a button whose default image is one.

#include "Utils/ui.hpp"

#include <engine/display.hpp>

#include <array>
#include <memory>
#include <string>

namespace gameui {

// Horizontal corner offsets in the order top-left, bottom-left, bottom-right, top-right.
using CornerOffsets = std::array<float, 4>;

class QuadImage : public engine::Mesh {
public:
    float plainWidth = 0, plainHeight = 0;
    const CornerOffsets& offsets() const { return offsets_; }
    void setOffsets(const CornerOffsets& offsets);

private:
    CornerOffsets offsets_{};
};
using QuadImagePtr = std::shared_ptr<QuadImage>;

// A missing image prints its path and draws the transparent placeholder.
QuadImagePtr newQuadImage(engine::Group* group, const std::string& image, float width, float height);

// A touch button whose default image is a quad of the given picture.
ui::ButtonPtr createQuadButton(const std::string& image, float width, float height, engine::Group* group,
                               std::function<void(ui::Button*)> onpress);
// The quad of a button made by createQuadButton, or nullptr.
QuadImage* quadOf(const ui::Button& button);

} // namespace gameui
