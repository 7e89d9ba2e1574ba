// Gradients, meshes, clipping, snapshots, masks and custom effects drawn by the SDL backend: each scene is
// saved as a PNG under screens/ and checked at known pixels.
#include <engine/backend.hpp>
#include <engine/display.hpp>
#include <engine/effect.hpp>
#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/runtime.hpp>
#include <engine/sdl_backend.hpp>

#include <GLES3/gl3.h>
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using Rgba = std::array<int, 4>;
using engine::Color;

// Runs each test against a freshly started backend. A test fills the display tree, calls render,
// which leaves the frame in pixels, and compares single pixels with expectAt; a later render
// replaces them. Display units and pixels are one to one here, so a rect centred at (300, 300) is
// looked up at (300, 300).
class FeaturesTest : public testing::Test {
protected:
    void SetUp() override
    {
        engine::runtime::resetEngine();
        backend = std::make_shared<engine::SdlBackend>();
        engine::BackendConfig config;
        config.title = "features test";
        // A failed start ends SetUp here and gtest skips the test body, but TearDown still runs.
        ASSERT_TRUE(backend->start(config)) << backend->error();
        engine::setBackend(backend);
        // Throws away errors left from starting up, so that render reports those of the drawing.
        backend->takeGlErrors();
    }

    void TearDown() override
    {
        engine::runtime::resetEngine();
        engine::setBackend(nullptr);
        backend->shutdown();
    }

    // Draws the display tree, saves it as screens/<name>.png and keeps its pixels.
    void render(const std::string& name)
    {
        const auto png = std::filesystem::current_path() / "screens" / (name + ".png");
        ASSERT_TRUE(backend->saveScreenshot(engine::displayRoot(), png));
        EXPECT_TRUE(std::filesystem::exists(png));
        pixels = backend->renderPixels(engine::displayRoot());
        // 4,002,000 bytes, four to a pixel. The lookup in at relies on this size and does no range
        // check of its own.
        ASSERT_EQ(pixels.size(), 1334u * 750u * 4u);
        EXPECT_EQ(backend->takeGlErrors(), "") << name;
    }

    Rgba at(int x, int y) const
    {
        // Rows run from the top, 1334 pixels each: (10, 2) is pixel 2678, so its red is byte
        // 10712. x must stay within 0 to 1333 and y within 0 to 749.
        const size_t i = (static_cast<size_t>(y) * 1334 + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    void expectAt(int x, int y, const Rgba& want, int tolerance = 3, const std::string& what = "")
    {
        const Rgba got = at(x, y);
        // Only red, green and blue are compared; the fourth number of want is not looked at.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(got[i], want[i], tolerance)
                << what << " at " << x << "," << y << ": (" << got[0] << "," << got[1] << "," << got[2] << ")";
        }
    }

    // A PNG in the documents folder, each pixel from fn(x, y).
    static std::string writePng(const std::string& name, int w, int h, const std::function<Rgba(int, int)>& fn)
    {
        const std::string path = (engine::documentsDir() / name).string();
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
        // ASSERT needs a function returning void, so a missing surface is reported with EXPECT and
        // the path is returned before anything is written.
        EXPECT_NE(surface, nullptr);
        if (surface == nullptr) {
            return path;
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Rgba c = fn(x, y);
                // A row may be longer than w * 4 bytes, so the pitch gives the start of the row.
                // On a little-endian machine this format lies in memory as red, green, blue,
                // alpha, the order of Rgba.
                uint8_t* p = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
                for (int i = 0; i < 4; ++i) {
                    p[i] = static_cast<uint8_t>(c[static_cast<size_t>(i)]);
                }
            }
        }
        EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0);
        SDL_FreeSurface(surface);
        return path;
    }

    static std::shared_ptr<engine::Rect> rect(float x, float y, float w, float h, Color c,
                                              engine::Group* parent = &engine::displayRoot())
    {
        // x and y are the centre: (667, 375, 1334, 750) covers the whole frame. The parent keeps
        // the rect, so callers may drop the result.
        auto r = engine::newRect(parent, x, y, w, h);
        r->fill = engine::Paint::solid(c);
        return r;
    }

    std::shared_ptr<engine::SdlBackend> backend;
    std::vector<uint8_t> pixels;
};

