/*
 * Builds a placeholder skeleton from one recipe as three separate products: the skeleton record,
 * the atlas text and the page image. They are never compared with each other; they fit together
 * because each takes its measures from figureOf and uses the same part names, "body", "head" and
 * "arm". Animations pass through two stages: motionFor turns a name into tracks that know nothing
 * of file versions, then animationRecord and writeCurve put those into the recipe's format.
 * checkSkeletonRecipe has to pass before the builders run, since they read the recipe without
 * repeating its checks. makeSkeleton ties the builders together and writes the results.
 */
#include "artgen/Skeletons.hpp"

#include "artgen/Painter.hpp"

#include "Utils/FileUtils.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace tools {

namespace {

const char* const kHeadFill = "#f2d16b";
const char* const kArmFill = "#4fb3d9";

enum class Version { Legacy, V38, V40 };

Version versionOf(const Record& recipe)
{
    // Any string other than "3.8" and "4.0" silently becomes Legacy here; rejecting a mistyped
    // version is left to checkSkeletonRecipe.
    const std::string v = engine::getString(recipe, "version", "3.x");
    return v == "3.8" ? Version::V38 : v == "4.0" ? Version::V40 : Version::Legacy;
}

// The figure's parts in skeleton units (one unit is one page pixel) and where they lie in the page.
struct Figure {
    int w = 80, h = 110;
    int head = 48;
    int armLength = 64, armThickness = 14;
    int bodyX = 1, bodyY = 1, headX = 0, headY = 1, armX = 0, armY = 0;
    int pageW = 0, pageH = 0;
};

// Derives every measure from the body's size, so the record, atlas and page can each call this and
// get identical numbers. A recipe without a two-element "size" keeps the default body of 80 by
// 110.
Figure figureOf(const Record& recipe)
{
    Figure f;
    const Record size = engine::getArray(recipe, "size");
    if (size.size() == 2) {
        f.w = static_cast<int>(size[0].get<int64_t>());
        f.h = static_cast<int>(size[1].get<int64_t>());
    }
    // The floor of 4 keeps a part visible on the smallest bodies: at width 8 the arm's thickness
    // would round from 1.44 to 1. At width 80 the results are head 48, arm length 64 and thickness
    // 14.
    f.head = std::max(4, static_cast<int>(std::lround(f.w * 0.6)));
    f.armLength = std::max(4, static_cast<int>(std::lround(f.w * 0.8)));
    f.armThickness = std::max(4, static_cast<int>(std::lround(f.w * 0.18)));
    // The body fills the left column, with the head above the arm in the right one. The empty
    // pixels between the parts and along the page edge keep linear filtering from picking up a
    // neighbour's colour.
    f.headX = f.bodyX + f.w + 2;
    f.armX = f.headX;
    f.armY = f.headY + f.head + 2;
    // The right column is as wide as its wider part. For the default body the page is 83 + 64 + 1
    // = 148 wide and max(111, 51 + 14) + 1 = 112 high.
    f.pageW = f.headX + std::max(f.head, f.armLength) + 1;
    f.pageH = std::max(f.bodyY + f.h, f.armY + f.armThickness) + 1;
    return f;
}

std::string stemOf(const std::string& path)
{
    return fs::path(path).stem().string();
}

// The entry's animation set when it names one ("unit", "building", "ship"); empty for a list of names.
std::string animationSet(const Record& recipe)
{
    const Record* set = engine::findField(recipe, "animations");
    return set && set->is_string() ? set->get<std::string>() : "";
}

// Only the bare file name goes into the atlas, without a folder, and it has to match the page path
// made by skeletonOutputs: "units/tank.json" gives "tank.png".
std::string pageName(const Record& recipe)
{
    return stemOf(engine::getString(recipe, "path")) + ".png";
}

// ---- animations ----

enum class Curve { Linear, Stepped, Ease };

// One key of a track. A bone key fills `values` and leaves `color` empty, a slot key does the
// reverse, and `curve` describes the way to the following key, so it has no effect on a track's
// last key.
struct Key {
    double time = 0;
    // One angle in degrees for "rotate", two numbers (x, y) for "translate" and "scale".
    // animationRecord indexes these without checking the count.
    std::vector<double> values;
    std::string color;
    Curve curve = Curve::Linear;
};

// All keys of one property of one target, in rising time order. `kind` decides both how the values
// are written and whether `target` is looked up among the bones or the slots.
struct Track {
    // "rotate", "translate", "scale" on a bone, "color" on a slot.
    std::string kind;
    std::string target;
    std::vector<Key> keys;
};

using Motion = std::vector<Track>;

Key at(double time, std::vector<double> values, Curve curve = Curve::Linear)
{
    return Key{time, std::move(values), {}, curve};
}

Key colorAt(double time, const char* color, Curve curve = Curve::Linear)
{
    return Key{time, {}, color, curve};
}

bool startsWith(const std::string& text, const char* head)
{
    return text.rfind(head, 0) == 0;
}

// One plain motion per kind of animation, so each name is told apart on screen; `figure` is the recipe's
// animation set ("unit", "building", "ship", or empty for a list of names).
Motion motionFor(const std::string& name, const Figure& f, const std::string& figure)
{
    // Values are offsets from the setup pose, not absolute positions: an arm angle of 0 means the
    // 35 degrees set in skeletonRecord, and a scale of 1 means unchanged. Distances are fractions
    // of the body's size so that small and large figures move alike. The first matching test wins,
    // which matters where a prefix and an exact name could both apply.
    const double w = static_cast<double>(f.w), h = static_cast<double>(f.h);
    // The last keys do not return to the start, so the figure stays toppled with its head faded
    // out once the animation ends. The other one-way motions are the landing gear and "open".
    if (name == "death" || name == "shield_broken") {
        return {{"rotate", "body", {at(0, {0}, Curve::Ease), at(0.8, {-80})}},
                {"color", "head", {colorAt(0, "ffffffff"), colorAt(1, "ffffff00")}}};
    }
    if (startsWith(name, "damage") || name == "defence") {
        return {
            {"color", "body", {colorAt(0, "ff5050ff", Curve::Stepped), colorAt(0.15, "ffffffff")}},
            {"translate", "body", {at(0, {0, 0}, Curve::Ease), at(0.2, {-0.08 * w, 0}, Curve::Ease), at(0.4, {0, 0})}}};
    }
    if (name == "heal" || name == "repair") {
        return {{"color", "body", {colorAt(0, "ffffffff"), colorAt(0.3, "80ff80ff"), colorAt(0.6, "ffffffff")}}};
    }
    if (name == "invisible" || name == "scan") {
        Motion m;
        for (const char* slot : {"body", "head", "arm"}) {
            // Colours are RRGGBBAA in hex. The middle key's alpha of 59 is 89 of 255, so each part
            // drops to about 35 percent opacity and comes back.
            m.push_back({"color", slot, {colorAt(0, "ffffffff"), colorAt(0.5, "ffffff59"), colorAt(1, "ffffffff")}});
        }
        return m;
    }
    if (startsWith(name, "walk")) {
        const double d = name == "walk" ? 0.8 : 1.0;
        return {
            {"rotate",
             "body",
             {at(0, {0}, Curve::Ease), at(d / 4, {6}, Curve::Ease), at(3 * d / 4, {-6}, Curve::Ease), at(d, {0})}},
            {"translate", "root", {at(0, {0, 0}, Curve::Ease), at(d / 2, {0, 0.04 * h}, Curve::Ease), at(d, {0, 0})}}};
    }
    if (name == "flight_left" || name == "flight_right") {
        // The side flips both tracks together. For "flight_left" it is -1, so the body turns by
        // +10 degrees, which is counter-clockwise, while the root shifts left by a tenth of the
        // width.
        const double side = name == "flight_left" ? -1.0 : 1.0;
        return {{"rotate", "body", {at(0, {0}, Curve::Ease), at(0.5, {-10 * side}, Curve::Ease), at(1, {0})}},
                {"translate",
                 "root",
                 {at(0, {0, 0}, Curve::Ease), at(0.5, {0.1 * w * side, 0}, Curve::Ease), at(1, {0, 0})}}};
    }
    if (name == "landing_gear_on" || name == "landing_gear_off") {
        // One formula serves both directions, because -60 - from gives the opposite end: "on" runs
        // from 0 to -60 and "off" from -60 to -60 + 60 = 0.
        const double from = name == "landing_gear_on" ? 0.0 : -60.0;
        return {{"rotate", "arm", {at(0, {from}, Curve::Ease), at(0.6, {-60 - from})}}};
    }
    if (startsWith(name, "attack") || startsWith(name, "tap_") || name == "claw" || name == "bang" ||
        name == "lightning" || name == "sniper" || name == "top_bolids") {
        // The stepped first key holds the arm still until 0.1 s, when it snaps to -45 degrees; it
        // then swings to 25 and settles back. A linear first key would turn the snap into a slow
        // wind-up.
        Motion m = {
            {"rotate", "arm", {at(0, {0}, Curve::Stepped), at(0.1, {-45}, Curve::Ease), at(0.4, {25}), at(0.7, {0})}}};
        if (name == "bang" || name == "lightning") {
            m.push_back(
                {"scale", "body", {at(0, {1, 1}, Curve::Ease), at(0.35, {1.4, 1.4}, Curve::Ease), at(0.7, {1, 1})}});
        }
        return m;
    }
    if (name == "open") {
        // A box's lid lifts off and tips back.
        return {{"translate",
                 "head",
                 {at(0, {0, 0}, Curve::Ease), at(0.6, {0, 0.6 * h}, Curve::Ease), at(1.2, {0.2 * w, 0.7 * h})}},
                {"rotate", "head", {at(0, {0}, Curve::Ease), at(1.2, {-35})}}};
    }
    if (name == "idle" && figure == "building") {
        // A building stands still; only its sign rocks, so a planet full of buildings at rest changes little of
        // the screen from frame to frame.
        return {{"rotate",
                 "head",
                 {at(0, {0}, Curve::Ease), at(0.75, {5}, Curve::Ease), at(2.25, {-5}, Curve::Ease), at(3, {0})}}};
    }
    // idle and everything else: a slow breath.
    return {{"translate", "body", {at(0, {0, 0}, Curve::Ease), at(0.5, {0, 0.05 * h}, Curve::Ease), at(1, {0, 0})}},
            {"rotate", "head", {at(0, {0}, Curve::Ease), at(0.5, {8}, Curve::Ease), at(1, {0})}}};
}

// The curve of key `i` to the next one, in the version's own form.
void writeCurve(Record& out, const Track& track, size_t i, Version version)
{
    // The last key has no following key to ease towards. Returning here also keeps the read of key
    // i + 1 further down within the track.
    if (i + 1 >= track.keys.size()) {
        return;
    }
    const Key& key = track.keys[i];
    if (key.curve == Curve::Stepped) {
        out["curve"] = "stepped";
        return;
    }
    if (key.curve != Curve::Ease) {
        return;
    }
    // Control points relative to the span between two keys, as x1, y1, x2, y2 from 0 to 1. One set
    // of four covers every value of the key.
    if (version == Version::Legacy) {
        out["curve"] = Record::array({0.25, 0, 0.75, 1});
    } else if (version == Version::V38) {
        // The same curve as the array form, spread over separate fields. The two left out, "c2"
        // and "c4", default to 0 and 1 in this format, which are the values wanted.
        out["curve"] = 0.25;
        out["c3"] = 0.75;
    } else {
        // Absolute control points, four numbers per value.
        const Key& next = track.keys[i + 1];
        // Times here are in seconds and values in the track's own units. Easing y from 0 at 0 s to
        // 5.5 at 0.5 s adds 0.125, 0, 0.375, 5.5. The numbers come from `values`, which colour
        // keys leave empty, so colour tracks use only linear or stepped keys.
        const double t0 = key.time, dt = next.time - key.time;
        Record curve = Record::array();
        for (size_t v = 0; v < key.values.size(); ++v) {
            curve.push_back(t0 + 0.25 * dt);
            curve.push_back(key.values[v]);
            curve.push_back(t0 + 0.75 * dt);
            curve.push_back(next.values[v]);
        }
        out["curve"] = curve;
    }
}

Record animationRecord(const Motion& motion, Version version)
{
    // Tracks are regrouped by target, then by kind, so a rotation and a translation of the same
    // bone end up side by side under that bone. Two tracks with the same target and kind would not
    // merge: the later one replaces the earlier.
    Record bones = Record::object();
    Record slots = Record::object();
    for (const Track& track : motion) {
        Record keys = Record::array();
        for (size_t i = 0; i < track.keys.size(); ++i) {
            const Key& k = track.keys[i];
            Record key = {{"time", k.time}};
            if (track.kind == "color") {
                key["color"] = k.color;
            } else if (track.kind == "rotate") {
                // Version 4.0 renamed two things this function writes: the angle of a rotation key
                // became "value", and the colour timeline of a slot became "rgba". Keys inside
                // that timeline still call their field "color".
                key[version == Version::V40 ? "value" : "angle"] = k.values[0];
            } else {
                key["x"] = k.values[0];
                key["y"] = k.values[1];
            }
            writeCurve(key, track, i, version);
            keys.push_back(std::move(key));
        }
        if (track.kind == "color") {
            slots[track.target][version == Version::V40 ? "rgba" : "color"] = std::move(keys);
        } else {
            bones[track.target][track.kind] = std::move(keys);
        }
    }
    Record animation = Record::object();
    // Empty groups are left out, so a motion made only of colour tracks has no "bones" field at
    // all.
    if (!bones.empty()) {
        animation["bones"] = std::move(bones);
    }
    if (!slots.empty()) {
        animation["slots"] = std::move(slots);
    }
    return animation;
}

// Resolves either form of "animations" to a plain list. An unknown set name, a missing field and a
// field of another type all give an empty list, which checkSkeletonRecipe reports as an error.
// List elements that are not strings are skipped.
std::vector<std::string> animationNames(const Record& recipe)
{
    const Record* field = engine::findField(recipe, "animations");
    if (field != nullptr && field->is_string()) {
        return skeletonAnimationSet(field->get<std::string>());
    }
    std::vector<std::string> names;
    if (field != nullptr && field->is_array()) {
        for (const Record& n : *field) {
            if (n.is_string()) {
                names.push_back(n.get<std::string>());
            }
        }
    }
    return names;
}

// ---- the page ----

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length)
{
    auto* source = static_cast<std::string_view*>(closure);
    // Cairo expects exactly `length` bytes or a failure, so a short remainder is an error rather
    // than a partial read.
    if (source->size() < length) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::copy(source->begin(), source->begin() + length, data);
    source->remove_prefix(length);
    return CAIRO_STATUS_SUCCESS;
}

