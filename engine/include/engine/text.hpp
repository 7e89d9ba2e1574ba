#pragma once
// Text metrics with the real fonts (no window needed): line breaking, widths and line heights.

#include <filesystem>
#include <string>
#include <vector>

namespace engine::text {

struct Layout {
    std::vector<std::string> lines;
    std::vector<float> lineWidths;
    float width = 0;
    float height = 0;
    float lineHeight = 0;
};

// The file of a font name below <res>/fonts/ (".ttf" added when missing); DejaVuSans.ttf when it is not there.
std::filesystem::path fontPath(const std::string& font);
// Breaks at line breaks, and at spaces (or inside a word longer than the line) when wrapWidth > 0.
Layout layout(const std::string& text, const std::string& font, float size, float wrapWidth);
// Width of one line of text.
float lineWidth(const std::string& text, const std::string& font, float size);
// Closes the cached fonts.
void closeFonts();

} // namespace engine::text
