#pragma once
// Placeholder images: one drawing style for every asset, varied by shape, colour and label.

#include "common/ToolSupport.hpp"

#include <cairo.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// PNG bytes (JPEG for a path ending in .jpg) of an image entry drawn at `scale` times its size (1 for the entry's own
// file, 2 for its "@2x"). An entry with an SVG source renders that file instead of a shape. ToolError on a bad recipe.
std::string paintImage(const Record& recipe, const std::string& path, int scale, const std::filesystem::path& svg);

// A slicing recipe: the shape drawn once at its size, then cut into its pieces (path and PNG bytes each), so
// pieces stretched side by side join without a seam.
std::vector<std::pair<std::string, std::string>> paintSlices(const Record& recipe);

// PNG bytes of what `cr` drew on `surface`; ToolError when the drawing or the encoding failed.
std::string finishPng(cairo_surface_t* surface, cairo_t* cr);

} // namespace tools
