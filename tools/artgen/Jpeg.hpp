#pragma once
// JPEG files of the artwork (the dialogue pictures), encoded by SDL_image.

#include <cairo.h>

#include <string>

namespace tools {

// JPEG bytes (quality 90) of an image surface, its transparent parts laid over black; ToolError on failure.
std::string encodeJpeg(cairo_surface_t* surface);

} // namespace tools
