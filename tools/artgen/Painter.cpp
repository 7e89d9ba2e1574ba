/*
 * Paints pictures from manifest recipes with Cairo and returns them as encoded bytes. A recipe
 * goes through drawRecipe, which sets the flip and turn, then either renders an SVG or fills a
 * named shape, adds details, strokes the outline and writes a label. Whatever the recipe leaves
 * out is derived from the path or from the fill colour, so a bare entry still gives a recognisable
 * and repeatable picture. The helpers share one Cairo context and pass state through its current
 * path, source and transform, so their order matters. Drawing errors stay recorded in the context
 * and are checked once before encoding. Sizes are read without checks here, so recipes must have
 * passed readManifest.
 */
#include "artgen/Painter.hpp"

#include "artgen/Jpeg.hpp"

#include <cairo.h>
#ifdef VORLUNE_ARTGEN_SVG
#include <librsvg/rsvg.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace fs = std::filesystem;

namespace tools {

namespace {

// Channels run from 0 to 1 and are not premultiplied by alpha, which is the form
// cairo_set_source_rgba takes.
struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

// Darkens or lightens a colour and leaves its alpha alone, so shades derived from a translucent
// fill stay as translucent: 0.5 at factor 0.72 gives 0.36.
Colour scaled(Colour c, double factor)
{
    c.r = std::clamp(c.r * factor, 0.0, 1.0);
    c.g = std::clamp(c.g * factor, 0.0, 1.0);
    c.b = std::clamp(c.b * factor, 0.0, 1.0);
    return c;
}

// Expects h in 0 up to 360. The strongest channel comes out as v and the weakest as v - c. For
// (90, 0.45, 0.78), c = 0.351, x = 0.1755 and m = 0.429, so the result is (0.6045, 0.78, 0.429).
Colour fromHsv(double h, double s, double v)
{
    const double c = v * s;
    const double x = c * (1 - std::fabs(std::fmod(h / 60.0, 2) - 1));
    const double m = v - c;
    double r = 0, g = 0, b = 0;
    if (h < 60) {
        r = c;
        g = x;
    } else if (h < 120) {
        r = x;
        g = c;
    } else if (h < 180) {
        g = c;
        b = x;
    } else if (h < 240) {
        g = x;
        b = c;
    } else if (h < 300) {
        r = x;
        b = c;
    } else {
        r = c;
        b = x;
    }
    return {r + m, g + m, b + m, 1};
}

// Returns -1 for anything that is not a hex digit, which parseColour turns into an error.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "#rrggbb" or "#rrggbbaa".
Colour parseColour(const std::string& text, const std::string& field)
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        throw ToolError("\"" + field + "\" must be #rrggbb or #rrggbbaa, not \"" + text + "\"");
    }
    double parts[4] = {0, 0, 0, 1};
    // Each step takes two digits, and the length of 7 or 9 keeps i + 1 inside the text. "#ff8000"
    // gives 1, 128 / 255 = 0.502 and 0, and alpha keeps its preset 1.
    for (size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
        const int hi = hexDigit(text[i]);
        const int lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) {
            throw ToolError("\"" + field + "\" must be #rrggbb or #rrggbbaa, not \"" + text + "\"");
        }
        parts[k] = (hi * 16 + lo) / 255.0;
    }
    return {parts[0], parts[1], parts[2], parts[3]};
}

// A missing field takes the fallback, but one that is present and malformed throws instead of
// being replaced silently.
Colour colourField(const Record& recipe, const char* key, const Colour& fallback)
{
    const Record* value = engine::findField(recipe, key);
    if (value == nullptr) {
        return fallback;
    }
    if (!value->is_string()) {
        throw ToolError(std::string("\"") + key + "\" must be a colour text");
    }
    return parseColour(value->get<std::string>(), key);
}

// A colour of its own for every path, all of one brightness so the set looks alike.
Colour colourOfPath(const std::string& path)
{
    const std::string hash = sha256Hex(path);
    // Eight hex digits are 32 bits of the hash, so the colour is the same on every run and changes
    // when the path does. With bits = 1000 the hue is 1000 % 360 = 280, and 1000 >> 9 = 1 gives a
    // saturation of 0.55.
    const unsigned long bits = std::stoul(hash.substr(0, 8), nullptr, 16);
    const double hue = static_cast<double>(bits % 360);
    const double sat = 0.45 + static_cast<double>((bits >> 9) % 4) * 0.1;
    return fromHsv(hue, sat, 0.78);
}

