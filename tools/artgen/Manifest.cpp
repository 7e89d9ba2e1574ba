/*
 * Turns the JSON manifest into one flat list of entries, each with its own copy of the recipe, the
 * files it makes and the source it reads. The sections are taken in a fixed order, and an entry
 * passes the shared checks (object, path, size) before its section adds its own. The first fault
 * throws, so a caller gets a complete list or none. Duplicate outputs are looked for last, since
 * that needs the names of all sections together.
 */
#include "artgen/Manifest.hpp"

#include "artgen/Skeletons.hpp"

#include <set>

namespace fs = std::filesystem;

namespace tools {

namespace {

bool endsWith(const std::string& text, std::string_view tail)
{
    // The length test comes first, as the unsigned subtraction would wrap for a text shorter than
    // the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A path that stays inside its folder: relative, no "..", no empty parts.
bool isSafeRelative(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.back() == '/') {
        return false;
    }
    for (const auto& part : fs::path(path)) {
        if (part == ".." || part == "." || part.empty()) {
            return false;
        }
    }
    // Walking an fs::path treats repeated slashes as one separator, and a backslash can be an
    // ordinary character there, so both are looked for in the text itself.
    return path.find('\\') == std::string::npos && path.find("//") == std::string::npos;
}

std::string requirePath(const Record& entry, const std::string& where)
{
    const Record* path = engine::findField(entry, "path");
    if (path == nullptr || !path->is_string()) {
        throw ToolError(where + ": \"path\" is missing");
    }
    const std::string text = path->get<std::string>();
    if (!isSafeRelative(text)) {
        throw ToolError(where + ": \"" + text + "\" is not a relative path inside the resource folder");
    }
    return text;
}

void requireSize(const Record& entry, const std::string& where)
{
    const Record* size = engine::findField(entry, "size");
    // The order matters: the types are tested before get reads a number, and 64-bit reads keep a
    // huge value from wrapping into the range. The limit is for the 1x picture; at scale 2 a side
    // can reach 8192.
    const bool ok = size != nullptr && size->is_array() && size->size() == 2 && (*size)[0].is_number_integer() &&
                    (*size)[1].is_number_integer() && (*size)[0].get<int64_t>() > 0 && (*size)[1].get<int64_t>() > 0 &&
                    (*size)[0].get<int64_t>() <= 4096 && (*size)[1].get<int64_t>() <= 4096;
    if (!ok) {
        throw ToolError(where + ": \"size\" must be [width, height] in pixels, 1 to 4096");
    }
}

fs::path sourceOf(const Record& entry, const std::string& key, const fs::path& assetsDir, const std::string& where)
{
    const Record* source = engine::findField(entry, key);
    // An empty path means that the entry names no source. For an image that is fine, while a
    // "files" entry turns it into an error.
    if (source == nullptr) {
        return {};
    }
    if (!source->is_string() || !isSafeRelative(source->get<std::string>())) {
        throw ToolError(where + ": \"" + key + "\" must be a relative path inside assets/");
    }
    fs::path file = assetsDir / source->get<std::string>();
    if (!fs::is_regular_file(file)) {
        throw ToolError(where + ": source " + file.string() + " does not exist");
    }
    return file;
}

const Record& listOf(const Record& manifest, const char* key, const fs::path& file)
{
    // The result is a reference, either into the manifest or to this static list, so the manifest
    // must stay alive while the list is used. A section that is left out counts as empty.
    static const Record empty = Record::array();
    const Record* list = engine::findField(manifest, key);
    if (list == nullptr) {
        return empty;
    }
    if (!list->is_array()) {
        throw ToolError(file.string() + ": \"" + key + "\" must be a list");
    }
    return *list;
}

ArtEntry startEntry(ArtEntry::Kind kind, const char* section, size_t index, const Record& item)
{
    ArtEntry e;
    e.kind = kind;
    e.where = std::string(section) + "[" + std::to_string(index) + "]";
    e.recipe = item;
    // Checked after "where" is filled in, because the message needs it.
    if (!e.recipe.is_object()) {
        throw ToolError(e.where + ": an entry must be an object");
    }
    return e;
}

} // namespace

std::string doubledName(const std::string& path)
{
    const size_t dot = path.rfind('.');
    // A dot followed by a slash belongs to a folder, not to an extension: "a.b/c" becomes
    // "a.b/c@2x".
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) {
        return path + "@2x";
    }
    return path.substr(0, dot) + "@2x" + path.substr(dot);
}

