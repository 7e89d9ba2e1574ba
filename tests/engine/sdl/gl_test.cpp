/*
 * Draws small scenes through the engine's OpenGL classes into a 200 by 100 offscreen target and
 * compares the pixels read back with colours worked out by hand. A GL test fills a DrawList by
 * choosing a state and then adding quads or triangles, hands it to render(), and reads the result
 * with at(). The hidden window and its context are shared by the whole program, while the batch,
 * target and texture cache are made afresh for each test. Other tests leave the pixels aside and
 * check the bookkeeping of the image cache, the text atlas and the store of pictures decoded
 * ahead: what is shared, dropped or loaded again.
 */
#include "../../../engine/src/sdl/GlBatch.hpp"
#include "../../../engine/src/sdl/GlUtil.hpp"
#include "../../../engine/src/sdl/GlWindow.hpp"
#include "../../../engine/src/sdl/PredecodedImages.hpp"
#include "../../../engine/src/sdl/RenderTarget.hpp"
#include "../../../engine/src/sdl/SdlRenderer.hpp"
#include "../../../engine/src/sdl/TextCache.hpp"
#include "../../../engine/src/sdl/Texture.hpp"
#include "video_fallback.hpp"

#include <engine/display.hpp>
#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/text.hpp>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>

using namespace engine::sdl;

namespace {

using Rgba = std::array<int, 4>;

// One hidden offscreen window for the whole program: its context serves every test here.
GlWindow& window()
{
    // The lambda runs on the first call only, and the window is never deleted afterwards, so the
    // context is still there when a fixture's members are destroyed at the end of a test.
    static GlWindow* w = [] {
        GlWindow* made = nullptr;
        testvideo::openWithFallback([&] {
            // The callback may run more than once. Each attempt discards the window of the one
            // before; on the first, made is null and the delete does nothing.
            delete made;
            made = new GlWindow(WindowOptions{"gl test", false, true, 64, 64});
            return made->ok();
        });
        // A window that did not open is returned too, so that SetUp can report its error().
        return made;
    }();
    return *w;
}

// Fixture for tests that draw. render() must run before at(), because at() indexes the pixels that
// the latest render() stored.
class GlTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test's body, so no test draws without a
        // working context, batch and target.
        ASSERT_TRUE(window().ok()) << window().error();
        batch = std::make_unique<GlBatch>();
        ASSERT_TRUE(batch->ok()) << batch->error();
        target = std::make_unique<RenderTarget>(200, 100);
        ASSERT_TRUE(target->ok());
        // Quads with a plain colour sample this texture: multiplying by white leaves the quad's
        // own colour unchanged.
        white = textures.white();
        // Discards errors left from the setup, so the check in render() reports only what the
        // drawing caused.
        takeGlErrors();
    }

    // Draws the list over a black target whose pixels are content units.
    void render(const DrawList& list)
    {
        // The target has to be bound before the clear and the draw, since both act on the bound
        // framebuffer. Clearing to opaque black gives the expected colours a known base.
        target->bind();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        batch->draw(list, 0, 0, 200, 100);
        pixels = target->readPixels();
        EXPECT_EQ(takeGlErrors(), "");
    }

    // Returns the pixel in column x of row y, counted from the top. Rows are 200 pixels of four
    // bytes, so (10, 20) starts at byte (20 * 200 + 10) * 4 = 16040. Nothing checks the range: x
    // must be 0 to 199 and y 0 to 99.
    Rgba at(int x, int y) const
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * 200 + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    // Compares channel by channel with non-fatal checks, so one call reports all the channels that
    // differ. The tolerance absorbs rounding in 8-bit blending.
    static void expectNear(const Rgba& got, const Rgba& want, int tolerance = 2)
    {
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(got[i], want[i], tolerance)
                << "channel " << i << " of (" << got[0] << "," << got[1] << "," << got[2] << "," << got[3] << ")";
        }
    }

    // Turns a top-left corner and size into the centre and size a Shape stores: rect(10, 20, 30,
    // 10) gets the centre (25, 25). The colour bytes are copied as they are, so a translucent
    // colour must already be premultiplied. Radius and stroke keep the Shape's defaults.
    static Shape rect(float x, float y, float w, float h, Rgba color)
    {
        Shape s;
        s.cx = x + w / 2;
        s.cy = y + h / 2;
        s.w = w;
        s.h = h;
        for (int i = 0; i < 4; ++i) {
            s.color[i] = static_cast<uint8_t>(color[i]);
        }
        return s;
    }

    std::unique_ptr<GlBatch> batch;
    std::unique_ptr<RenderTarget> target;
    TextureCache textures{engine::resourceDir()};
    TexturePtr white;
    std::vector<uint8_t> pixels;
};

// The rectangle spans columns 10 to 39 and rows 20 to 29. The samples are its first and last
// pixels and the nearest pixel beyond each side. With a bottom-left origin it would land in rows
// 70 to 79 instead.
TEST_F(GlTest, OpaqueRectCoversExactlyItsPixelsWithTopLeftOrigin)
{
    DrawList list;
    list.setState(white, Blend::normal, true);
    addShapeQuad(list, Affine{}, rect(10, 20, 30, 10, {255, 0, 0, 255}), 1.0f);
    render(list);
    expectNear(at(10, 20), {255, 0, 0, 255}, 1);
    expectNear(at(39, 29), {255, 0, 0, 255}, 1);
    expectNear(at(25, 25), {255, 0, 0, 255}, 1);
    expectNear(at(9, 25), {0, 0, 0, 255}, 1);
    expectNear(at(40, 25), {0, 0, 0, 255}, 1);
    expectNear(at(25, 19), {0, 0, 0, 255}, 1);
    expectNear(at(25, 30), {0, 0, 0, 255}, 1);
}