void setColour(cairo_t* cr, const Colour& c)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// The label drawn when the entry gives none: the file name without folder, "@2x" and extension.
std::string defaultLabel(const std::string& path)
{
    std::string stem = fs::path(path).stem().string();
    const size_t at = stem.find('@');
    if (at != std::string::npos) {
        stem.resize(at);
    }
    return stem;
}

// Places the corners evenly on an ellipse with radii rx and ry. As y grows downwards, angles run
// clockwise on screen and -90 is the top: a diamond starts there, and its second corner, at 0
// degrees, lies on the right.
void polygon(cairo_t* cr, double cx, double cy, double rx, double ry, int corners, double startDeg)
{
    for (int i = 0; i < corners; ++i) {
        const double a = (startDeg + 360.0 * i / corners) * M_PI / 180.0;
        const double x = cx + rx * std::cos(a);
        const double y = cy + ry * std::sin(a);
        if (i == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
}

// A rectangle with corners of radius r, as one sub-path.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    // Cairo joins each arc to the end of the one before with a straight line, so the four corners
    // make the sides as well. The radius must not exceed half of the shorter side.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

// Adds the outline of a named shape, fitted to the given box, to the current path. It neither
// clears the path first nor paints, so callers begin with an empty path and fill, clip or stroke
// afterwards. Sub-paths rely on Cairo's default winding rule: those drawn in the same direction
// merge, and an inner one drawn the other way becomes a hole.
void shapePath(cairo_t* cr, const std::string& shape, double x, double y, double w, double h)
{
    const double cx = x + w / 2;
    const double cy = y + h / 2;
    if (shape == "rect" || shape == "frame") {
        cairo_rectangle(cr, x, y, w, h);
    } else if (shape == "roundrect") {
        roundedRect(cr, x, y, w, h, std::min(w, h) * 0.2);
    } else if (shape == "circle") {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, std::min(w, h) / 2, 0, 2 * M_PI);
    } else if (shape == "ring") {
        // a band a fifth of the radius wide around an open middle
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, std::min(w, h) / 2, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        // Runs against the outer circle, so the windings cancel and the middle stays open. An
        // outer radius of 50 leaves a hole of radius 40.
        cairo_arc_negative(cr, cx, cy, std::min(w, h) / 2 * 0.8, 2 * M_PI, 0);
    } else if (shape == "ellipse") {
        // A unit circle is stretched to the box. The scale is undone before anything is stroked,
        // so the outline keeps an even width; the path itself keeps its stretched points.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, w / 2, h / 2);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    } else if (shape == "diamond") {
        polygon(cr, cx, cy, w / 2, h / 2, 4, -90);
    } else if (shape == "hexagon") {
        // Starting at 0 degrees puts one corner at the right edge and one at the left, with flat
        // sides at the top and bottom.
        polygon(cr, cx, cy, w / 2, h / 2, 6, 0);
    } else if (shape == "triangle") {
        cairo_move_to(cr, cx, y);
        cairo_line_to(cr, x + w, y + h);
        cairo_line_to(cr, x, y + h);
        cairo_close_path(cr);
    } else if (shape == "star") {
        for (int i = 0; i < 10; ++i) {
            // Ten points, 36 degrees apart, alternate between the full radius and 0.45 of it.
            // Point 0 is the tip at the top and point 1, at -54 degrees, is the first notch.
            const double a = (-90 + 36.0 * i) * M_PI / 180.0;
            const double k = (i % 2 == 0) ? 1.0 : 0.45;
            const double px = cx + w / 2 * k * std::cos(a);
            const double py = cy + h / 2 * k * std::sin(a);
            if (i == 0) {
                cairo_move_to(cr, px, py);
            } else {
                cairo_line_to(cr, px, py);
            }
        }
        cairo_close_path(cr);
    } else if (shape == "cross") {
        // two bars crossing at the centre, a quarter of the box thick
        const double t = std::min(w, h) * 0.125;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        for (double angle : {M_PI / 4, -M_PI / 4}) {
            cairo_save(cr);
            cairo_rotate(cr, angle);
            // For a box of 100 by 100 the diagonal is 141.4, so each bar is 113.1 long and 25
            // thick. Turned by 45 degrees its corners reach 48.8 from the centre, just inside the
            // box.
            cairo_rectangle(cr, -std::hypot(w, h) * 0.4, -t, std::hypot(w, h) * 0.8, 2 * t);
            cairo_restore(cr);
        }
        cairo_restore(cr);
    } else if (shape == "arrow") {
        // pointing right: a shaft and a head
        cairo_move_to(cr, x, cy - h * 0.16);
        cairo_line_to(cr, x + w * 0.55, cy - h * 0.16);
        cairo_line_to(cr, x + w * 0.55, y + h * 0.1);
        cairo_line_to(cr, x + w, cy);
        cairo_line_to(cr, x + w * 0.55, y + h * 0.9);
        cairo_line_to(cr, x + w * 0.55, cy + h * 0.16);
        cairo_line_to(cr, x, cy + h * 0.16);
        cairo_close_path(cr);
    } else if (shape == "bolt") {
        cairo_move_to(cr, x + w * 0.62, y);
        cairo_line_to(cr, x + w * 0.18, y + h * 0.56);
        cairo_line_to(cr, x + w * 0.48, y + h * 0.56);
        cairo_line_to(cr, x + w * 0.36, y + h);
        cairo_line_to(cr, x + w * 0.84, y + h * 0.4);
        cairo_line_to(cr, x + w * 0.54, y + h * 0.4);
        cairo_close_path(cr);
    } else if (shape == "shield") {
        cairo_move_to(cr, cx, y);
        cairo_line_to(cr, x + w, y + h * 0.16);
        cairo_curve_to(cr, x + w, y + h * 0.62, x + w * 0.7, y + h * 0.86, cx, y + h);
        cairo_curve_to(cr, x + w * 0.3, y + h * 0.86, x, y + h * 0.62, x, y + h * 0.16);
        cairo_close_path(cr);
    } else if (shape == "heart") {
        cairo_move_to(cr, cx, y + h);
        // The control points at -0.1 and 1.1 of the width lie outside the box, but they only pull
        // the curve: the left lobe comes no nearer to the edge than about a tenth of the width.
        cairo_curve_to(cr, x - w * 0.1, y + h * 0.55, x + w * 0.05, y - h * 0.05, cx, y + h * 0.25);
        cairo_curve_to(cr, x + w * 0.95, y - h * 0.05, x + w * 1.1, y + h * 0.55, cx, y + h);
        cairo_close_path(cr);
    } else if (shape == "bag") {
        // a shopping bag, widening to its bottom, with an open band across its top and a handle above it, so
        // that it still reads as a bag when tinted one colour
        cairo_move_to(cr, x + w * 0.2, y + h * 0.34);
        cairo_line_to(cr, x + w * 0.8, y + h * 0.34);
        cairo_line_to(cr, x + w * 0.88, y + h * 0.94);
        cairo_line_to(cr, x + w * 0.12, y + h * 0.94);
        cairo_close_path(cr);
        // The band goes down its left side first, against the clockwise body, which makes it a
        // hole. Reordering its points the other way would fill it in.
        cairo_move_to(cr, x + w * 0.26, y + h * 0.44);
        cairo_line_to(cr, x + w * 0.26, y + h * 0.52);
        cairo_line_to(cr, x + w * 0.74, y + h * 0.52);
        cairo_line_to(cr, x + w * 0.74, y + h * 0.44);
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, y + h * 0.34, w * 0.2, M_PI, 2 * M_PI);
        // Coming back along a smaller radius closes the handle into a half ring 0.08 of the width
        // thick.
        cairo_arc_negative(cr, cx, y + h * 0.34, w * 0.12, 2 * M_PI, M_PI);
        cairo_close_path(cr);
    } else if (shape == "hull") {
        // a ship's hull seen from the side, its nose to the right, the cockpit on the deck, a fin over the stern
        cairo_move_to(cr, x + w * 0.04, y + h * 0.42);
        cairo_line_to(cr, x + w * 0.3, y + h * 0.42);
        cairo_curve_to(cr, x + w * 0.34, y + h * 0.12, x + w * 0.62, y + h * 0.12, x + w * 0.66, y + h * 0.42);
        cairo_curve_to(cr, x + w * 0.85, y + h * 0.42, x + w * 0.97, y + h * 0.55, x + w, y + h * 0.7);
        cairo_curve_to(cr, x + w * 0.95, y + h * 0.85, x + w * 0.85, y + h * 0.95, x + w * 0.7, y + h * 0.95);
        cairo_line_to(cr, x + w * 0.12, y + h * 0.95);
        cairo_line_to(cr, x, y + h * 0.8);
        cairo_line_to(cr, x, y + h * 0.5);
        cairo_close_path(cr);
        // The foot of the fin lies at 0.43 of the height, slightly below the deck at 0.42, so no
        // gap shows between them. Both sub-paths run clockwise and so merge when filled.
        cairo_move_to(cr, x + w * 0.03, y + h * 0.43);
        cairo_line_to(cr, x + w * 0.08, y + h * 0.08);
        cairo_line_to(cr, x + w * 0.17, y + h * 0.08);
        cairo_line_to(cr, x + w * 0.3, y + h * 0.43);
        cairo_close_path(cr);
    } else if (shape == "rocket") {
        // a ship standing on its tail: a pointed nose, a round-shouldered hull, a fin on each side and a nozzle
        cairo_move_to(cr, cx, y);
        // The right side is drawn downwards and the left side back up with x mirrored, 0.74
        // against 0.26, so moving a point means moving its twin as well.
        cairo_curve_to(cr, x + w * 0.7, y + h * 0.1, x + w * 0.74, y + h * 0.25, x + w * 0.74, y + h * 0.42);
        cairo_line_to(cr, x + w * 0.74, y + h * 0.62);
        cairo_line_to(cr, x + w, y + h * 0.86);
        cairo_line_to(cr, x + w, y + h * 0.94);
        cairo_line_to(cr, x + w * 0.7, y + h * 0.86);
        cairo_line_to(cr, x + w * 0.62, y + h);
        cairo_line_to(cr, x + w * 0.38, y + h);
        cairo_line_to(cr, x + w * 0.3, y + h * 0.86);
        cairo_line_to(cr, x, y + h * 0.94);
        cairo_line_to(cr, x, y + h * 0.86);
        cairo_line_to(cr, x + w * 0.26, y + h * 0.62);
        cairo_line_to(cr, x + w * 0.26, y + h * 0.42);
        cairo_curve_to(cr, x + w * 0.26, y + h * 0.25, x + w * 0.3, y + h * 0.1, cx, y);
        cairo_close_path(cr);
    } else if (shape == "torso") {
        // shoulders, a body and two legs with a gap between them
        const double r = std::min(w, h) * 0.25;
        cairo_new_sub_path(cr);
        // Starts with the right shoulder and ends with the left one; closing the path draws the
        // top edge between them. The legs leave a gap from 0.44 to 0.56 of the width.
        cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
        cairo_line_to(cr, x + w, y + h * 0.62);
        cairo_line_to(cr, x + w * 0.94, y + h * 0.62);
        cairo_line_to(cr, x + w * 0.94, y + h);
        cairo_line_to(cr, x + w * 0.56, y + h);
        cairo_line_to(cr, x + w * 0.56, y + h * 0.74);
        cairo_line_to(cr, x + w * 0.44, y + h * 0.74);
        cairo_line_to(cr, x + w * 0.44, y + h);
        cairo_line_to(cr, x + w * 0.06, y + h);
        cairo_line_to(cr, x + w * 0.06, y + h * 0.62);
        cairo_line_to(cr, x, y + h * 0.62);
        cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
        cairo_close_path(cr);
    } else if (shape == "hand") {
        // a hand pointing up with its index finger, the thumb to the left, three fingers folded
        const auto rounded = [cr](double rx, double ry, double rw, double rh) {
            roundedRect(cr, rx, ry, rw, rh, std::min(rw, rh) / 2);
        };
        // The parts overlap and all run the same way, so they fill as one hand: the finger reaches
        // down to 0.66 of the height, while the palm already starts at 0.4.
        rounded(x + w * 0.28, y, w * 0.24, h * 0.66);
        rounded(x + w * 0.22, y + h * 0.4, w * 0.72, h * 0.6);
        for (int k = 0; k < 3; ++k) {
            // The folded fingers are 0.18 of the width wide but 0.15 apart, so neighbours overlap
            // by 0.03 and leave no slit.
            rounded(x + w * (0.5 + 0.15 * k), y + h * 0.32, w * 0.18, h * 0.32);
        }
        rounded(x, y + h * 0.52, w * 0.4, h * 0.2);
    } else {
        // "none" ends here too when a "decor" item asks for it, as drawRecipe handles that name
        // for the main shape alone.
        throw ToolError("unknown \"shape\" \"" + shape + "\"");
    }
}

