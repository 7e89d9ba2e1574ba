/*
 * Turns skeleton parameters into drawable objects over one shared cache. filesFor maps the
 * parameters to paths, a cache key and reading rules; loadSkeletonData answers from the cache or
 * reads the atlas and then the skeleton file; makeObject wraps the entry in a new SkeletonObject.
 * The loaders for a given version overwrite spineVersion, so the file rules and the object built
 * agree on the runtime. A failed step gives nullptr, which passes through to the caller.
 */
#include "Utils/gameui/SpineLoader.hpp"

#include "BusinessLayer/GameObjects/GameObject.hpp"

#include "Utils/FileUtils.hpp"

#include <engine/cipher.hpp>
#include <engine/display.hpp>
#include <engine/files.hpp>
#include <engine/log.hpp>

namespace spine = engine::spine;

namespace gameui {

namespace {

// Where one skeleton's files are and how they are read.
struct SkeletonFiles {
    // Parameter sets that yield the same key share one entry, so whatever changes the data read
    // has to show in the key or be checked through scale.
    std::string key;
    std::string atlasPath;
    std::string jsonPath;
    std::string imageFolder;
    spine::SkeletonVersion version = spine::SkeletonVersion::Legacy3;
    bool decipher = true;
    // Nothing: the reader keeps its scale of 1 and an entry is never read again for another scale.
    std::optional<float> scale;
};

void reportFailure(const std::string& path, const char* what)
{
    engine::logLine("loadSpineObject: " + path + " " + what);
}

// The entry is stored only after the last step has succeeded, so a failure leaves the cache
// untouched, including an entry of the same key read at another scale.
std::shared_ptr<const SkeletonCacheEntry> loadSkeletonData(const SkeletonFiles& files)
{
    SkeletonDataCache& cache = skeletonDataCache();
    if (auto found = cache.find(files.key); found != cache.end()) {
        // An entry read at scale 1 does not serve a request for 0.5: the files are read again and
        // the entry is replaced. A request without a scale takes whatever entry is there.
        if (!files.scale || found->second->json->scale() == *files.scale) {
            return found->second;
        }
    }
    const std::filesystem::path res = engine::resourceDir();
    const std::optional<std::string> atlasText = loadData(files.atlasPath, res);
    if (!atlasText) {
        reportFailure(files.atlasPath, "cannot be read");
        return nullptr;
    }
    const std::string imageFolder = files.imageFolder;
    auto atlas = spine::Atlas::parse(
        *atlasText,
        [&imageFolder](spine::AtlasPage& page) {
            // Page sizes the atlas text lacks are taken from the image itself. When that cannot be
            // measured either, the page keeps what it had.
            if (page.width <= 0 || page.height <= 0) {
                if (const auto size = engine::imageSize(imageFolder + page.name)) {
                    page.width = size->first;
                    page.height = size->second;
                }
            }
        },
        files.atlasPath);
    if (!atlas || atlas->pages().empty()) {
        reportFailure(files.atlasPath, "is no atlas");
        return nullptr;
    }
    std::optional<std::string> jsonText = loadData(files.jsonPath, res);
    if (!jsonText) {
        reportFailure(files.jsonPath, "cannot be read");
        return nullptr;
    }
    // Only the skeleton text is deciphered here; the atlas text is parsed as loadData returned it.
    if (files.decipher) {
        jsonText = engine::decryptFromBase64(*jsonText, engine::dataPassphrase(), true);
        if (!jsonText) {
            reportFailure(files.jsonPath, "does not decipher");
            return nullptr;
        }
    }
    auto json = std::make_shared<spine::SkeletonJson>(atlas, files.version);
    // The scale has to be set before reading, since the reader applies it as it builds the data.
    // The reader is kept in the entry so that a later request can compare its scale.
    if (files.scale) {
        json->setScale(*files.scale);
    }
    std::shared_ptr<const spine::SkeletonData> data = json->readSkeletonData(*jsonText, files.jsonPath);
    if (!data) {
        // The reader has named the file on the console.
        return nullptr;
    }
    auto entry = std::make_shared<SkeletonCacheEntry>();
    entry->skeletonData = std::move(data);
    entry->atlas = std::move(atlas);
    entry->json = std::move(json);
    entry->imageFolder = files.imageFolder;
    // Assignment replaces an entry of another scale. An emplace would leave the old one in place,
    // and each later request for the new scale would read the files again.
    cache[files.key] = entry;
    return entry;
}

// The slash is kept so a file name can be appended directly: "a/b/c.atlas" gives "a/b/", and a
// bare file name gives an empty folder.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

SkeletonFiles filesFor(const SkeletonParams& params)
{
    SkeletonFiles files;
    files.version = params.version();
    const std::string jsonFile = params.jsonFile.value_or("");
    // With fileName "u/" and jsonFile "a.json", key and path are both "u/a.json". An absent
    // jsonFile leaves just the folder, which the "4.0" case below can replace by jsonPath.
    files.key = params.fileName + jsonFile;
    files.jsonPath = params.fileName + jsonFile;
    files.atlasPath = params.fileName + params.atlasFile.value_or("");
    files.imageFolder = params.fileName;
    switch (files.version) {
    case spine::SkeletonVersion::Legacy3:
        // The older runtime's files are always enciphered.
        files.scale = static_cast<float>(params.jsonScale);
        break;
    case spine::SkeletonVersion::V3_8:
        files.decipher = !params.iscleanfile;
        files.scale = static_cast<float>(params.jsonScale);
        if (params.pngfile) {
            // One entry per image folder and skeleton file: the atlas's pages depend on both.
            files.key = *params.pngfile + "|" + files.key;
            files.imageFolder = *params.pngfile;
        }
        break;
    case spine::SkeletonVersion::V4_0:
        files.decipher = !params.iscleanfile;
        // The file name wins over the whole path when both are given. The skeleton file and the
        // atlas fall back independently. No scale is set for this runtime, so jsonScale has no
        // effect.
        if (!params.jsonFile && params.jsonPath) {
            files.key = *params.jsonPath;
            files.jsonPath = *params.jsonPath;
        }
        if (!params.atlasFile && params.atlasPath) {
            files.atlasPath = *params.atlasPath;
            // The page images follow the atlas: "x/y/a.atlas" looks them up in "x/y/".
            files.imageFolder = folderOf(*params.atlasPath);
        }
        break;
    }
    return files;
}

SkeletonObjectPtr makeObject(std::shared_ptr<const SkeletonCacheEntry> entry, const SkeletonParams& params)
{
    return entry ? std::make_shared<SkeletonObject>(std::move(entry), params) : nullptr;
}

// Works on its own copy, so the caller's parameters keep their version.
SkeletonParams withVersion(SkeletonParams params, const char* version)
{
    params.spineVersion = version;
    return params;
}

} // namespace

SkeletonDataCache& skeletonDataCache()
{
    // Built on the first call, so the cache is ready even for a caller that runs during static
    // initialisation.
    static SkeletonDataCache cache;
    return cache;
}

// Uses the version named in the parameters, as loadSpineObject does. A loader called for another
// version can store its entry under a different key.
std::string skeletonCacheKey(const SkeletonParams& params)
{
    return filesFor(params).key;
}

std::shared_ptr<const SkeletonCacheEntry> loadSpineSkeletonData(const SkeletonParams& params)
{
    return loadSkeletonData(filesFor(withVersion(params, "")));
}

std::shared_ptr<const SkeletonCacheEntry> loadSpine_3_8_SkeletonData(const SkeletonParams& params)
{
    return loadSkeletonData(filesFor(withVersion(params, "3.8")));
}

std::shared_ptr<const SkeletonCacheEntry> loadSpine_4_0_SkeletonData(const SkeletonParams& params)
{
    return loadSkeletonData(filesFor(withVersion(params, "4.0")));
}

SkeletonObjectPtr loadSpine_3_8_Object(const SkeletonParams& params)
{
    return makeObject(loadSpine_3_8_SkeletonData(params), withVersion(params, "3.8"));
}

SkeletonObjectPtr loadSpine_4_0_Object(const SkeletonParams& params)
{
    return makeObject(loadSpine_4_0_SkeletonData(params), withVersion(params, "4.0"));
}

SkeletonObjectPtr loadSpineObject(const SkeletonParams& params)
{
    switch (params.version()) {
    case spine::SkeletonVersion::V3_8:
        return loadSpine_3_8_Object(params);
    case spine::SkeletonVersion::V4_0:
        return loadSpine_4_0_Object(params);
    case spine::SkeletonVersion::Legacy3:
        break;
    }
    return makeObject(loadSpineSkeletonData(params), withVersion(params, ""));
}

SkeletonObjectPtr loadSpineObject(const Record& params)
{
    return loadSpineObject(SkeletonParams::fromRecord(params));
}

void installSkeletonObjectLoader()
{
    skeletonObjectLoader() = [](const Record& params, SkeletonAnimationRule rule) -> std::shared_ptr<SkeletonObject> {
        SkeletonObjectPtr object = loadSpineObject(params);
        // The rule is attached after construction, so it governs the later setAnimationByType
        // calls, not the making of the object.
        if (object) {
            object->rule = std::move(rule);
        }
        return object;
    };
}

SkeletonObjectPtr placeObjectSkeleton(engine::Group* group, GameObject& object, double scale, float x, float y)
{
    SkeletonObjectPtr spine = object.hasSpineObject() ? object.loadSpineObject() : nullptr;
    // Covers both an object without a skeleton and a failed load; the group is left unchanged.
    if (!spine) {
        return nullptr;
    }
    const auto& shown = spine->group();
    // the loader may have mirrored the group already (y up in the skeleton): scale what it set
    shown->xScale *= static_cast<float>(scale);
    // For a mirrored group, -1 times a scale of 0.5 gives -0.5. Assigning the scale instead would
    // turn the skeleton upside down.
    shown->yScale *= static_cast<float>(scale);
    shown->x = x;
    shown->y = y;
    group->insert(shown);
    return spine;
}

} // namespace gameui