TEST_F(FeaturesTest, LinearAndRadialGradientsRunBetweenTheirColours)
{
    const Color red{1, 0, 0, 1};
    const Color blue{0, 0, 1, 1};
    struct Case {
        const char* direction;
        float x;
        Rgba first, middle, last;
        bool vertical;
    };
    // rect 200 x 200: first/last are 5 units from the start and the end of the named direction
    const std::vector<Case> cases = {
        {"down", 150, {250, 0, 5, 255}, {128, 0, 128, 255}, {5, 0, 250, 255}, true},
        {"up", 400, {5, 0, 250, 255}, {128, 0, 128, 255}, {250, 0, 5, 255}, true},
        {"right", 650, {250, 0, 5, 255}, {128, 0, 128, 255}, {5, 0, 250, 255}, false},
        {"left", 900, {5, 0, 250, 255}, {128, 0, 128, 255}, {250, 0, 5, 255}, false},
    };
    for (const Case& c : cases) {
        engine::Gradient g;
        g.color1 = red;
        g.color2 = blue;
        g.direction = c.direction;
        auto r = engine::newRect(&engine::displayRoot(), c.x, 150, 200, 200);
        r->fill = engine::Paint::gradientFill(g);
    }
    engine::Gradient radial;
    radial.type = engine::Gradient::Type::radial;
    radial.color1 = {1, 1, 1, 1};
    radial.color2 = {0, 1, 0, 1};
    radial.innerRadius = 0;
    // The radius is a share of the object's size: 0.5 of the 200 wide circle is 100, its edge. At
    // 50 units out the colour is halfway, at 95 units white is down to a twentieth, about 13.
    radial.outerRadius = 0.5f;
    auto circle = engine::newCircle(&engine::displayRoot(), 300, 550, 100);
    circle->fill = engine::Paint::gradientFill(radial);
    render("gradient");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        // first is sampled at the top or left and last at the bottom or right, whatever the
        // direction, so the up and left rows list the colours the other way round. Five units into
        // 200 is 0.025 of the way: about 249 of one colour and 6 of the other, within the
        // tolerance of 8.
        const int x0 = static_cast<int>(c.x) - 100;
        if (c.vertical) {
            expectAt(x0 + 100, 55, c.first, 8);
            expectAt(x0 + 100, 150, c.middle, 8);
            expectAt(x0 + 100, 245, c.last, 8);
            expectAt(x0 + 10, 150, c.middle, 8, "the same colour across");
        } else {
            expectAt(x0 + 5, 150, c.first, 8);
            expectAt(x0 + 100, 150, c.middle, 8);
            expectAt(x0 + 195, 150, c.last, 8);
            expectAt(x0 + 100, 60, c.middle, 8, "the same colour down");
        }
    }
    expectAt(300, 550, {255, 255, 255, 255}, 8, "radial centre");
    expectAt(350, 550, {128, 255, 128, 255}, 10, "radial halfway");
    expectAt(300, 645, {10, 255, 10, 255}, 12, "radial edge");
    // 85 units off both ways is about 120 from the centre: beyond the radius of 100 but still
    // inside the circle's bounding square.
    expectAt(215, 465, {0, 0, 0, 255}, 2, "outside the circle");
}

TEST_F(FeaturesTest, MeshGeometryIsReplacedInPlaceWithItsFillColourAndBlend)
{
    // a picture whose left half is white and right half grey
    const std::string picture = writePng("halves.png", 4, 4, [](int x, int) {
        return x < 2 ? Rgba{255, 255, 255, 255} : Rgba{128, 128, 128, 255};
    });
    rect(900, 400, 300, 300, {0, 0, 1, 1});
    // a square of two triangles over the picture, drawn at (100, 100) with its own vertices
    auto mesh = engine::newMesh(&engine::displayRoot(), {0, 0, 200, 0, 200, 200, 0, 200}, {0, 0, 1, 0, 1, 1, 0, 1},
                                {0, 1, 2, 0, 2, 3});
    mesh->fill = engine::Paint::imageFill(picture);
    mesh->setFillColor(1, 0.5f, 0, 1);
    EXPECT_EQ(mesh->fill.kind, engine::Paint::Kind::image) << "the colour tints the picture";
    // Adding the offset puts the vertex (0, 0) at (100, 100), so the square covers 100 to 300 both
    // ways.
    const engine::Point offset = mesh->vertexOffset();
    mesh->x = 100 + offset.x;
    mesh->y = 100 + offset.y;
    render("mesh_before");
    // x 140 reads the picture at u 0.2 and x 260 at u 0.8, away from the seam at 0.5. The tint
    // multiplies: grey 128 times (1, 0.5, 0) gives (128, 64, 0).
    expectAt(140, 200, {255, 128, 0, 255}, 3, "white half, tinted");
    expectAt(260, 200, {128, 64, 0, 255}, 3, "grey half, tinted");
    expectAt(350, 200, {0, 0, 0, 255}, 1, "beside the mesh");

    // Replaced in place over the blue rect, added to it at half alpha, with a new vertex whose triangle names a
    // vertex the mesh does not have; the kit places the mesh at its new vertex offset.
    mesh->vertices = {800, 300, 1000, 300, 1000, 500, 800, 500, 1100, 300};
    mesh->uvs = {0, 0, 0.4f, 0, 0.4f, 1, 0, 1, 0.4f, 0};
    mesh->indices = {0, 1, 2, 0, 2, 3, 1, 4, 99};
    mesh->tint = {1, 0, 0, 1};
    mesh->alpha = 0.5f;
    mesh->blendMode = engine::BlendMode::add;
    // Read after the new vertices are in place, since the offset follows them. With the position
    // equal to the offset, the vertices land at their own numbers: the square covers x 800 to
    // 1000.
    mesh->x = mesh->vertexOffset().x;
    mesh->y = mesh->vertexOffset().y;
    mesh->update();
    render("mesh_replaced");
    EXPECT_FALSE(mesh->geometryDirty);
    expectAt(200, 200, {0, 0, 0, 255}, 1, "the old place is empty");
    // Half of red is 128, and adding leaves the blue underneath at 255; normal blending would
    // halve the blue.
    expectAt(900, 400, {128, 0, 255, 255}, 3, "red at half added to blue");
    expectAt(780, 400, {0, 0, 255, 255}, 1, "the blue rect outside the mesh");
    expectAt(1080, 302, {0, 0, 0, 255}, 1, "the triangle with a bad index is left out");
}