// Centres the text on the whole picture, not on the shape, with a dark shadow under it. The font
// shrinks by a tenth at a time until the text fits 84% of the width; a label that would need less
// than size 7 is left out. For a height of 100 the sizes tried are 42, 37.8, 34.02 and so on.
void drawLabel(cairo_t* cr, const std::string& label, const Colour& colour, double w, double h)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    double size = std::min(h * 0.42, 64.0);
    cairo_text_extents_t ext{};
    for (;;) {
        cairo_set_font_size(cr, size);
        // Extents belong to the current font size, so they are measured again after each change.
        cairo_text_extents(cr, label.c_str(), &ext);
        if (ext.width <= w * 0.84 || size <= 7) {
            break;
        }
        size *= 0.9;
    }
    // Too small to read: the shape and colour alone tell the asset.
    if (ext.width > w * 0.84 || size < 7) {
        // This also covers low pictures: at a height of 16 the first size is already 6.72, so
        // there is no label.
        return;
    }
    // The bearings lead from the text origin to the edge of the ink, and taking them off centres
    // the visible glyphs. With h = 100, ext.height = 20 and y_bearing = -20 the baseline is at 60
    // and the ink fills 40 to 60.
    const double tx = (w - ext.width) / 2 - ext.x_bearing;
    const double ty = (h - ext.height) / 2 - ext.y_bearing;
    const double shadow = std::max(1.0, size / 14);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_move_to(cr, tx + shadow, ty + shadow);
    cairo_show_text(cr, label.c_str());
    setColour(cr, colour);
    cairo_move_to(cr, tx, ty);
    cairo_show_text(cr, label.c_str());
}