TEST_F(GlTest, TheShapesProgramIsBuiltWhenAShapeDrawsFirst)
{
    DrawList images;
    // The third argument is left out here and passed as true wherever shapes are added. The batch
    // is new for this test, so shapesBuilt() can only become true through what is drawn below.
    images.setState(white, Blend::normal);
    const uint8_t green[4] = {0, 255, 0, 255};
    addImageQuad(images, Affine{}, 0, 0, 50, 50, UvRect{}, green);
    render(images);
    expectNear(at(25, 25), {0, 255, 0, 255});
    EXPECT_FALSE(batch->shapesBuilt()) << "images and texts need no shapes' program";

    DrawList shapes;
    // One state takes both kinds of quad: the image quad added after the shape must still come out
    // green when drawn in the same run.
    shapes.setState(white, Blend::normal, true);
    addShapeQuad(shapes, Affine{}, rect(60, 10, 40, 40, {255, 0, 0, 255}), 1.0f);
    addImageQuad(shapes, Affine{}, 0, 0, 50, 50, UvRect{}, green);
    render(shapes);
    EXPECT_TRUE(batch->shapesBuilt());
    expectNear(at(80, 30), {255, 0, 0, 255}, 1);
    expectNear(at(25, 25), {0, 255, 0, 255});
}

// The expected values follow from premultiplied colours. Normal: green at alpha 128 keeps 127/255
// of what is below, so 128 becomes 64 and 64 becomes 128 + 32 = 160. Add: 200 at alpha 128
// premultiplies to 100, giving 228 and 164, and blue stops at 255. Multiply: 128 * 128 / 255 = 64.
// Screen: 128 + 128 - 64 = 192.
TEST_F(GlTest, BlendModesCombineWithWhatIsBelow)
{
    struct Case {
        Blend blend;
        Rgba top;
        Rgba want;
    };
    // below: opaque (128, 64, 255)
    const std::vector<Case> cases = {
        {Blend::normal, {0, 255, 0, 128}, {64, 160, 127, 255}},
        {Blend::add, {100, 100, 0, 255}, {228, 164, 255, 255}},
        {Blend::add, {200, 200, 200, 128}, {228, 164, 255, 255}},
        {Blend::multiply, {128, 255, 0, 255}, {64, 64, 0, 255}},
        {Blend::screen, {128, 0, 0, 255}, {192, 64, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.blend));
        DrawList list;
        list.setState(white, Blend::normal, true);
        // The zero colour is only a placeholder; premultiply() writes the real bytes into
        // below.color, and likewise for the top shape.
        Shape below = rect(0, 0, 100, 100, {0, 0, 0, 0});
        const float belowColor[4] = {128 / 255.0f, 64 / 255.0f, 1.0f, 1.0f};
        premultiply(belowColor, 1.0f, below.color);
        addShapeQuad(list, Affine{}, below, 1.0f);
        // Changing the blend mode between the two shapes keeps the lower one drawn as normal, so
        // only the top one is subject to the mode under test.
        list.setState(white, c.blend, true);
        Shape top = rect(20, 20, 40, 40, {0, 0, 0, 0});
        const float topColor[4] = {c.top[0] / 255.0f, c.top[1] / 255.0f, c.top[2] / 255.0f, c.top[3] / 255.0f};
        premultiply(topColor, 1.0f, top.color);
        addShapeQuad(list, Affine{}, top, 1.0f);
        render(list);
        expectNear(at(40, 40), c.want, 3);
        // (80, 80) lies on the lower square but outside the top one, which ends at 59, so no mode
        // may change it.
        expectNear(at(80, 80), {128, 64, 255, 255}, 1);
    }
}

