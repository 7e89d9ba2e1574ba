#pragma once
// The text texture atlas of the skeletal runtime: pages (one image each) and the named regions packed into them.
// Both styles are read: the older one (`xy`, `size`, `orig`, `offset`) and the newer one (`bounds`, `offsets`).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::spine {

enum class TextureFilter {
    Nearest,
    Linear,
    MipMap,
    MipMapNearestNearest,
    MipMapLinearNearest,
    MipMapNearestLinear,
    MipMapLinearLinear
};
enum class TextureWrap { ClampToEdge, Repeat };

struct AtlasPage {
    // The image file name, relative to the atlas.
    std::string name;
    int width = 0;
    int height = 0;
    std::string format;
    TextureFilter minFilter = TextureFilter::Nearest;
    TextureFilter magFilter = TextureFilter::Nearest;
    TextureWrap uWrap = TextureWrap::ClampToEdge;
    TextureWrap vWrap = TextureWrap::ClampToEdge;
    bool pma = false;
    float scale = 1;
    // Whatever the page loader hands back for the image (a texture, a file name record...).
    std::shared_ptr<void> rendererObject;
};

struct AtlasRegion {
    std::string name;
    const AtlasPage* page = nullptr;
    // Place in the page; width and height are the packed image's own, before it was rotated into the page.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The image before whitespace was trimmed: its size and where the packed part sits in it (from left, bottom).
    int originalWidth = 0;
    int originalHeight = 0;
    int offsetX = 0;
    int offsetY = 0;
    // Counter-clockwise turn of the image in the page: 0, 90, 180 or 270.
    int degrees = 0;
    int index = -1;
    std::vector<int> splits;
    std::vector<int> pads;
    // Any other "key: values" line of the region.
    std::map<std::string, std::vector<float>> values;
    // Page texture coordinates of the page rectangle (v grows downwards).
    float u = 0, v = 0, u2 = 0, v2 = 0;

    bool rotated() const { return degrees == 90 || degrees == 270; }
    // Page texture coordinates of a point of the packed image given in 0..1 of its width and height (t downwards).
    void imageToPage(float s, float t, float& outU, float& outV) const;
};

class Atlas {
public:
    // Called once per page after the atlas text is read; it may fill rendererObject and, when the text had no
    // size line, width and height.
    using PageLoader = std::function<void(AtlasPage&)>;

    // Reads atlas text. Lines it does not understand are skipped and named once on the console.
    static std::shared_ptr<Atlas> parse(std::string_view text, const PageLoader& loader = {},
                                        std::string_view source = {});

    const std::vector<std::unique_ptr<AtlasPage>>& pages() const { return pages_; }
    const std::vector<std::unique_ptr<AtlasRegion>>& regions() const { return regions_; }
    // The first region of that name, or nullptr.
    const AtlasRegion* findRegion(std::string_view name) const;
    const std::vector<std::string>& warnings() const { return warnings_; }

private:
    std::vector<std::unique_ptr<AtlasPage>> pages_;
    std::vector<std::unique_ptr<AtlasRegion>> regions_;
    std::unordered_map<std::string, const AtlasRegion*> byName_;
    std::vector<std::string> warnings_;
};

} // namespace engine::spine