using Surface = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;

Surface decodePng(const std::string& png)
{
    // Cairo reads the whole stream during this call, so the local view may go out of scope
    // afterwards. Bad data yields a surface in an error state, not a null pointer, so callers have
    // to ask for its status.
    std::string_view source = png;
    return Surface(cairo_image_surface_create_from_png_stream(readBytes, &source), cairo_surface_destroy);
}

} // namespace

std::vector<std::string> skeletonAnimationSet(const std::string& name)
{
    if (name == "unit" || name == "building") {
        return {"idle",    "walk",   "walk2", "death",     "damage", "attack1", "attack2",
                "defence", "repair", "heal",  "invisible", "scan",   "claw"};
    }
    if (name == "ship") {
        return {"flight_left",     "flight_right", "flight_straight", "idle",          "landing_gear_off",
                "landing_gear_on", "tap_angar",    "tap_engine",      "tap_generator", "tap_konverter",
                "tap_storage",     "tap_windows",  "top_bolids"};
    }
    return {};
}

void checkSkeletonRecipe(const Record& recipe, const std::string& where)
{
    const std::string path = engine::getString(recipe, "path");
    if (fs::path(path).extension() != ".json") {
        throw ToolError(where + ": \"" + path + "\" must end in .json");
    }
    const std::string version = engine::getString(recipe, "version", "3.x");
    if (version != "3.x" && version != "3.8" && version != "4.0") {
        throw ToolError(where + ": \"version\" must be \"3.x\", \"3.8\" or \"4.0\", not \"" + version + "\"");
    }
    const std::vector<std::string> names = animationNames(recipe);
    if (names.empty()) {
        throw ToolError(where + ": \"animations\" must be \"unit\", \"building\", \"ship\" or a list of names");
    }
    // Animations are stored by name in the record, so a repeated name would quietly overwrite the
    // first entry instead of producing two.
    if (std::set<std::string>(names.begin(), names.end()).size() != names.size()) {
        throw ToolError(where + ": \"animations\" names an animation twice");
    }
    for (const char* part : {"body", "head", "arm"}) {
        if (const Record* own = engine::findField(recipe, part); own && !own->is_object()) {
            throw ToolError(where + ": \"" + part + "\" must be a record of image fields");
        }
    }
    if (const Record* size = engine::findField(recipe, "size")) {
        // The type tests come first, so the numbers are read only once both are known to be
        // integers. The upper limit also bounds the page: a width of 1024 gives 1027 + 819 + 1 =
        // 1847 pixels.
        const bool ok = size->is_array() && size->size() == 2 && (*size)[0].is_number_integer() &&
                        (*size)[1].is_number_integer() && (*size)[0].get<int64_t>() >= 8 &&
                        (*size)[1].get<int64_t>() >= 8 && (*size)[0].get<int64_t>() <= 1024 &&
                        (*size)[1].get<int64_t>() <= 1024;
        if (!ok) {
            throw ToolError(where + ": \"size\" must be [width, height] of the body, 8 to 1024");
        }
    }
}