// Skeleton art: a page stored premultiplied is drawn as stored (premultiplying it again darkens it), and a dark
// tint colours what the image lacks of white while the tint colours the rest.
TEST_F(FeaturesTest, PremultipliedImagesAndDarkTintsOnMeshes)
{
    // Half red at half alpha, as a premultiplied page stores it.
    const std::string halfRed = writePng("pma.png", 4, 4, [](int, int) { return Rgba{128, 0, 0, 128}; });
    // Left half white, right half black, both opaque.
    const std::string whiteBlack = writePng("whiteblack.png", 4, 4, [](int x, int) {
        return x < 2 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
    });
    auto quad = [](float x, float y, const std::string& image) {
        auto mesh = engine::newMesh(&engine::displayRoot(), {x, y, x + 100, y, x + 100, y + 100, x, y + 100},
                                    {0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 2, 0, 2, 3});
        mesh->fill = engine::Paint::imageFill(image);
        return mesh;
    };
    // Over black the stored 128 comes out unchanged. The next quad reads the same file as straight
    // alpha and multiplies once more: 128 * 128 / 255 is about 64.
    quad(100, 100, halfRed)->premultipliedImage = true;
    quad(300, 100, halfRed);
    auto tinted = quad(500, 100, whiteBlack);
    tinted->tint = {1, 0.5f, 0.5f, 1};
    // Each channel comes to image * tint + (1 - image) * darkTint: white gives (255, 128, 128),
    // the tint alone, and black gives (0, 0, 255), the dark tint alone.
    tinted->darkTint = Color{0, 0, 1, 1};
    auto faded = quad(700, 100, whiteBlack);
    faded->darkTint = Color{0, 1, 0, 1};
    faded->alpha = 0.5f;
    quad(900, 100, whiteBlack);
    render("mesh_pma_dark");

    expectAt(150, 150, {128, 0, 0, 255}, 3, "a premultiplied page as stored");
    expectAt(350, 150, {64, 0, 0, 255}, 3, "the same pixels read as straight alpha");
    expectAt(520, 150, {255, 128, 128, 255}, 3, "white takes the light tint");
    expectAt(580, 150, {0, 0, 255, 255}, 3, "black takes the dark tint");
    expectAt(780, 150, {0, 128, 0, 255}, 3, "the dark tint fades with the object");
    expectAt(980, 150, {0, 0, 0, 255}, 1, "no dark tint: black stays black");
}

TEST_F(FeaturesTest, ContainersClipTheirChildrenNestedAndRotated)
{
    auto outer = engine::newContainer(&engine::displayRoot(), 200, 200);
    outer->x = 300;
    outer->y = 300;
    rect(0, 0, 600, 600, {1, 0, 0, 1}, outer.get());
    auto inner = engine::newContainer(outer.get(), 100, 100);
    // In frame terms the inner box is x 350 to 450, but the outer one ends at 400. What is left is
    // 350 to 400: 380 shows green and 410 nothing.
    inner->x = 100;
    inner->y = 0;
    rect(0, 0, 600, 600, {0, 1, 0, 1}, inner.get());
    auto turned = engine::newContainer(&engine::displayRoot(), 200, 200);
    turned->x = 900;
    turned->y = 300;
    // Turned by 45 degrees, the 200 square reaches 141 units straight down, to y 441, so (900,
    // 430) is filled. (990, 210) would lie inside the unturned square but is 127 units out along a
    // direction where the clip ends at 100.
    turned->rotation = 45;
    rect(0, 0, 600, 600, {0, 0, 1, 1}, turned.get());
    // drawn after the containers: no clip left open
    rect(667, 650, 1334, 40, {1, 1, 1, 1});
    render("clipping");

    expectAt(250, 300, {255, 0, 0, 255}, 1, "inside the outer clip");
    expectAt(190, 300, {0, 0, 0, 255}, 1, "left of the outer clip");
    expectAt(300, 410, {0, 0, 0, 255}, 1, "below the outer clip");
    expectAt(380, 300, {0, 255, 0, 255}, 1, "inside both clips");
    expectAt(410, 300, {0, 0, 0, 255}, 1, "inner clip beyond the outer one");
    expectAt(300, 230, {255, 0, 0, 255}, 1, "outer clip above the inner one");
    expectAt(900, 430, {0, 0, 255, 255}, 1, "a rotated clip reaches its corner below the centre");
    expectAt(990, 210, {0, 0, 0, 255}, 1, "and cuts its unrotated corner");
    expectAt(50, 650, {255, 255, 255, 255}, 1, "after the containers");
}