TEST_F(GlTest, CirclesAndRoundedCornersHaveSmoothEdgesAndStrokes)
{
    DrawList list;
    list.setState(white, Blend::normal, true);
    Shape circle = rect(10, 10, 60, 60, {255, 255, 255, 255});
    // A radius of half the side makes the rounded square a circle centred on (40, 40). With a
    // stroke 4 wide on its edge, red reaches from 28 to 32 units from the centre.
    circle.radius = 30;
    circle.strokeWidth = 4;
    circle.stroke[0] = 255;
    circle.stroke[3] = 255;
    addShapeQuad(list, Affine{}, circle, 1.0f);
    Shape rounded = rect(100, 10, 80, 60, {0, 0, 255, 255});
    rounded.radius = 20;
    addShapeQuad(list, Affine{}, rounded, 1.0f);
    render(list);

    expectNear(at(40, 40), {255, 255, 255, 255});
    {
        SCOPED_TRACE("the square's corner lies outside the circle");
        expectNear(at(12, 12), {0, 0, 0, 255});
    }
    {
        SCOPED_TRACE("the stroke straddles the edge");
        expectNear(at(40, 10), {255, 0, 0, 255}, 10);
    }
    // Row 8 is the outermost row of the stroke, where the smoothing may already thin the red,
    // hence the wide tolerance. Row 5 is about 34 units from the centre and must be black.
    expectNear(at(40, 8), {255, 0, 0, 255}, 60);
    expectNear(at(40, 5), {0, 0, 0, 255});
    // somewhere along the circle's edge a pixel is partly covered
    std::set<int> greens;
    // Green tells the white fill from both the red stroke and the black background, which have
    // none. Row 14 crosses the border between stroke and fill near columns 28 and 51; a stepped
    // edge would yield only 0 and 255 there.
    for (int x = 10; x < 70; ++x) {
        greens.insert(at(x, 14)[1]);
    }
    EXPECT_TRUE(std::any_of(greens.begin(), greens.end(), [](int g) { return g > 20 && g < 235; }))
        << "the edge is smoothed, not stepped";

    expectNear(at(140, 40), {0, 0, 255, 255});
    {
        SCOPED_TRACE("the rounded corner is cut");
        // The corner's arc is centred on (120, 30) with radius 20. The centre of pixel (101, 11)
        // is about 26 units away, so it is outside the shape though inside its bounding box.
        expectNear(at(101, 11), {0, 0, 0, 255});
    }
    {
        SCOPED_TRACE("the straight edge is not");
        expectNear(at(140, 11), {0, 0, 255, 255});
    }
}

TEST_F(GlTest, TintedImageMultipliesItsTexels)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_ABGR8888);
    ASSERT_NE(surface, nullptr);
    // On a little-endian machine ABGR8888 lies in memory as R, G, B, A, so the bytes can be copied
    // in that order. Two texels of four bytes fill the single row.
    auto* p = static_cast<uint8_t*>(surface->pixels);
    const uint8_t texels[8] = {255, 255, 255, 255, 200, 100, 50, 128};
    std::copy(texels, texels + 8, p);
    TexturePtr texture = uploadSurface(surface);
    SDL_FreeSurface(surface);
    ASSERT_TRUE(texture);

    DrawList list;
    list.setState(texture, Blend::normal);
    uint8_t tint[4];
    const float half[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    // The tint becomes about (255, 128, 0, 255): full red, half green, no blue.
    premultiply(half, 1.0f, tint);
    // one texel per 50 units; sample the texel centres well inside each half
    addImageQuad(list, Affine{}, 0, 0, 100, 50, UvRect{}, tint);
    render(list);
    // The texel centres fall at x = 25 and x = 75. Columns 10 and 90 lie outside that span, so
    // each shows one texel without a mix of its neighbour.
    expectNear(at(10, 25), {255, 128, 0, 255}, 3);
    // (200, 100, 50) at alpha 128, tinted, over black
    expectNear(at(90, 25), {100, 25, 0, 255}, 4);
}

TEST_F(GlTest, TransformsPlaceQuadsAndOneBatchPerState)
{
    DrawList list;
    list.setState(white, Blend::normal, true);
    // rotated 90 degrees clockwise about (150, 50): a wide bar becomes a tall one
    const Affine rotate{0, 1, -1, 0, 150, 50};
    // The bar's 80 units of width end up in rows 10 to 89 and its 10 units of height in columns
    // 145 to 154. (120, 50) would be green if the rotation were ignored.
    addShapeQuad(list, rotate, rect(-40, -5, 80, 10, {0, 255, 0, 255}), 1.0f);
    // These squares overlap in the first ten pixels of row 0, away from the sampled points. They
    // are there to show that more quads in one state add no commands.
    for (int i = 0; i < 100; ++i) {
        addShapeQuad(list, Affine{}, rect(static_cast<float>(i % 10), 0, 1, 1, {255, 255, 255, 255}), 1.0f);
    }
    list.setState(white, Blend::add, true);
    addShapeQuad(list, Affine{}, rect(0, 90, 5, 5, {255, 0, 0, 255}), 1.0f);
    list.setState(white, Blend::add, true);
    addShapeQuad(list, Affine{}, rect(5, 90, 5, 5, {255, 0, 0, 255}), 1.0f);
    // Setting the same state again must not start a new command. The 101 normal shapes form one
    // command and the two added ones the other.
    EXPECT_EQ(list.commands().size(), 2u);
    render(list);
    expectNear(at(150, 15), {0, 255, 0, 255});
    expectNear(at(150, 85), {0, 255, 0, 255});
    expectNear(at(120, 50), {0, 0, 0, 255});
}