std::vector<std::string> skeletonOutputs(const std::string& path, const std::string& atlas)
{
    const fs::path p(path);
    const std::string base = (p.parent_path() / p.stem()).generic_string();
    const std::string atlasPath = atlas.empty() ? base + ".atlas" : (p.parent_path() / atlas).generic_string();
    // The order is fixed: makeSkeleton picks the skeleton, atlas and page by index 0, 1 and 2.
    return {path, atlasPath, base + ".png"};
}

Record skeletonRecord(const Record& recipe)
{
    const Version version = versionOf(recipe);
    const Figure f = figureOf(recipe);
    const double w = static_cast<double>(f.w), h = static_cast<double>(f.h), head = static_cast<double>(f.head);
    const char* spine = version == Version::V40 ? "4.0.64" : version == Version::V38 ? "3.8.99" : "3.6.53";

    Record root = Record::object();
    // The hash comes from the recipe's text, so it changes with any edit to the recipe and is
    // otherwise stable. The bounds put the feet at y 0 and the body's middle at x 0; for width 80
    // they start at -40 and span 40 + 24 + 64 = 128, enough for an arm held straight out.
    root["skeleton"] = {
        {"hash", sha256Hex(recipe.dump()).substr(0, 22)},      {"spine", spine},     {"x", -w / 2},   {"y", 0},
        {"width", std::max(w / 2 + 0.3 * w + f.armLength, w)}, {"height", h + head}, {"images", "./"}};
    // Lopsided on purpose: the head leans right and the arm points up to the right.
    root["bones"] = Record::array({
        {{"name", "root"}},
        {{"name", "body"}, {"parent", "root"}, {"length", h}, {"rotation", 0}},
        {{"name", "head"}, {"parent", "body"}, {"x", 0.2 * w}, {"y", h + 0.3 * head}},
        {{"name", "arm"},
         {"parent", "body"},
         {"x", 0.3 * w},
         {"y", 0.65 * h},
         {"rotation", 35},
         {"length", f.armLength}},
        {{"name", "firepoint"}, {"parent", "arm"}, {"x", f.armLength}},
    });
    // Slot order is drawing order, back to front: the arm covers the body and the head covers
    // both. The "firepoint" slot has no attachment and draws nothing; its bone sits at the arm's
    // tip and so follows the arm's swing.
    root["slots"] = Record::array({
        {{"name", "body"}, {"bone", "body"}, {"attachment", "body"}},
        {{"name", "arm"}, {"bone", "arm"}, {"attachment", "arm"}},
        {{"name", "head"}, {"bone", "head"}, {"attachment", "head"}},
        {{"name", "firepoint"}, {"bone", "firepoint"}},
    });
    // An image is centred on its bone unless moved. Raising the body by half its height puts its
    // feet on the root, and shifting the arm by half its length makes it turn about the shoulder.
    // Dividing by 2.0 keeps the half pixel of an odd length, 65 giving 32.5.
    const Record attachments = {
        {"body", {{"body", {{"y", h / 2}, {"width", f.w}, {"height", f.h}}}}},
        {"head", {{"head", {{"width", f.head}, {"height", f.head}}}}},
        {"arm", {{"arm", {{"x", f.armLength / 2.0}, {"width", f.armLength}, {"height", f.armThickness}}}}},
    };
    // The older format keys skins by name in an object; from 3.8 on they are a list of records
    // that carry their names.
    if (version == Version::Legacy) {
        root["skins"] = {{"default", attachments}};
    } else {
        root["skins"] = Record::array({{{"name", "default"}, {"attachments", attachments}}});
    }
    Record animations = Record::object();
    const std::string figure = animationSet(recipe);
    for (const std::string& name : animationNames(recipe)) {
        animations[name] = animationRecord(motionFor(name, f, figure), version);
    }
    root["animations"] = std::move(animations);
    return root;
}