TEST_F(FeaturesTest, SnapshotCanvasKeepsItsPictureAndErasesHoles)
{
    rect(667, 375, 1334, 750, {1, 1, 1, 1});
    auto snap = engine::newSnapshot(&engine::displayRoot(), 400, 300);
    snap->x = 400;
    snap->y = 300;
    // The snapshot covers x 200 to 600 and y 150 to 450, with the group's origin in its middle.
    // Black at half alpha over white gives 128.
    rect(0, 0, 400, 300, {0, 0, 0, 0.5f}, snap->group.get());
    render("snapshot_dark");
    expectAt(400, 300, {128, 128, 128, 255}, 2, "half dark");
    expectAt(650, 300, {255, 255, 255, 255}, 1, "outside the snapshot");
    EXPECT_FALSE(snap->invalidated);

    // A change to the group shows only once the snapshot is invalidated.
    auto band = rect(0, -100, 400, 40, {1, 0, 0, 1}, snap->group.get());
    render("snapshot_cached");
    expectAt(400, 200, {128, 128, 128, 255}, 2, "the canvas still holds the old picture");
    snap->invalidate();
    render("snapshot_redrawn");
    expectAt(400, 200, {255, 0, 0, 255}, 2, "redrawn");

    // Shapes drawn into the canvas with the erasing blend cut holes.
    auto hole = engine::newCircle(snap->canvas.get(), -100, 50, 40);
    // Local (-100, 50) is (300, 350) in the frame. With radius 40 the hole ends at y 390, so the
    // sample at 395 is still dark.
    hole->blendMode = engine::BlendMode::erase;
    auto slot = engine::newRect(snap->canvas.get(), 100, 50, 60, 60);
    slot->blendMode = engine::BlendMode::erase;
    snap->invalidateCanvas();
    render("snapshot_erased");
    expectAt(300, 350, {255, 255, 255, 255}, 2, "circle hole");
    expectAt(500, 350, {255, 255, 255, 255}, 2, "rect hole");
    expectAt(300, 395, {128, 128, 128, 255}, 2, "beside the circle hole");
    expectAt(400, 350, {128, 128, 128, 255}, 2, "between the holes");
    expectAt(400, 200, {255, 0, 0, 255}, 2, "the band stays");
    EXPECT_EQ(snap->canvas->numChildren(), 0u);
    // The four are the dark rect, the band, the circle and the slot. As the erasing shapes come
    // last in the group, a full redraw cuts the same holes again.
    EXPECT_EQ(snap->group->numChildren(), 4u) << "the erasing shapes moved into the group";

    // Redrawn whole, the picture still has its holes.
    snap->invalidate();
    render("snapshot_erased_redrawn");
    expectAt(300, 350, {255, 255, 255, 255}, 2, "circle hole after a redraw");
    expectAt(400, 350, {128, 128, 128, 255}, 2, "dark after a redraw");

    // The window shows a canvas redrawn under an otherwise still frame.
    backend->present(engine::displayRoot());
    // The first present draws the changed scene, the second finds it unchanged and skips drawing.
    backend->present(engine::displayRoot());
    EXPECT_FALSE(backend->lastFrame().drawn);
    band->fill = engine::Paint::solid({0, 1, 0, 1});
    backend->present(engine::displayRoot());
    EXPECT_FALSE(backend->lastFrame().drawn) << "not invalidated: nothing to draw";
    snap->invalidate();
    backend->present(engine::displayRoot());
    EXPECT_TRUE(backend->lastFrame().drawn);
}