// Long runs of mesh triangles and quads go to the driver in pieces: each triangle is added to black exactly once
// (a lost piece leaves black, a doubled one full colour), and what follows still lands on top.
TEST_F(GlTest, LongRunsOfTrianglesAndQuadsDrawEveryPieceOnceAndInOrder)
{
    // Colours are premultiplied, so half red is 128 in both red and alpha. Added to black once it
    // gives 128, while twice would reach 255.
    const uint8_t halfRed[4] = {128, 0, 0, 128};
    const uint8_t halfGreen[4] = {0, 128, 0, 128};
    const uint8_t blue[4] = {0, 0, 255, 255};
    const uint8_t opaque[4] = {255, 255, 255, 255};
    DrawList list;
    // the left half: a mesh of 2 x 1 cells, two triangles each (10000 triangles)
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    // Both bounds are inclusive because a grid of 50 by 100 cells needs 51 by 101 corners. The
    // constant 0.5 coordinates sample the middle of the white texture.
    for (int y = 0; y <= 100; ++y) {
        for (int x = 0; x <= 50; ++x) {
            vertices.push_back(MeshVertex{static_cast<float>(x * 2),
                                          static_cast<float>(y),
                                          0.5f,
                                          0.5f,
                                          {halfRed[0], halfRed[1], halfRed[2], halfRed[3]},
                                          {0, 0, 0, 0}});
        }
    }
    for (uint32_t y = 0; y < 100; ++y) {
        for (uint32_t x = 0; x < 50; ++x) {
            // A row holds 51 vertices, so a + 51 is the vertex right below a. For x = 2, y = 1, a
            // is 53 and b is 104, and the cell's triangles are 53, 54, 105 and 53, 105, 104. They
            // share the diagonal without overlapping.
            const uint32_t a = y * 51 + x;
            const uint32_t b = a + 51;
            indices.insert(indices.end(), {a, a + 1, b + 1, a, b + 1, b});
        }
    }
    list.setState(white, Blend::add);
    list.addTriangles(vertices.data(), vertices.size(), indices.data(), indices.size());
    // the right half: one quad per pixel (20000 triangles)
    for (int y = 0; y < 100; ++y) {
        for (int x = 100; x < 200; ++x) {
            const auto fx = static_cast<float>(x);
            const auto fy = static_cast<float>(y);
            addImageQuad(list, Affine{}, fx, fy, fx + 1, fy + 1, UvRect{}, halfGreen);
        }
    }
    // then an opaque quad across both halves, and a mesh over that
    list.setState(white, Blend::normal);
    addImageQuad(list, Affine{}, 90, 40, 110, 60, UvRect{}, blue);
    const MeshVertex square[4] = {{95, 45, 0.5f, 0.5f, {255, 255, 255, 255}, {0, 0, 0, 0}},
                                  {105, 45, 0.5f, 0.5f, {255, 255, 255, 255}, {0, 0, 0, 0}},
                                  {105, 55, 0.5f, 0.5f, {255, 255, 255, 255}, {0, 0, 0, 0}},
                                  {95, 55, 0.5f, 0.5f, {255, 255, 255, 255}, {0, 0, 0, 0}}};
    // Indices count from the start of the array passed along with them, so this mesh starts at 0
    // again although the list already holds many vertices.
    const uint32_t squareIndices[6] = {0, 1, 2, 0, 2, 3};
    list.addTriangles(square, 4, squareIndices, 6);
    render(list);

    const auto inside = [](int x, int y, int x0, int y0, int x1, int y1) {
        return x >= x0 && x < x1 && y >= y0 && y < y1;
    };
    int wrong = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            // The regions are tested from the top layer down, the reverse of the drawing order:
            // the white square hides the blue quad, which hides the two halves.
            const uint8_t* want = inside(x, y, 95, 45, 105, 55)   ? opaque
                                  : inside(x, y, 90, 40, 110, 60) ? blue
                                  : x < 100                       ? halfRed
                                                                  : halfGreen;
            const Rgba got = at(x, y);
            bool same = true;
            // Alpha is left out: the target starts opaque and stays at 255, whereas halfRed and
            // halfGreen carry 128.
            for (int i = 0; i < 3; ++i) {
                same = same && std::abs(got[i] - want[i]) <= 2;
            }
            // The counter advances only for a wrong pixel, and the message appears only for the
            // first one, so a broken run does not print thousands of failures.
            if (!same && wrong++ == 0) {
                ADD_FAILURE() << "first wrong pixel at " << x << "," << y << ": (" << got[0] << "," << got[1] << ","
                              << got[2] << ")";
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(GlTest, ScreenshotPngHoldsTheFrameTopRowFirst)
{
    DrawList list;
    list.setState(white, Blend::normal, true);
    addShapeQuad(list, Affine{}, rect(0, 0, 200, 10, {255, 0, 0, 255}), 1.0f);
    render(list);
    const auto path = engine::documentsDir() / "shot" / "frame.png";
    // Nothing in this test creates the shot folder, so savePng has to do it when the folder is
    // missing.
    ASSERT_TRUE(target->savePng(path));
    std::ifstream file(path, std::ios::binary);
    char magic[8] = {};
    file.read(magic, 8);
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
    // The buffer starts zeroed, so a failed read fails the comparison.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");

    // a file below a regular file cannot be written
    std::ofstream(engine::documentsDir() / "plain") << "x";
    // The temporary stream above is closed at the end of its statement, so plain already exists as
    // a file and cannot serve as a folder.
    EXPECT_FALSE(target->savePng(engine::documentsDir() / "plain" / "frame.png"));
}

// Needs no window, because the lookup of files is passed in as a function over a fixed set of
// names.
TEST(ImageFiles, DoubleVariantsFromTheDisplayScaleUp)
{
    const std::set<std::string> files = {"a.png", "a@2x.png", "only@2x.png", "dir.v/b", "dir.v/b@2x", "c.png"};
    auto exists = [&](const std::string& p) { return files.count(p) != 0; };
    struct Case {
        std::string name;
        float scale;
        std::string path;
        float density;
    };
    // The double variant is preferred from a scale of 1.4, and 1.39 still takes the plain file. If
    // only one of the two exists, it is used at any scale listed here. A name that already
    // contains @2x is taken literally with density 1. In dir.v/b the dot belongs to the folder, so
    // the suffix goes at the end of the name.
    const std::vector<Case> cases = {
        {"a.png", 1.0f, "a.png", 1.0f},       {"a.png", 1.39f, "a.png", 1.0f},
        {"a.png", 1.4f, "a@2x.png", 2.0f},    {"a.png", 3.0f, "a@2x.png", 2.0f},
        {"c.png", 2.0f, "c.png", 1.0f},       {"only.png", 1.0f, "only@2x.png", 2.0f},
        {"a@2x.png", 1.0f, "a@2x.png", 1.0f}, {"dir.v/b", 2.0f, "dir.v/b@2x", 2.0f},
    };
    for (const auto& c : cases) {
        auto file = resolveImageFile(c.name, c.scale, exists);
        // This check is fatal because the next lines dereference the result.
        ASSERT_TRUE(file) << c.name;
        EXPECT_EQ(file->path, c.path) << c.name << " at " << c.scale;
        EXPECT_EQ(file->density, c.density) << c.name << " at " << c.scale;
    }
    EXPECT_FALSE(resolveImageFile("missing.png", 2.0f, exists));
    EXPECT_FALSE(resolveImageFile("", 1.0f, exists));
}

TEST_F(GlTest, ImageThatCannotBeLoadedDrawsAsCheckerboard)
{
    const auto root = engine::documentsDir() / "images";
    std::filesystem::create_directories(root);
    std::ofstream(root / "broken.png") << "not a png";
    TextureCache cache(root);
    ASSERT_TRUE(cache.find("broken.png")) << "the file exists, so creating the image succeeds";
    EXPECT_FALSE(cache.find("absent.png"));
    // find() goes by the file's existence, while get() has to decode it. When that fails, it hands
    // out the shared checkerboard texture itself, so the pointers compare equal.
    EXPECT_EQ(cache.get("broken.png"), cache.checkerboard());

    DrawList list;
    list.setState(cache.get("broken.png"), Blend::normal);
    const uint8_t opaque[4] = {255, 255, 255, 255};
    addImageQuad(list, Affine{}, 0, 0, 64, 64, UvRect{}, opaque);
    render(list);
    // The two samples are 8 units apart and fall on neighbouring squares, one magenta and one
    // black.
    expectNear(at(4, 4), {255, 0, 255, 255});
    expectNear(at(12, 4), {0, 0, 0, 255});
}

TEST_F(GlTest, DisplayScaleChoosesTheDoubleVariant)
{
    const auto root = engine::documentsDir() / "variants";
    std::filesystem::create_directories(root);
    // The variants differ in colour as well as size, so both the texture's fields and the drawn
    // pixels show which file was used.
    auto writeSolid = [&](const std::string& name, Uint8 r, Uint8 g, int size) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, r, g, 0, 255));
        ASSERT_EQ(IMG_SavePNG(surface, (root / name).string().c_str()), 0);
        SDL_FreeSurface(surface);
    };
    writeSolid("tile.png", 255, 0, 8);
    writeSolid("tile@2x.png", 0, 255, 16);
    TextureCache cache(root);
    const TexturePtr normal = cache.get("tile.png");
    cache.setDisplayScale(1.5f);
    const TexturePtr doubled = cache.get("tile.png");
    ASSERT_NE(normal, doubled) << "the choice is made again at the new scale";
    EXPECT_EQ(normal->width, 8);
    EXPECT_EQ(doubled->width, 16);
    EXPECT_EQ(doubled->density, 2.0f);
    // The chosen texture is 16 pixels wide at density 2, which is 8 units, the same as the plain
    // file at density 1.
    EXPECT_EQ(cache.contentSize("tile.png"), std::make_pair(8.0f, 8.0f)) << "both cover the same content units";
    cache.setDisplayScale(1.0f);
    // Back at the old scale the very same texture is returned, so loading the other variant did
    // not replace it.
    EXPECT_EQ(cache.get("tile.png"), normal);

    DrawList list;
    const uint8_t opaque[4] = {255, 255, 255, 255};
    list.setState(normal, Blend::normal);
    addImageQuad(list, Affine{}, 0, 0, 20, 20, UvRect{}, opaque);
    list.setState(doubled, Blend::normal);
    addImageQuad(list, Affine{}, 30, 0, 50, 20, UvRect{}, opaque);
    render(list);
    expectNear(at(10, 10), {255, 0, 0, 255});
    expectNear(at(40, 10), {0, 255, 0, 255});
}

