/*
 * Parses small atlas texts and checks the pages, regions and warnings that come out, then maps
 * image corners to page coordinates on a hand-built region. Text goes into Atlas::parse, which can
 * hand a page to a loader callback before the region coordinates are worked out. Regions are then
 * fetched by name with findRegion and compared with fractions of the page size. Damaged text is
 * judged by its warnings and by the captured log.
 */
#include "fixtures.hpp"

#include <engine/log.hpp>
#include <engine/spine/atlas.hpp>

#include <gtest/gtest.h>

using namespace engine::spine;

namespace {

TEST(SpineAtlas, BothStylesReadTheSameRegions)
{
    for (const char* text : {fixtures::kAtlasOld, fixtures::kAtlasNew}) {
        SCOPED_TRACE(text == fixtures::kAtlasOld ? "older style" : "newer style");
        auto atlas = Atlas::parse(text);
        ASSERT_EQ(atlas->pages().size(), 1u);
        const AtlasPage& page = *atlas->pages()[0];
        EXPECT_EQ(page.name, "ani.png");
        EXPECT_EQ(page.width, 64);
        EXPECT_EQ(page.height, 64);
        EXPECT_EQ(page.minFilter, TextureFilter::Linear);
        ASSERT_EQ(atlas->regions().size(), 3u);

        const AtlasRegion* body = atlas->findRegion("body");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->page, &page);
        EXPECT_EQ(body->degrees, 0);
        EXPECT_FLOAT_EQ(body->u, 0);
        // Page pixels become fractions of the page size: x 0 plus width 20 over 64, and y 0 plus
        // height 10 over 64.
        EXPECT_FLOAT_EQ(body->u2, 20.0f / 64);
        EXPECT_FLOAT_EQ(body->v2, 10.0f / 64);

        // Trimmed and stored turned: the page rectangle is 8 wide and 16 high.
        const AtlasRegion* red = atlas->findRegion("body-red");
        ASSERT_NE(red, nullptr);
        EXPECT_EQ(red->degrees, 90);
        // Width and height stay those of the upright image, 16 by 8, while the page rectangle
        // swaps them: u2 is (20 + 8) / 64 and v2 is (0 + 16) / 64.
        EXPECT_EQ(red->width, 16);
        EXPECT_EQ(red->height, 8);
        EXPECT_EQ(red->originalWidth, 20);
        EXPECT_EQ(red->originalHeight, 10);
        EXPECT_EQ(red->offsetX, 2);
        EXPECT_EQ(red->offsetY, 1);
        EXPECT_FLOAT_EQ(red->u, 20.0f / 64);
        EXPECT_FLOAT_EQ(red->v, 0);
        EXPECT_FLOAT_EQ(red->u2, 28.0f / 64);
        EXPECT_FLOAT_EQ(red->v2, 16.0f / 64);
        EXPECT_EQ(atlas->findRegion("missing"), nullptr);
        EXPECT_TRUE(atlas->warnings().empty());
    }
    EXPECT_TRUE(Atlas::parse(fixtures::kAtlasNew)->pages()[0]->pma);
    EXPECT_FALSE(Atlas::parse(fixtures::kAtlasOld)->pages()[0]->pma);
}