TEST_F(FeaturesTest, ImageMasksShowWhiteHideBlackAndScale)
{
    const std::string picture = writePng("orange.png", 8, 8, [](int, int) { return Rgba{255, 128, 0, 255}; });
    // 64 x 64: a white square of 32 in the middle, black around it
    const std::string maskPath = writePng("mask.png", 64, 64, [](int x, int y) {
        // 16 to 48 of 64 is the middle half, so at scale 1 the white reaches 16 units each way
        // from an object's centre. Around it black runs out to 32 units, and what lies further out
        // is hidden as well.
        const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
        return inside ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
    });
    auto plain = engine::newImageRect(&engine::displayRoot(), picture, 200, 200);
    ASSERT_TRUE(plain);
    plain->x = 200;
    plain->y = 200;
    ASSERT_TRUE(plain->setMask(maskPath));
    auto scaled = engine::newImageRect(&engine::displayRoot(), picture, 200, 200);
    scaled->x = 600;
    scaled->y = 200;
    ASSERT_TRUE(scaled->setMask(maskPath));
    scaled->mask->xScale = 2;
    scaled->mask->yScale = 3;
    // The white square becomes 64 by 96 around (610, 200): x 578 to 642 and y 152 to 248. So 638
    // and 245 show the picture while 575 and 250 do not.
    scaled->mask->x = 10;
    // a group's mask covers each of its children
    auto group = engine::newGroup(&engine::displayRoot());
    group->x = 1000;
    group->y = 200;
    rect(-40, 0, 80, 200, {0, 1, 0, 1}, group.get());
    rect(40, 0, 80, 200, {0, 0, 1, 1}, group.get());
    // The mask is centred on the group, not on the children: it shows x 984 to 1016, across the
    // seam between them at 1000.
    ASSERT_TRUE(group->setMask(maskPath));
    // A mask that cannot be loaded also removes the one set before, so the good one has to be set
    // again.
    EXPECT_FALSE(group->setMask("no/such/mask.png"));
    EXPECT_FALSE(group->mask);
    ASSERT_TRUE(group->setMask(maskPath));
    // effects and meshes are masked the same way
    engine::EffectDefinition solid;
    solid.category = "generator";
    solid.name = "solid";
    solid.fragment = "vec4 kernel(vec2 texCoord) { return colorScale(vec4(0.2, 0.4, 0.6, 1.0)); }";
    ASSERT_TRUE(engine::defineEffect(solid));
    auto effect = engine::newRect(&engine::displayRoot(), 200, 500, 200, 200);
    // An effect is looked up as category.custom.name, while the definition gives only category and
    // name.
    effect->fill = engine::Paint::effectFill("generator.custom.solid");
    ASSERT_TRUE(effect->setMask(maskPath));
    auto mesh =
        engine::newMesh(&engine::displayRoot(), {500, 400, 700, 400, 700, 600, 500, 600}, {}, {0, 1, 2, 0, 2, 3});
    mesh->fill = engine::Paint::solid({1, 1, 0, 1});
    ASSERT_TRUE(mesh->setMask(maskPath));
    render("mask");

    expectAt(200, 200, {255, 128, 0, 255}, 2, "mask centre");
    expectAt(214, 186, {255, 128, 0, 255}, 2, "inside the white square");
    expectAt(220, 200, {0, 0, 0, 255}, 2, "black part of the mask");
    expectAt(260, 200, {0, 0, 0, 255}, 2, "beyond the mask image");
    expectAt(638, 200, {255, 128, 0, 255}, 2, "scaled twice across and moved right");
    expectAt(575, 200, {0, 0, 0, 255}, 2, "left of the moved mask");
    expectAt(600, 245, {255, 128, 0, 255}, 2, "scaled three times down");
    expectAt(600, 250, {0, 0, 0, 255}, 2, "below it");
    expectAt(990, 200, {0, 255, 0, 255}, 2, "group: first child");
    expectAt(1010, 200, {0, 0, 255, 255}, 2, "group: second child");
    expectAt(1030, 200, {0, 0, 0, 255}, 2, "group: masked off");
    expectAt(200, 500, {51, 102, 153, 255}, 2, "effect inside the mask");
    expectAt(225, 500, {0, 0, 0, 255}, 2, "effect masked off");
    expectAt(600, 500, {255, 255, 0, 255}, 2, "mesh inside the mask");
    expectAt(600, 475, {0, 0, 0, 255}, 2, "mesh masked off");
}