// Cairo may call this many times for one picture, so the bytes are appended. The closure must
// point to a std::string that outlives the write.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void renderSvg(cairo_t* cr, const fs::path& svg, double w, double h)
{
#ifndef VORLUNE_ARTGEN_SVG
    (void)cr;
    (void)w;
    (void)h;
    // An entry with an SVG source fails outright here instead of falling back to a drawn shape.
    throw ToolError(svg.string() + ": this artgen was built without SVG support");
#else
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, void (*)(gpointer)> handle(rsvg_handle_new_from_file(svg.c_str(), &error),
                                                           g_object_unref);
    if (!handle) {
        // The message is copied before the GError is freed, because the text belongs to it.
        std::string message = error != nullptr ? error->message : "unreadable";
        if (error != nullptr) {
            g_error_free(error);
        }
        throw ToolError(svg.string() + ": " + message);
    }
    // The viewport makes librsvg fit the document to the picture, so the same source serves both
    // the 1x and the doubled size.
    const RsvgRectangle viewport{0, 0, w, h};
    if (!rsvg_handle_render_document(handle.get(), cr, &viewport, &error)) {
        std::string message = error != nullptr ? error->message : "cannot be drawn";
        if (error != nullptr) {
            g_error_free(error);
        }
        throw ToolError(svg.string() + ": " + message);
    }
#endif
}