std::vector<ArtEntry> readManifest(const fs::path& manifest, const fs::path& assetsDir)
{
    const Record root = readJsonFile(manifest);
    if (!root.is_object()) {
        throw ToolError(manifest.string() + ": the manifest must be an object");
    }
    std::vector<ArtEntry> entries;
    const Record& images = listOf(root, "images", manifest);
    for (size_t i = 0; i < images.size(); ++i) {
        ArtEntry e = startEntry(ArtEntry::Kind::Image, "images", i, images[i]);
        const std::string path = requirePath(e.recipe, e.where);
        // The ending also picks the encoder in paintImage. The comparison is case-sensitive, so
        // ".PNG" is refused.
        if (!endsWith(path, ".png") && !endsWith(path, ".jpg")) {
            throw ToolError(e.where + ": \"" + path + "\" must end in .png or .jpg");
        }
        requireSize(e.recipe, e.where);
        e.source = sourceOf(e.recipe, "svg", assetsDir, e.where);
        e.outputs.push_back(path);
        if (engine::getBool(e.recipe, "x2")) {
            e.outputs.push_back(doubledName(path));
        }
        entries.push_back(std::move(e));
    }
    const Record& sounds = listOf(root, "sounds", manifest);
    for (size_t i = 0; i < sounds.size(); ++i) {
        ArtEntry e = startEntry(ArtEntry::Kind::Sound, "sounds", i, sounds[i]);
        const std::string path = requirePath(e.recipe, e.where);
        const Record tones = engine::getArray(e.recipe, "tones");
        if (tones.empty()) {
            throw ToolError(e.where + ": \"tones\" must list at least one tone");
        }
        const bool music = engine::getBool(e.recipe, "music");
        // The path carries no extension, as it is added here. A plain "click" gives
        // sounds_android/click.ogg and sounds_ios/click.mp3; with "music" both are .mp3.
        e.outputs.push_back("GameResources/sounds_android/" + path + (music ? ".mp3" : ".ogg"));
        e.outputs.push_back("GameResources/sounds_ios/" + path + ".mp3");
        entries.push_back(std::move(e));
    }
    const Record& files = listOf(root, "files", manifest);
    for (size_t i = 0; i < files.size(); ++i) {
        ArtEntry e = startEntry(ArtEntry::Kind::File, "files", i, files[i]);
        e.outputs.push_back(requirePath(e.recipe, e.where));
        e.source = sourceOf(e.recipe, "source", assetsDir, e.where);
        if (e.source.empty()) {
            throw ToolError(e.where + ": \"source\" is missing");
        }
        entries.push_back(std::move(e));
    }
    const Record& skeletons = listOf(root, "skeletons", manifest);
    for (size_t i = 0; i < skeletons.size(); ++i) {
        ArtEntry e = startEntry(ArtEntry::Kind::Skeleton, "skeletons", i, skeletons[i]);
        const std::string path = requirePath(e.recipe, e.where);
        // The recipe is checked before its output names are derived from it.
        checkSkeletonRecipe(e.recipe, e.where);
        e.outputs = skeletonOutputs(path, engine::getString(e.recipe, "atlas"));
        entries.push_back(std::move(e));
    }
    const Record& slices = listOf(root, "slices", manifest);
    for (size_t i = 0; i < slices.size(); ++i) {
        ArtEntry e = startEntry(ArtEntry::Kind::Slices, "slices", i, slices[i]);
        requireSize(e.recipe, e.where);
        const int64_t w = e.recipe["size"][0].get<int64_t>();
        const int64_t h = e.recipe["size"][1].get<int64_t>();
        const Record pieces = engine::getArray(e.recipe, "pieces");
        if (pieces.empty()) {
            throw ToolError(e.where + ": \"pieces\" must list at least one piece");
        }
        for (size_t k = 0; k < pieces.size(); ++k) {
            const std::string where = e.where + ".pieces[" + std::to_string(k) + "]";
            const std::string path = requirePath(pieces[k], where);
            if (!endsWith(path, ".png")) {
                throw ToolError(where + ": \"" + path + "\" must end in .png");
            }
            const Record* rect = engine::findField(pieces[k], "rect");
            bool ok = rect != nullptr && rect->is_array() && rect->size() == 4;
            // The loop stops at the first bad number, and the && chain after it then reads
            // nothing, so get is not called on a wrong type.
            for (size_t n = 0; ok && n < 4; ++n) {
                ok = (*rect)[n].is_number_integer() && (*rect)[n].get<int64_t>() >= 0;
            }
            // A piece may touch the far edge: in a size of [100, 50] the rect [60, 0, 40, 50]
            // passes, as 60 + 40 = 100, while x = 61 fails.
            ok = ok && (*rect)[2].get<int64_t>() > 0 && (*rect)[3].get<int64_t>() > 0 &&
                 (*rect)[0].get<int64_t>() + (*rect)[2].get<int64_t>() <= w &&
                 (*rect)[1].get<int64_t>() + (*rect)[3].get<int64_t>() <= h;
            if (!ok) {
                throw ToolError(where + ": \"rect\" must be [x, y, width, height] inside the drawn size");
            }
            e.outputs.push_back(path);
        }
        entries.push_back(std::move(e));
    }
    std::set<std::string> seen;
    for (const ArtEntry& e : entries) {
        for (const std::string& out : e.outputs) {
            if (!seen.insert(out).second) {
                throw ToolError(e.where + ": \"" + out + "\" is made by another entry too");
            }
        }
    }
    return entries;
}

} // namespace tools