// A kernel that paints its texture coordinate and its parameters, to read them back from pixels.
engine::EffectDefinition generator()
{
    engine::EffectDefinition d;
    d.category = "generator";
    d.name = "probe";
    d.isTimeDependent = true;
    // The kernel uses mainColor as a vec3 and the nine params as a mat3, so the count of numbers
    // picks the GLSL type. These values hold until setEffectParam replaces them.
    d.uniforms = {{"mainColor", {0, 1, 0}}, {"params", {1, 1, 1, 1, 1, 1, 1, 1, 1}}};
    // Each quarter of the height paints one kind of input. In the top one y is stretched by 4 so
    // that green runs from 0 to 1. params[0][1] is the second number, params[1][0] the fourth and
    // params[2][2] the ninth, as GLSL counts a matrix by columns.
    d.fragment = R"(
vec4 kernel(vec2 texCoord) {
    if (texCoord.y < 0.25) return colorScale(vec4(texCoord.x, texCoord.y * 4.0, 0.0, 1.0));
    if (texCoord.y < 0.5) return colorScale(vec4(mainColor, 1.0));
    if (texCoord.y < 0.75) return colorScale(vec4(params[0][1], params[1][0], params[2][2] * 0.5, 1.0));
    return colorScale(vec4(fract(totalTime), 0.0, 0.0, 1.0));
}
)";
    return d;
}

TEST_F(FeaturesTest, GeneratorEffectSeesItsCoordinatesParametersAndTime)
{
    ASSERT_TRUE(engine::defineEffect(generator()));
    // Fifteen frames of a sixtieth of a second each, whatever the real clock says.
    double clock = 0;
    engine::runtime::setFrameClock([&] { return clock; });
    for (int i = 0; i < 15; ++i) {
        // The clock counts in milliseconds: 15 steps make 250, so fract(totalTime) is 0.25 and
        // paints red 64.
        clock += 1000.0 / 60;
        engine::runtime::beginFrame();
    }
    // 400 x 400 at (300, 300): each quarter of its height shows one input
    auto r = engine::newRect(&engine::displayRoot(), 300, 300, 400, 400);
    r->fill = engine::Paint::effectFill("generator.custom.probe");
    auto tuned = engine::newRect(&engine::displayRoot(), 900, 300, 400, 400);
    tuned->fill = engine::Paint::effectFill("generator.custom.probe");
    tuned->setEffectParam("mainColor", std::vector<float>{1, 0, 1});
    // Four numbers for a matrix of nine: the other five keep their default 1. The kernel gives
    // (0.25, 0.75, 0.5), and half alpha over black makes that (32, 96, 64).
    tuned->setEffectParam("params", std::vector<float>{0, 0.25f, 0, 0.75f});
    tuned->alpha = 0.5f;
    // a vertex kernel moves the object by its parameter
    engine::EffectDefinition moved;
    moved.category = "generator";
    moved.name = "moved";
    moved.uniforms = {{"shift", {0}}};
    // The one uniform is seen by both kernels. A shift of 100 moves the square from x 250 to 350
    // over to 350 to 450, and shift / 200 paints blue at half.
    moved.vertex = "vec2 vertexKernel(vec2 position) { return position + vec2(shift, 0.0); }";
    moved.fragment = "vec4 kernel(vec2 texCoord) { return colorScale(vec4(1.0, 1.0, shift / 200.0, 1.0)); }";
    ASSERT_TRUE(engine::defineEffect(moved));
    auto mover = engine::newRect(&engine::displayRoot(), 300, 650, 100, 100);
    mover->fill = engine::Paint::effectFill("generator.custom.moved");
    mover->setEffectParam("shift", 100);
    render("effect_generator");

    expectAt(110, 110, {5, 26, 0, 255}, 4, "near the top-left corner");
    expectAt(490, 190, {250, 230, 0, 255}, 4, "texCoord runs right and down");
    expectAt(300, 250, {0, 255, 0, 255}, 2, "default colour");
    expectAt(300, 350, {255, 255, 128, 255}, 2, "default matrix");
    expectAt(300, 450, {64, 0, 0, 255}, 3, "a quarter second");
    expectAt(900, 250, {128, 0, 128, 255}, 2, "given colour at half alpha");
    expectAt(900, 350, {32, 96, 64, 255}, 3, "matrix filled column by column over its defaults");
    expectAt(300, 650, {0, 0, 0, 255}, 1, "moved away by the vertex kernel");
    expectAt(400, 650, {255, 255, 128, 255}, 2, "moved right");

    // Time-dependent effects draw anew every frame.
    backend->present(engine::displayRoot());
    backend->present(engine::displayRoot());
    clock += 1000.0 / 60;
    engine::runtime::beginFrame();
    backend->present(engine::displayRoot());
    EXPECT_TRUE(backend->lastFrame().drawn);
    // The lambda holds a reference to the local clock, so it is taken off before the test returns.
    engine::runtime::setFrameClock(nullptr);
}

// The GL programs alive now (names come small and in order).
int livePrograms()
{
    int live = 0;
    // glIsProgram answers false for shader names and unused ones, so the loop can ask about each
    // number. It needs the backend's GL context to be current and counts names below 1024.
    for (GLuint name = 1; name < 1024; ++name) {
        live += glIsProgram(name) == GL_TRUE ? 1 : 0;
    }
    return live;
}