// Here w and h are already multiplied by the scale, while lengths in the recipe are pixels of the
// 1x picture and are multiplied where they are used.
void drawRecipe(cairo_t* cr, const Record& recipe, const std::string& path, int w, int h, int scale,
                const fs::path& svg)
{
    const std::string shape = engine::getString(recipe, "shape", "roundrect");
    // Mirrors everything drawn from here on, the label included. The flip is set before the turn,
    // so points are turned first and then mirrored: a clockwise turn shows as a counterclockwise
    // one when both are given.
    if (engine::getBool(recipe, "flipX")) {
        cairo_translate(cr, w, 0);
        cairo_scale(cr, -1, 1);
    }
    if (const double turn = engine::getNumber(recipe, "rotate", 0); turn != 0) {
        // Moves the origin to the centre and back, so the picture turns about its middle; positive
        // angles are clockwise. The surface does not grow, so corners turned beyond its edge are
        // cut off.
        cairo_translate(cr, w / 2.0, h / 2.0);
        cairo_rotate(cr, turn * M_PI / 180.0);
        cairo_translate(cr, -w / 2.0, -h / 2.0);
    }
    // An SVG replaces the whole recipe drawing: shape, details, outline and label are skipped,
    // though the flip and turn still apply.
    if (!svg.empty()) {
        renderSvg(cr, svg, w, h);
        return;
    }
    if (shape == "none") {
        return;
    }
    const Colour fill = colourField(recipe, "fill", colourOfPath(path));
    // Both fallbacks come from the fill, so setting "fill" alone recolours the whole picture in
    // matching shades.
    const Colour fill2 = colourField(recipe, "fill2", scaled(fill, 0.72));
    const Colour outline = colourField(recipe, "outline", scaled(fill, 0.45));
    // A twenty-fourth of the shorter side, in 1x pixels and at least 1. A 48 pixel picture at
    // scale 2 has w = 96: 96 / 24 / 2 = 2, and the next line makes it 4 real pixels.
    const double defaultLine = std::max(1.0, std::min(w, h) / 24.0 / scale);
    const double line = engine::getNumber(recipe, "outlineWidth", defaultLine) * scale;
    // A rectangle without outline covers its picture to the edges, so maps that wrap (a planet's surface) or tile
    // carry no half-covered border column.
    const double inset = shape == "rect" && line <= 0 ? 0.0 : line / 2 + 0.5;
    // A stroke lies half on each side of its path, so the shape is drawn in by half the line plus
    // half a pixel. With a line of 4 the inset is 2.5, and the outer edge of the stroke is at 0.5.
    shapePath(cr, shape, inset, inset, w - 2 * inset, h - 2 * inset);
    if (shape == "frame") {
        // A frame gets a faint flat filling at 30% of the fill's alpha, so its border stands out.
        Colour inner = fill;
        inner.a *= 0.3;
        setColour(cr, inner);
    } else {
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgba(gradient, 0, fill.r, fill.g, fill.b, fill.a);
        cairo_pattern_add_color_stop_rgba(gradient, 1, fill2.r, fill2.g, fill2.b, fill2.a);
        cairo_set_source(cr, gradient);
        // The context holds its own reference to the pattern, so this gives up ours and the
        // gradient stays usable.
        cairo_pattern_destroy(gradient);
    }
    // Keeps the path, which is needed again as the clip for the details or for the outline.
    cairo_fill_preserve(cr);
    // Details inside the shape (a caption band, a socket, a clock hand), in pixels of the 1x picture.
    const Record decor = engine::getArray(recipe, "decor");
    if (!decor.empty()) {
        cairo_save(cr);
        // Details are cut off at the edge of the shape. The surrounding save and restore limit
        // this clip, and the changed operator, to the details; otherwise the outline would lose
        // its outer half.
        cairo_clip_preserve(cr);
        for (const Record& item : decor) {
            const Record rect = engine::getArray(item, "rect");
            if (rect.size() != 4) {
                throw ToolError("a \"decor\" item needs \"rect\": [x, y, width, height]");
            }
            // Drops the shape left by the clip call, which would be filled again along with the
            // first detail.
            cairo_new_path(cr);
            shapePath(cr, engine::getString(item, "shape", "rect"), rect[0].get<double>() * scale,
                      rect[1].get<double>() * scale, rect[2].get<double>() * scale, rect[3].get<double>() * scale);
            const Colour colour = colourField(item, "fill", scaled(fill, 0.6));
            // a fully transparent detail cuts a hole, so a one-colour silhouette keeps its gaps when tinted
            cairo_set_operator(cr, colour.a == 0 ? CAIRO_OPERATOR_CLEAR : CAIRO_OPERATOR_OVER);
            setColour(cr, colour);
            cairo_fill(cr);
        }
        cairo_restore(cr);
        // The current path is not part of what cairo_restore brings back, so the shape is built
        // again for the outline.
        shapePath(cr, shape, inset, inset, w - 2 * inset, h - 2 * inset);
    }
    if (line > 0) {
        setColour(cr, outline);
        cairo_set_line_width(cr, shape == "frame" ? line * 2 : line);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    // Without an outline the filled shape is still the current path; it is dropped before the
    // text.
    cairo_new_path(cr);
    // A missing label falls back to the file name, while an explicit "" asks for none.
    const std::string label = engine::getString(recipe, "label", defaultLabel(path));
    if (!label.empty()) {
        drawLabel(cr, label, colourField(recipe, "labelColor", Colour{1, 1, 1, 1}), w, h);
    }
}

using SurfacePtr = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;
using ContextPtr = std::unique_ptr<cairo_t, void (*)(cairo_t*)>;

// The surface starts fully transparent. Cairo reports a failed creation through an error surface
// instead of null, and the status check before encoding then catches it.
SurfacePtr newSurface(int w, int h)
{
    return SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), cairo_surface_destroy);
}

} // namespace