TEST(SpineAtlas, TurnedImageCornersLandOnTheRightPageCorners)
{
    AtlasRegion r;
    r.u = 0.25f;
    r.v = 0.5f;
    r.u2 = 0.75f;
    r.v2 = 1.0f;
    // For a 90 degree turn, moving right in the image moves up the page: s from 0 to 1 takes v
    // from 1.0 to 0.5 with u fixed at 0.25.
    struct Case {
        int degrees;
        float s, t, u, v;
    };
    // Image corners (s right, t down) for each stored turn.
    const Case cases[] = {
        {0, 0, 0, 0.25f, 0.5f},   {0, 1, 1, 0.75f, 1.0f},   {90, 0, 0, 0.25f, 1.0f},
        {90, 1, 0, 0.25f, 0.5f},  {90, 1, 1, 0.75f, 0.5f},  {180, 0, 0, 0.75f, 1.0f},
        {180, 1, 1, 0.25f, 0.5f}, {270, 0, 0, 0.75f, 0.5f}, {270, 1, 0, 0.75f, 1.0f},
    };
    for (const Case& c : cases) {
        r.degrees = c.degrees;
        // -1 lies outside the region's range, so an output left unwritten fails the comparison.
        float u = -1, v = -1;
        r.imageToPage(c.s, c.t, u, v);
        EXPECT_FLOAT_EQ(u, c.u) << c.degrees << " " << c.s << "," << c.t;
        EXPECT_FLOAT_EQ(v, c.v) << c.degrees << " " << c.s << "," << c.t;
    }
}

TEST(SpineAtlas, PagesAndLoaderCallback)
{
    const char* text = "a.png\nformat: RGBA8888\nrepeat: xy\none\n  xy: 1, 2\n  size: 3, 4\n\n"
                       "b.png\nsize: 8, 8\nscale: 0.5\ntwo\n  bounds: 0, 0, 8, 8\n  split: 1, 2, 3, 4\n"
                       "  index: 7\n  weird: 1, 2\n";
    std::vector<std::string> seen;
    // The loader must run before texture coordinates are computed, because region one is divided
    // by the 16 by 32 set here: u is 1 / 16 and v2 is (2 + 4) / 32.
    auto atlas = Atlas::parse(text, [&](AtlasPage& page) {
        seen.push_back(page.name);
        page.rendererObject = std::make_shared<int>(42);
        // The first page had no size line: the loader knows it from the image.
        if (page.width == 0) {
            page.width = 16;
            page.height = 32;
        }
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"a.png", "b.png"}));
    ASSERT_EQ(atlas->pages().size(), 2u);
    EXPECT_EQ(atlas->pages()[0]->uWrap, TextureWrap::Repeat);
    EXPECT_EQ(atlas->pages()[0]->vWrap, TextureWrap::Repeat);
    EXPECT_FLOAT_EQ(atlas->pages()[1]->scale, 0.5f);
    ASSERT_NE(atlas->pages()[0]->rendererObject, nullptr);
    const AtlasRegion* one = atlas->findRegion("one");
    ASSERT_NE(one, nullptr);
    EXPECT_FLOAT_EQ(one->u, 1.0f / 16);
    EXPECT_FLOAT_EQ(one->v2, 6.0f / 32);
    // With no orig line, the untrimmed size falls back to the packed one.
    EXPECT_EQ(one->originalWidth, 3);
    const AtlasRegion* two = atlas->findRegion("two");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->page, atlas->pages()[1].get());
    EXPECT_EQ(two->splits, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(two->index, 7);
    EXPECT_EQ(two->values.at("weird"), (std::vector<float>{1, 2}));
}

TEST(SpineAtlas, DamagedLinesAreNamedOnceAndTheRestIsRead)
{
    engine::LogCapture log;
    auto atlas = Atlas::parse("p.png\nsize: 10, 10\nr\n  bounds: 1, x, 2\n  rotate: 45\nq\n  xy: 1, 1\n"
                              "  size: 2, 2\n",
                              {}, "broken.atlas");
    // Both damaged lines belong to r, yet r is kept and q after it reads normally: its u2 is (1 +
    // 2) / 10.
    ASSERT_EQ(atlas->regions().size(), 2u);
    EXPECT_EQ(atlas->warnings().size(), 2u);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find("broken.atlas"), std::string::npos);
    EXPECT_FLOAT_EQ(atlas->findRegion("q")->u2, 0.3f);

    log.clear();
    // Empty text still gives an atlas to dereference, with no pages and one logged line.
    auto empty = Atlas::parse("");
    EXPECT_TRUE(empty->pages().empty());
    EXPECT_EQ(log.lines().size(), 1u);
}

} // namespace
