// Pictures decoded ahead of their first load: the texture cache takes each once in place of reading its file, and
// a file that was missing or bad then still loads (or fails) the usual way.
#include "../../../engine/src/sdl/GlUtil.hpp"
#include "../../../engine/src/sdl/GlWindow.hpp"
#include "../../../engine/src/sdl/PredecodedImages.hpp"
#include "../../../engine/src/sdl/Texture.hpp"
#include "video_fallback.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace engine::sdl;

namespace {

class PredecodedImagesTest : public testing::Test {
protected:
    static GlWindow& window()
    {
        static GlWindow* w = [] {
            GlWindow* made = nullptr;
            testvideo::openWithFallback([&] {
                delete made;
                made = new GlWindow(WindowOptions{"predecoded images test", false, true, 16, 16});
                return made->ok();
            });
            return made;
        }();
        return *w;
    }

    void SetUp() override
    {
        ASSERT_TRUE(window().ok()) << window().error();
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }

    // A solid PNG `size` pixels square: the size tells which read of the file a texture came from.
    void writeSolid(const std::string& name, int size)
    {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 30, 60, 90, 255));
        ASSERT_EQ(IMG_SavePNG(surface, (root / name).string().c_str()), 0);
        SDL_FreeSurface(surface);
    }

    std::filesystem::path root = engine::documentsDir() / "predecoded";
};

TEST_F(PredecodedImagesTest, TheCacheTakesThePictureOnceAndThenReadsTheFile)
{
    writeSolid("back.png", 8);
    auto store = std::make_shared<PredecodedImages>(std::vector{root / "back.png", root / "other.png"});
    ASSERT_EQ(store->waiting(), 1u) << "the missing file decodes to nothing";
    // the file changes after it was decoded: what the cache shows tells which one it used
    writeSolid("back.png", 4);
    writeSolid("other.png", 2);

    TextureCache cache(root);
    cache.usePredecoded(store);
    const TexturePtr first = cache.get("back.png");
    EXPECT_EQ(first->width, 8) << "the decoded picture, not the file";
    EXPECT_EQ(store->waiting(), 0u) << "taken, not kept beside the texture";
    EXPECT_EQ(cache.get("other.png")->width, 2) << "missing then, it is read from its file now";

    cache.clear();
    EXPECT_EQ(cache.get("back.png")->width, 4) << "a second load reads the file";
    EXPECT_EQ(store->take(root / "back.png"), nullptr);
}

TEST_F(PredecodedImagesTest, ABadFileFailsAsItDoesWithoutTheStore)
{
    std::ofstream(root / "broken.png") << "not a png";
    auto store = std::make_shared<PredecodedImages>(std::vector{root / "broken.png"});
    EXPECT_EQ(store->waiting(), 0u);

    TextureCache cache(root);
    cache.usePredecoded(store);
    engine::LogCapture log;
    EXPECT_EQ(cache.get("broken.png"), cache.checkerboard());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("image: cannot load broken.png"), std::string::npos) << log.lines()[0];
}

TEST_F(PredecodedImagesTest, PicturesNeverTakenGoWithTheStore)
{
    writeSolid("unused.png", 8);
    writeSolid("tile.png", 8);
    writeSolid("tile@2x.png", 16);
    // decoded for one display scale, asked for at another: the variant's own file is read
    auto store = std::make_shared<PredecodedImages>(std::vector{root / "unused.png", root / "tile.png"});
    TextureCache cache(root);
    cache.usePredecoded(store);
    cache.setDisplayScale(2.0f);
    EXPECT_EQ(cache.get("tile.png")->width, 16);
    EXPECT_EQ(store->waiting(), 2u);
    // the last holder lets go and the store frees both (the leak checker of the sanitized build watches)
    cache.usePredecoded(nullptr);
    store.reset();
    // one dropped at once, its thread likely still decoding, waits for it
    PredecodedImages{{root / "unused.png"}};
}

} // namespace