std::string skeletonAtlas(const Record& recipe)
{
    const Figure f = figureOf(recipe);
    struct Region {
        const char* name;
        int x, y, w, h;
    };
    // Names must equal the attachment names in skeletonRecord, because the runtime finds a region
    // by them. The rectangles are the places where skeletonPage paints.
    const Region regions[] = {{"body", f.bodyX, f.bodyY, f.w, f.h},
                              {"head", f.headX, f.headY, f.head, f.head},
                              {"arm", f.armX, f.armY, f.armLength, f.armThickness}};
    std::ostringstream out;
    if (versionOf(recipe) == Version::V40) {
        out << pageName(recipe) << "\n\tsize: " << f.pageW << ", " << f.pageH << "\n\tfilter: Linear, Linear\n";
        for (const Region& r : regions) {
            out << r.name << "\n\tbounds: " << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "\n";
        }
        return out.str();
    }
    // 3.8 shares this older layout with Legacy. "orig" equals "size" and the offset is zero
    // because parts are packed untrimmed, with no transparent border cut away.
    out << "\n"
        << pageName(recipe) << "\nsize: " << f.pageW << "," << f.pageH
        << "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (const Region& r : regions) {
        out << r.name << "\n  rotate: false\n  xy: " << r.x << ", " << r.y << "\n  size: " << r.w << ", " << r.h
            << "\n  orig: " << r.w << ", " << r.h << "\n  offset: 0, 0\n  index: -1\n";
    }
    return out.str();
}