TEST_F(FeaturesTest, AnEffectNoObjectUsesGoesWithAReleaseAndIsBuiltAgainWhenItReturns)
{
    engine::EffectDefinition solid;
    solid.category = "generator";
    solid.name = "passing";
    solid.fragment = "vec4 kernel(vec2 texCoord) { return colorScale(vec4(0.8, 0.2, 0.4, 1.0)); }";
    ASSERT_TRUE(engine::defineEffect(solid));
    const auto show = [] {
        auto r = engine::newRect(&engine::displayRoot(), 300, 300, 200, 200);
        r->fill = engine::Paint::effectFill("generator.custom.passing");
        return r;
    };
    auto shown = show();
    backend->present(engine::displayRoot());
    render("effect_before_release");
    expectAt(300, 300, {204, 51, 102, 255}, 2, "drawn by its program");
    const int before = livePrograms();

    // shown still owns the rect, so being out of the display tree is what counts. The programs are
    // counted after sceneDestroyed and one more present.
    shown->removeSelf();
    backend->sceneDestroyed();
    backend->present(engine::displayRoot());
    EXPECT_EQ(livePrograms(), before - 1) << "its program went";

    // defineEffect is not called again: the definition stays registered and only its program went.
    show();
    backend->present(engine::displayRoot());
    render("effect_after_release");
    expectAt(300, 300, {204, 51, 102, 255}, 2, "built again");
    EXPECT_EQ(livePrograms(), before);
}

TEST_F(FeaturesTest, FilterEffectShiftsTheImageItsVertexNumberSays)
{
    engine::EffectDefinition d;
    d.category = "filter";
    d.name = "shift";
    // The vertex number is read in the kernel under its plain name x; an object that sets none
    // gets 0, as the tinted image below does.
    d.vertexData = {{"x", {0}}};
    d.fragment = R"(
vec4 kernel(vec2 texCoord) {
    return colorScale(texture(sampler0, vec2(fract(texCoord.x + x), texCoord.y)));
}
)";
    ASSERT_TRUE(engine::defineEffect(d));
    // left half red, right half green
    const std::string picture = writePng("split.png", 64, 8, [](int px, int) {
        return px < 32 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
    });
    struct Case {
        float x;
        float y;
        float shift;
    };
    // The images run from x 100 to 500, so x 450 is u 0.875; with a shift of 0.25 that is 1.125,
    // and fract wraps it to 0.125, in the red half. A shift of 1 changes nothing.
    const std::vector<Case> cases = {{300, 150, 0}, {300, 350, 0.25f}, {300, 550, 1}};
    for (const Case& c : cases) {
        auto image = engine::newImageRect(&engine::displayRoot(), picture, 400, 100);
        ASSERT_TRUE(image);
        image->x = c.x;
        image->y = c.y;
        image->fill.effect = "filter.custom.shift";
        image->setEffectParam("x", c.shift);
    }
    auto tinted = engine::newImageRect(&engine::displayRoot(), picture, 400, 100);
    tinted->x = 900;
    tinted->y = 150;
    tinted->fill.effect = "filter.custom.shift";
    tinted->tint = {1, 1, 1, 1};
    tinted->setFillColor(0.5f, 1, 1);
    render("effect_filter");

    expectAt(150, 150, {255, 0, 0, 255}, 2, "unshifted left");
    expectAt(450, 150, {0, 255, 0, 255}, 2, "unshifted right");
    expectAt(150, 350, {255, 0, 0, 255}, 2, "shifted: u 0.125 reads 0.375");
    expectAt(250, 350, {0, 255, 0, 255}, 2, "shifted: u 0.375 reads 0.625");
    expectAt(450, 350, {255, 0, 0, 255}, 2, "shifted: the left quarter wraps to the right end");
    expectAt(150, 550, {255, 0, 0, 255}, 2, "a whole width shows it unshifted");
    expectAt(450, 550, {0, 255, 0, 255}, 2, "a whole width shows it unshifted");
    expectAt(750, 150, {128, 0, 0, 255}, 2, "the tint scales the colour");

    // An effect that does not depend on time leaves a still frame still.
    backend->present(engine::displayRoot());
    engine::runtime::beginFrame();
    backend->present(engine::displayRoot());
    EXPECT_FALSE(backend->lastFrame().drawn);
}