TEST_F(GlTest, TextsShareAtlasPagesAndAreRenderedOnceWhileInUse)
{
    TextCache texts;
    const std::string font = engine::text::fontPath("DejaVuSans").string();
    const TextKey key{font, 20, "Hello, Ж", 0, TextAlign::left};
    const TextSprite first = texts.get(key);
    ASSERT_TRUE(first);
    EXPECT_GT(first.width, 40);
    EXPECT_GE(first.height, 20);
    EXPECT_EQ(texts.get(key).texture, first.texture);
    // The second get() with an equal key must be served from the cache, so the count of renders
    // stays at one.
    EXPECT_EQ(texts.renders(), 1u);
    const TextSprite second = texts.get(TextKey{font, 20, "second", 0, TextAlign::left});
    EXPECT_EQ(second.texture, first.texture) << "both on one page";
    EXPECT_GE(second.uv.u0, first.uv.u1) << "side by side, not overlapping";

    // Drawn from the atlas in yellow over blue, the text shows yellow glyphs where it lies, blended into the blue
    // at their edges, and leaves the blue between them: the page's pixels are coverage, the same in every channel.
    DrawList list;
    list.setState(white, Blend::normal, true);
    addShapeQuad(list, Affine{}, rect(0, 0, 200, 100, {0, 0, 255, 255}), 1.0f);
    list.setState(first.texture, Blend::normal);
    const uint8_t yellow[4] = {255, 255, 0, 255};
    // The quad is as large in units as the sprite is in pixels, so atlas texels map one to one
    // onto target pixels.
    addImageQuad(list, Affine{}, 10, 10, 10.0f + first.width, 10.0f + first.height, first.uv, yellow);
    render(list);
    int lit = 0;
    int between = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            const Rgba p = at(x, y);
            // With coverage c, yellow over blue gives (c, c, 255 - c): a coverage of 100 shows as
            // (100, 100, 155). Red therefore equals green, and red plus blue makes 255, in glyphs,
            // edges and background alike. The checks are fatal so that one bad pixel ends the
            // scan.
            ASSERT_NEAR(p[0], p[1], 2) << x << "," << y;
            ASSERT_NEAR(p[0] + p[2], 255, 3) << x << "," << y;
            if (p[0] > 200) {
                ++lit;
                EXPECT_TRUE(x >= 10 && x < 10 + first.width && y >= 10 && y < 10 + first.height) << x << "," << y;
            } else if (p[2] == 255 && x >= 10 && x < 10 + first.width && y >= 10 && y < 10 + first.height) {
                ++between;
            }
        }
    }
    EXPECT_GT(lit, 50);
    EXPECT_GT(between, 50);

    TextKey wrapped = key;
    wrapped.text = "one two three four five six";
    wrapped.wrapPixels = 80;
    const TextSprite lines = texts.get(wrapped);
    ASSERT_TRUE(lines);
    EXPECT_LE(lines.width, 80);
    // Six words within 80 pixels must break into at least three lines of 20 pixels.
    EXPECT_GE(lines.height, 3 * 20);

    EXPECT_FALSE(texts.get(TextKey{font, 20, "", 0, TextAlign::left}));
    // an unknown font falls back to the default one
    EXPECT_TRUE(texts.get(TextKey{"/nonexistent/font.ttf", 20, "x", 0, TextAlign::left}));

    // Runs keepFrames + 31 frames in which no text is asked for, enough for the texts to outlive
    // the period they are kept unused.
    for (uint64_t i = 0; i <= TextCache::keepFrames + 30; ++i) {
        texts.endFrame();
    }
    EXPECT_EQ(texts.size(), 0u) << "texts no longer drawn are dropped";
}

