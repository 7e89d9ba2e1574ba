#pragma once
// The skeleton loader of the styled kit: skeleton data read once per file (and scale) into one cache shared by
// the three runtimes, and new skeleton objects over it.

#include "Utils/gameui/SkeletonObject.hpp"

#include <map>
#include <memory>
#include <string>

class GameObject;

namespace engine {
class Group;
}

namespace gameui {

// Cache key -> entry. Entries live as long as the application; a new scale replaces an entry, while objects
// made from the old one keep it.
using SkeletonDataCache = std::map<std::string, std::shared_ptr<const SkeletonCacheEntry>>;
SkeletonDataCache& skeletonDataCache();

// The cache key of a skeleton for its runtime.
std::string skeletonCacheKey(const SkeletonParams& params);

// The cached entry, or a new one read from the resource folder; nullptr (with one console line naming the file,
// and nothing cached) when the atlas or the skeleton file is missing, damaged or does not decipher.
std::shared_ptr<const SkeletonCacheEntry> loadSpineSkeletonData(const SkeletonParams& params);
std::shared_ptr<const SkeletonCacheEntry> loadSpine_3_8_SkeletonData(const SkeletonParams& params);
std::shared_ptr<const SkeletonCacheEntry> loadSpine_4_0_SkeletonData(const SkeletonParams& params);

// A new hidden object of the runtime `spineVersion` picks; nullptr when its data cannot be read.
SkeletonObjectPtr loadSpineObject(const SkeletonParams& params);
SkeletonObjectPtr loadSpineObject(const Record& params);
SkeletonObjectPtr loadSpine_3_8_Object(const SkeletonParams& params);
SkeletonObjectPtr loadSpine_4_0_Object(const SkeletonParams& params);

// The object's skeleton in `group` at (x, y), scaled by `scale` over what the loader set; nullptr when the object
// has none or it cannot be read. The caller picks its animation.
SkeletonObjectPtr placeObjectSkeleton(engine::Group* group, GameObject& object, double scale, float x, float y);

// Installs loadSpineObject as the loader the live objects reach (skeletonObjectLoader()).
void installSkeletonObjectLoader();

} // namespace gameui