std::string paintImage(const Record& recipe, const std::string& path, int scale, const fs::path& svg)
{
    const int w = static_cast<int>(recipe["size"][0].get<int64_t>()) * scale;
    const int h = static_cast<int>(recipe["size"][1].get<int64_t>()) * scale;
    SurfacePtr surface = newSurface(w, h);
    ContextPtr context(cairo_create(surface.get()), cairo_destroy);
    cairo_set_antialias(context.get(), CAIRO_ANTIALIAS_GOOD);
    drawRecipe(context.get(), recipe, path, w, h, scale, svg);
    // The path decides the format as well as the default colour and label.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0) {
        // encodeJpeg sees the surface but not the context, so drawing errors have to be caught
        // here; finishPng does this itself for PNG.
        if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) {
            throw ToolError(std::string("drawing failed: ") + cairo_status_to_string(cairo_status(context.get())));
        }
        return encodeJpeg(surface.get());
    }
    return finishPng(surface.get(), context.get());
}

// Draws the picture once and cuts the pieces out of it, so gradient and outline run on across the
// joints, which separate drawings would not give. The pairs of path and PNG bytes follow the order
// of "pieces".
std::vector<std::pair<std::string, std::string>> paintSlices(const Record& recipe)
{
    const int w = static_cast<int>(recipe["size"][0].get<int64_t>());
    const int h = static_cast<int>(recipe["size"][1].get<int64_t>());
    SurfacePtr whole = newSurface(w, h);
    {
        ContextPtr context(cairo_create(whole.get()), cairo_destroy);
        cairo_set_antialias(context.get(), CAIRO_ANTIALIAS_GOOD);
        // Works on a copy because the recipe is const. A label is drawn only on request, as the
        // default one would be cut apart by the pieces.
        Record drawn = recipe;
        if (!drawn.contains("label")) {
            drawn["label"] = "";
        }
        // The "name" stands in for the path, so it picks the default colour shared by all pieces.
        drawRecipe(context.get(), drawn, engine::getString(recipe, "name"), w, h, 1, {});
        cairo_surface_flush(whole.get());
        if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) {
            throw ToolError(std::string("drawing failed: ") + cairo_status_to_string(cairo_status(context.get())));
        }
    }
    std::vector<std::pair<std::string, std::string>> pieces;
    for (const Record& piece : engine::getArray(recipe, "pieces")) {
        const Record rect = piece["rect"];
        const int px = static_cast<int>(rect[0].get<int64_t>());
        const int py = static_cast<int>(rect[1].get<int64_t>());
        const int pw = static_cast<int>(rect[2].get<int64_t>());
        const int ph = static_cast<int>(rect[3].get<int64_t>());
        SurfacePtr cut = newSurface(pw, ph);
        ContextPtr context(cairo_create(cut.get()), cairo_destroy);
        // Shifting the source left and up brings the corner of the piece to the origin: for the
        // rect [60, 0, 40, 50] the pixel at (60, 0) lands on (0, 0). Whole-pixel shifts need no
        // blending between neighbours.
        cairo_set_source_surface(context.get(), whole.get(), -px, -py);
        // Copies colour and alpha as they are instead of blending them over the new surface.
        cairo_set_operator(context.get(), CAIRO_OPERATOR_SOURCE);
        cairo_paint(context.get());
        pieces.emplace_back(piece["path"].get<std::string>(), finishPng(cut.get(), context.get()));
    }
    return pieces;
}

// The shared last step for PNG output: it completes pending drawing, checks the context and
// collects the encoded bytes through appendBytes.
std::string finishPng(cairo_surface_t* surface, cairo_t* cr)
{
    cairo_surface_flush(surface);
    // A Cairo context keeps its first error and ignores later drawing, so this one test covers all
    // the calls made on it before.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        throw ToolError(std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr)));
    }
    std::string png;
    if (cairo_surface_write_to_png_stream(surface, appendBytes, &png) != CAIRO_STATUS_SUCCESS) {
        throw ToolError("PNG encoding failed");
    }
    return png;
}

} // namespace tools