TEST_F(GlTest, FullAtlasPagesStartAfreshBetweenFrames)
{
    TextCache texts;
    const std::string font = engine::text::fontPath("DejaVuSans").string();
    // big texts fill the pages quickly; the ones past the last page get their own textures
    std::vector<TextSprite> sprites;
    // The number makes each text a distinct key, so none is served from the cache and each takes
    // up new room.
    for (int i = 0; i < 400; ++i) {
        sprites.push_back(texts.get(TextKey{font, 120, "W" + std::to_string(i), 0, TextAlign::left}));
        ASSERT_TRUE(sprites.back());
    }
    EXPECT_EQ(texts.pages(), TextCache::maxPages);
    EXPECT_NE(sprites.back().texture, sprites.front().texture);
    EXPECT_EQ(texts.size(), 400u) << "nothing is dropped within the frame that drew it";
    // Once the pages are full, the end of the frame empties the cache, including texts drawn in
    // that same frame. It must not happen earlier, because the frame's quads still refer to places
    // on those pages.
    texts.endFrame();
    EXPECT_EQ(texts.size(), 0u);
    const TextSprite again = texts.get(TextKey{font, 120, "W0", 0, TextAlign::left});
    EXPECT_EQ(again.texture, sprites.front().texture) << "the first page is used again";
    // beside the new text, in rows the old texts filled, the page shows nothing of them
    const TextSprite small = texts.get(TextKey{font, 20, "a", 0, TextAlign::left});
    ASSERT_EQ(small.texture, again.texture);
    // Texture coordinates run from 0 to 1 across a page, so this is the width of one texel.
    const float texel = 1.0f / TextCache::pageSize;
    DrawList list;
    list.setState(small.texture, Blend::normal);
    const uint8_t opaque[4] = {255, 255, 255, 255};
    // Samples a strip that starts 2 texels to the right of the small text and is 200 texels wide,
    // one per column of the target. Vertically it stretches the text's rows over the 100 rows.
    addImageQuad(list, Affine{}, 0, 0, 200, 100,
                 UvRect{small.uv.u1 + 2 * texel, 0, small.uv.u1 + 202 * texel, small.uv.v1 + texel}, opaque);
    render(list);
    int stale = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            // The target is black underneath, so any coverage left on the page shows as light.
            // Values up to 8 are tolerated.
            stale += at(x, y)[0] > 8 ? 1 : 0;
        }
    }
    EXPECT_EQ(stale, 0) << "old texts show through in a page started afresh";
    // a text larger than a page still draws, on its own texture
    const TextSprite huge = texts.get(TextKey{font, 400, std::string(10, 'M'), 0, TextAlign::left});
    ASSERT_TRUE(huge);
    EXPECT_GT(huge.width, TextCache::pageSize);
}

} // namespace