// The entry's own drawing of a part ("body", "head", "arm"): every image field but the size, which the figure
// fixes.
void drawPartAsAsked(Record& part, const Record& recipe, const char* name)
{
    const Record* own = engine::findField(recipe, name);
    if (!own) {
        return;
    }
    // Each field replaces the default of the same name as a whole, so a "decor" list given here
    // takes the place of the built-in one instead of adding to it. Defaults the entry doesn't
    // mention stay.
    for (const auto& [key, value] : own->items()) {
        if (key != "size" && key != "path") {
            part[key] = value;
        }
    }
}

std::string skeletonPage(const Record& recipe)
{
    const Figure f = figureOf(recipe);
    const std::string path = engine::getString(recipe, "path");
    // The art carries no text: the shape and colour tell what it is.
    Record body = {{"size", {f.w, f.h}}, {"shape", "roundrect"}, {"label", ""}};
    if (const Record* value = engine::findField(recipe, "fill")) {
        body["fill"] = *value;
    }
    Record head = {
        {"size", {f.head, f.head}}, {"shape", "circle"}, {"fill", kHeadFill}, {"fill2", kHeadFill}, {"label", ""}};
    const std::string figure = animationSet(recipe);
    // Turns fractional coordinates into whole pixels and keeps thin details at least one pixel
    // thick: on a head of 5 the mouth's height of 0.35 would otherwise round to 0.
    const auto box = [](double x, double y, double w, double h) {
        return Record::array(
            {std::lround(x), std::lround(y), std::max(1L, std::lround(w)), std::max(1L, std::lround(h))});
    };
    if (figure == "ship") {
        // a steel hull with its cockpit and a row of portholes, and a gun barrel where the arm goes
        body["shape"] = "hull";
        // The steel colours apply only when the recipe gives no "fill" of its own, which was
        // copied into `body` above.
        if (!body.contains("fill")) {
            body["fill"] = "#a8b4c4";
            body["fill2"] = "#5a6678";
        }
        Record decor = Record::array();
        decor.push_back(
            {{"shape", "ellipse"}, {"rect", box(f.w * 0.34, f.h * 0.16, f.w * 0.28, f.h * 0.3)}, {"fill", "#bfe8ff"}});
        // Three portholes start at 0.28, 0.44 and 0.60 of the width, at x 22, 35 and 48 for width
        // 80. Both sides of each box use the height, so they stay round on a wide hull.
        for (int k = 0; k < 3; ++k) {
            decor.push_back({{"shape", "circle"},
                             {"rect", box(f.w * (0.28 + 0.16 * k), f.h * 0.55, f.h * 0.14, f.h * 0.14)},
                             {"fill", "#bfe8ff"}});
        }
        decor.push_back({{"rect", box(0, f.h * 0.76, f.w, f.h * 0.06)}, {"fill", "#2b2002"}});
        body["decor"] = decor;
        head["shape"] = "none";
    } else if (figure == "unit") {
        // a body on two legs with a belt, under a face
        body["shape"] = "torso";
        body["decor"] =
            Record::array({{{"rect", box(0, f.h * 0.54, f.w, f.h * 0.07)}, {"fill", "#2b2002"}},
                           {{"rect", box(f.w * 0.42, f.h * 0.52, f.w * 0.16, f.h * 0.11)}, {"fill", "#c9a030"}}});
        head["decor"] = Record::array(
            {{{"shape", "circle"},
              {"rect", box(f.head * 0.25, f.head * 0.32, f.head * 0.16, f.head * 0.2)},
              {"fill", "#1a1a1a"}},
             {{"shape", "circle"},
              {"rect", box(f.head * 0.6, f.head * 0.32, f.head * 0.16, f.head * 0.2)},
              {"fill", "#1a1a1a"}},
             {{"rect", box(f.head * 0.35, f.head * 0.68, f.head * 0.32, f.head * 0.07)}, {"fill", "#6a2a1a"}}});
    }
    Record arm = {{"size", {f.armLength, f.armThickness}},
                  {"shape", "rect"},
                  {"fill", kArmFill},
                  {"fill2", kArmFill},
                  {"label", ""}};
    if (figure == "ship") {
        arm["fill"] = "#5a6270";
        arm["fill2"] = "#2a3038";
        arm["outline"] = "#1a1e24";
    }
    // The overrides come after all defaults, including those of the figure, so that the entry's
    // own fields win.
    drawPartAsAsked(body, recipe, "body");
    drawPartAsAsked(head, recipe, "head");
    drawPartAsAsked(arm, recipe, "arm");

    Surface page(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, f.pageW, f.pageH), cairo_surface_destroy);
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> context(cairo_create(page.get()), cairo_destroy);
    cairo_t* cr = context.get();
    const struct {
        const Record& recipe;
        int x, y;
    } parts[] = {{body, f.bodyX, f.bodyY}, {head, f.headX, f.headY}, {arm, f.armX, f.armY}};
    for (const auto& part : parts) {
        // The path ends in .json, so paintImage returns PNG bytes, as decodePng needs. Scale 1
        // keeps one pixel per skeleton unit, matching the atlas rectangles.
        Surface picture = decodePng(paintImage(part.recipe, path, 1, {}));
        if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) {
            throw ToolError("a skeleton part could not be drawn");
        }
        // Outside its own bounds a source surface counts as transparent, so painting over the
        // whole page leaves the parts drawn earlier untouched.
        cairo_set_source_surface(cr, picture.get(), part.x, part.y);
        cairo_paint(cr);
    }
    return finishPng(page.get(), cr);
}

// Expects a recipe that has passed checkSkeletonRecipe. The skeleton is written first, and a
// failure there throws before the atlas or page is touched.
void makeSkeleton(const Record& recipe, const fs::path& outDir)
{
    const std::vector<std::string> outputs =
        skeletonOutputs(engine::getString(recipe, "path"), engine::getString(recipe, "atlas"));
    const fs::path json = outDir / outputs[0];
    std::error_code ec;
    fs::create_directories(json.parent_path(), ec);
    const engine::WriteResult written = writeObjectFile(json, skeletonRecord(recipe), false);
    if (!written) {
        throw ToolError(written.error);
    }
    writeIfChanged(outDir / outputs[1], skeletonAtlas(recipe));
    writeIfChanged(outDir / outputs[2], skeletonPage(recipe));
}

} // namespace tools