TEST_F(FeaturesTest, CompositeEffectReadsBothImagesAndABrokenKernelFallsBackOnce)
{
    engine::EffectDefinition d;
    d.category = "composite";
    d.name = "pair";
    d.fragment = R"(
vec4 kernel(vec2 texCoord) {
    vec4 a = texture(sampler0, texCoord);
    vec4 b = texture(sampler1, texCoord);
    return colorScale(vec4(a.r, b.g, 0.0, 1.0));
}
)";
    ASSERT_TRUE(engine::defineEffect(d));
    const std::string first = writePng("first.png", 8, 8, [](int, int) { return Rgba{200, 0, 0, 255}; });
    const std::string second = writePng("second.png", 8, 8, [](int, int) { return Rgba{0, 100, 0, 255}; });
    auto pair = engine::newRect(&engine::displayRoot(), 200, 200, 200, 200);
    pair->fill = engine::Paint::compositeFill(first, second);
    pair->fill.effect = "composite.custom.pair";
    auto round = engine::newCircle(&engine::displayRoot(), 500, 200, 100);
    // The copy takes along both images and the effect name, so the circle paints the same mix: 200
    // from the first image's red, 100 from the second's green.
    round->fill = pair->fill;

    engine::EffectDefinition broken = d;
    broken.name = "broken";
    broken.fragment = "vec4 kernel(vec2 texCoord) { return undefinedThing(texCoord); }";
    // defineEffect accepts the kernel, since the GLSL is compiled only when something draws with
    // it.
    ASSERT_TRUE(engine::defineEffect(broken));
    auto plainImage = engine::newRect(&engine::displayRoot(), 800, 200, 200, 200);
    plainImage->fill = engine::Paint::compositeFill(first, second);
    plainImage->fill.effect = "composite.custom.broken";
    auto plainColour = engine::newRect(&engine::displayRoot(), 1100, 200, 200, 200);
    plainColour->fill = engine::Paint::effectFill("composite.custom.broken");
    plainColour->fill.color = {0, 0, 1, 1};

    // Capturing starts before the first drawing, because that is when the failure is reported; a
    // later start would miss the single report.
    engine::LogCapture log;
    render("effect_composite");
    backend->present(engine::displayRoot());

    expectAt(200, 200, {200, 100, 0, 255}, 2, "red of the first, green of the second");
    expectAt(500, 200, {200, 100, 0, 255}, 2, "on a circle");
    expectAt(415, 115, {0, 0, 0, 255}, 1, "a circle keeps its outline");
    expectAt(800, 200, {200, 0, 0, 255}, 2, "broken kernel: the first image");
    expectAt(1100, 200, {0, 0, 255, 255}, 2, "broken kernel: the fill colour");
    size_t reports = 0;
    for (const std::string& line : log.lines()) {
        if (line.find("composite.custom.broken") != std::string::npos) {
            ++reports;
            EXPECT_NE(line.find("undefinedThing"), std::string::npos) << "the driver's log is shown: " << line;
        }
    }
    EXPECT_EQ(reports, 1u) << "reported once over several frames and objects";
    EXPECT_EQ(backend->takeGlErrors(), "");

    // A mended definition under the same name compiles and draws.
    broken.fragment = d.fragment;
    // The failed build is not kept for the name: the new definition replaces it, and the rects
    // already on screen pick it up without being touched.
    ASSERT_TRUE(engine::defineEffect(broken));
    render("effect_composite_mended");
    expectAt(800, 200, {200, 100, 0, 255}, 2, "mended kernel");
}

// Runs without the fixture: a definition is checked when it is registered, so no backend is
// needed.
TEST(EffectRegistry, RejectsParametersTheKernelCannotHave)
{
    engine::EffectDefinition d = generator();
    d.name = "checked";
    // The generator passes as it is, so each refusal below comes from the change its case makes.
    EXPECT_TRUE(engine::defineEffect(d));
    struct Case {
        const char* what;
        std::function<void(engine::EffectDefinition&)> change;
    };
    const std::vector<Case> cases = {
        {"five numbers",
         [](auto& e) {
             // Five is the size of no GLSL vector or square matrix; one, three and nine pass
             // elsewhere in these tests.
             e.uniforms.push_back({"five", {1, 2, 3, 4, 5}});
         }},
        {"no numbers",
         [](auto& e) {
             e.uniforms.push_back({"none", {}});
         }},
        {"no name",
         [](auto& e) {
             e.uniforms.push_back({"", {1}});
         }},
        {"a vertex vector",
         [](auto& e) {
             // Vertex data holds one number a name; five names, the case after this, are too many.
             e.vertexData.push_back({"v", {1, 2}});
         }},
        {"five vertex numbers",
         [](auto& e) {
             e.vertexData.assign(5, {"n", {0}});
         }},
        {"no kernel", [](auto& e) { e.fragment.clear(); }},
    };
    for (const Case& c : cases) {
        engine::EffectDefinition bad = generator();
        // A name of its own for each case, so findEffect cannot find a definition registered
        // earlier.
        bad.name = std::string("bad ") + c.what;
        c.change(bad);
        EXPECT_FALSE(engine::defineEffect(bad)) << c.what;
        EXPECT_EQ(engine::findEffect(bad.fullName()), nullptr) << c.what;
    }
}

} // namespace