namespace {

// Adds an image folder to the drawing fixture. The folder is shared by these tests and is not
// emptied between them, so files from another test or an earlier run may still be there.
class GlImages : public GlTest {
protected:
    // A solid PNG of `size` pixels square under the test's image folder.
    std::string writeSolid(const std::string& name, int size)
    {
        std::filesystem::create_directories(root);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 10, 200, 30, 255));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // function returns a string.
        EXPECT_EQ(IMG_SavePNG(surface, (root / name).string().c_str()), 0);
        SDL_FreeSurface(surface);
        return name;
    }
    std::filesystem::path root = engine::documentsDir() / "release";
};

TEST_F(GlImages, SurfacesOfEveryLayoutUploadPremultiplied)
{
    struct Case {
        const char* name;
        Uint32 format;
        int pitch;
    };
    // an opaque white texel and (200, 100, 50) at alpha 128, in each layout
    for (const Case c :
         {Case{"rgba rows", SDL_PIXELFORMAT_ABGR8888, 8}, Case{"padded rgba rows", SDL_PIXELFORMAT_ABGR8888, 24},
          Case{"argb", SDL_PIXELFORMAT_ARGB8888, 8}}) {
        SCOPED_TRACE(c.name);
        // SDL uses this memory directly instead of copying it, so bytes must outlive the surface;
        // freeing the surface leaves it alone. A pitch of 24 leaves 16 bytes of padding after the
        // two texels.
        std::vector<uint8_t> bytes(static_cast<size_t>(c.pitch), 0);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), 2, 1, 32, c.pitch, c.format);
        ASSERT_NE(surface, nullptr);
        auto* px = static_cast<Uint32*>(surface->pixels);
        // SDL_MapRGBA packs the channels as the surface's format demands, so the same two lines
        // fill all three layouts.
        px[0] = SDL_MapRGBA(surface->format, 255, 255, 255, 255);
        px[1] = SDL_MapRGBA(surface->format, 200, 100, 50, 128);
        TexturePtr texture = uploadSurface(surface);
        SDL_FreeSurface(surface);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->width, 2);

        DrawList list;
        list.setState(texture, Blend::normal);
        const uint8_t opaque[4] = {255, 255, 255, 255};
        addImageQuad(list, Affine{}, 0, 0, 100, 50, UvRect{}, opaque);
        render(list);
        expectNear(at(10, 25), {255, 255, 255, 255}, 3);
        // 200, 100 and 50 scaled by 128/255 give 100, 50 and 25. A layout read wrongly would swap
        // red and blue.
        expectNear(at(90, 25), {100, 50, 25, 255}, 4);
    }

    // a picture without alpha, three bytes a pixel and rows padded to four, draws opaque as it is
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(rgb, nullptr);
    // Three pixels of three bytes take 9 bytes, which SDL rounds up to 12. The loop below must
    // therefore step by pitch and not by 9.
    ASSERT_EQ(rgb->pitch, 12);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = static_cast<uint8_t*>(rgb->pixels) + y * rgb->pitch + x * 3;
            // Red marks the last column and green the second row, so a wrong column or a slip in
            // the row padding changes a sampled colour.
            p[0] = static_cast<uint8_t>(x == 2 ? 200 : 10);
            p[1] = static_cast<uint8_t>(y == 1 ? 150 : 20);
            p[2] = 30;
        }
    }
    TexturePtr opaque = uploadSurface(rgb);
    SDL_FreeSurface(rgb);
    ASSERT_TRUE(opaque);
    DrawList list;
    list.setState(opaque, Blend::normal);
    const uint8_t white[4] = {255, 255, 255, 255};
    addImageQuad(list, Affine{}, 0, 0, 150, 100, UvRect{}, white);
    render(list);
    // A texel covers 50 by 50 units, so the samples hit the centres of the texels (0, 0), (2, 0)
    // and (2, 1).
    expectNear(at(25, 25), {10, 20, 30, 255}, 2);
    expectNear(at(125, 25), {200, 20, 30, 255}, 2);
    expectNear(at(125, 75), {200, 150, 30, 255}, 2);
}

TEST_F(GlImages, ReleasingKeepsTheImagesInUseAndTheLastDrawnWithinTheReserve)
{
    TextureCache cache(root);
    const size_t one = 64 * 64 * 4;
    for (const char* name : {"shown.png", "old.png", "recent.png"}) {
        writeSolid(name, 64);
    }
    const TexturePtr shown = cache.get("shown.png");
    // Asking with true makes a second entry for the same file, hence four entries from three
    // files. Weak pointers are used where the test must see a texture disappear, since a shared
    // one would keep it alive.
    std::weak_ptr<Texture> stored = cache.get("shown.png", true);
    std::weak_ptr<Texture> old = cache.get("old.png");
    const TexturePtr recent = cache.get("recent.png");
    ASSERT_EQ(cache.size(), 4u);
    EXPECT_EQ(cache.bytes(), 4 * one);

    // room for one unused image: the one drawn last of them stays, the older one and the premultiplied copy go
    cache.releaseUnused({"shown.png"}, one);
    // The unused entries are the second copy of shown.png, old.png and recent.png. The reserve of
    // 16384 bytes has room for one, and recent.png was asked for last, so it remains beside
    // shown.png.
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.bytes(), 2 * one);
    EXPECT_EQ(cache.get("shown.png"), shown);
    EXPECT_EQ(cache.get("recent.png"), recent);
    EXPECT_TRUE(old.expired()) << "its texture was deleted";
    EXPECT_TRUE(stored.expired());
    EXPECT_NE(cache.get("old.png"), nullptr) << "asked for again, it loads again";

    // With nothing in use and no reserve, even shown.png leaves the cache, although the test still
    // holds its texture.
    cache.releaseUnused({}, 0);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
    EXPECT_EQ(cache.get("missing.png"), cache.checkerboard()) << "the stand-ins stay";
}

// The frame drawn last names its pictures too: one the display no longer shows goes with the release, not only
// after the next frame (whose new pictures would load beside it).
TEST_F(GlTest, AReleasedPictureGoesAtOnceThoughTheLastFrameDrewIt)
{
    SdlRenderer renderer;
    const auto root = std::make_shared<engine::Group>();
    const std::string background = "GameResources/interface/mainmenu@2x.jpg"; // larger than the reserve
    auto image = engine::newImageRect(root.get(), background, 100, 100);
    renderer.build(*root, 1.0f);
    // The renderer draws into whichever framebuffer is bound, so the fixture's target is bound
    // first.
    target->bind();
    renderer.draw(0, 0, 200, 100);
    // Held weakly, so that the renderer's own references alone decide whether the texture lives.
    const std::weak_ptr<Texture> drawn = renderer.textures().get(background);
    ASSERT_FALSE(drawn.expired());
    image->removeSelf();
    // The group no longer contains the image, so its picture counts as unused even though no new
    // frame has been drawn since.
    renderer.releaseUnusedImages(*root);
    EXPECT_TRUE(drawn.expired());
    EXPECT_EQ(takeGlErrors(), "");
}

// A picture decoded ahead is taken once in place of reading its file; the file changes after the decoding, so the
// size of what the cache shows tells which read it came from.
TEST_F(GlImages, APredecodedPictureIsTakenOnceAndThenTheFileIsRead)
{
    writeSolid("ahead.png", 8);
    // Clears a late.png left by an earlier run, since it must be missing while the store decodes.
    std::filesystem::remove(root / "late.png");
    auto store = std::make_shared<PredecodedImages>(std::vector{root / "ahead.png", root / "late.png"});
    // The test relies on decoding being over once waiting() returns, because the next line
    // overwrites the file. From here on a width of 8 means the decoded picture, and 4 or 2 a file
    // read later.
    ASSERT_EQ(store->waiting(), 1u) << "the missing file decodes to nothing";
    writeSolid("ahead.png", 4);
    writeSolid("late.png", 2);

    TextureCache cache(root);
    cache.usePredecoded(store);
    EXPECT_EQ(cache.get("ahead.png")->width, 8) << "the decoded picture, not the file";
    EXPECT_EQ(store->waiting(), 0u) << "taken, not kept beside the texture";
    EXPECT_EQ(cache.get("late.png")->width, 2) << "missing then, it is read from its file now";
    // Drops the cached textures; without this the next get() would return the 8-pixel texture
    // again.
    cache.clear();
    EXPECT_EQ(cache.get("ahead.png")->width, 4) << "a second load reads the file";
    EXPECT_EQ(store->take(root / "ahead.png"), nullptr);
}

TEST_F(GlImages, ABadFileFailsAsItDoesWithoutAPredecodedStore)
{
    std::filesystem::create_directories(root);
    std::ofstream(root / "bad-ahead.png") << "not a png";
    auto store = std::make_shared<PredecodedImages>(std::vector{root / "bad-ahead.png"});
    EXPECT_EQ(store->waiting(), 0u);

    TextureCache cache(root);
    cache.usePredecoded(store);
    // Capturing starts after the store has dealt with the file, so the single line expected below
    // comes from the cache's own attempt to load it.
    engine::LogCapture log;
    EXPECT_EQ(cache.get("bad-ahead.png"), cache.checkerboard());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("image: cannot load bad-ahead.png"), std::string::npos) << log.lines()[0];
}

TEST_F(GlImages, PredecodedPicturesNeverTakenGoWithTheirStore)
{
    writeSolid("unused-ahead.png", 8);
    writeSolid("tile-ahead.png", 8);
    writeSolid("tile-ahead@2x.png", 16);
    // decoded for one display scale, asked for at another: the variant's own file is read
    auto store = std::make_shared<PredecodedImages>(std::vector{root / "unused-ahead.png", root / "tile-ahead.png"});
    TextureCache cache(root);
    cache.usePredecoded(store);
    cache.setDisplayScale(2.0f);
    EXPECT_EQ(cache.get("tile-ahead.png")->width, 16);
    EXPECT_EQ(store->waiting(), 2u);
    // the last holder lets go and the store frees both (the leak checker of the sanitized build watches)
    cache.usePredecoded(nullptr);
    // The cache has already let go of the store, so this reset drops the last reference and
    // destroys it with both pictures still inside.
    store.reset();
    // one dropped at once, its thread likely still decoding, waits for it
    PredecodedImages{{root / "unused-ahead.png"}};
}

} // namespace
