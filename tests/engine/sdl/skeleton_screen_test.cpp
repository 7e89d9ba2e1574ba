#include "Utils/FileUtils.hpp"

#include <engine/backend.hpp>
#include <engine/files.hpp>
#include <engine/runtime.hpp>
#include <engine/sdl_backend.hpp>
#include <engine/skeleton_group.hpp>
#include <engine/spine/animation_state.hpp>
#include <engine/spine/skeleton_json.hpp>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

namespace {

namespace spine = engine::spine;
using Rgba = std::array<int, 4>;

// A shipped skeleton read as the game reads it: plain atlas, enciphered JSON.
std::shared_ptr<spine::Skeleton> loadShipped(const std::string& folder, const std::string& name,
                                             spine::SkeletonVersion version)
{
    const auto dir = engine::resourceDir() / folder;
    const std::optional<std::string> atlasText = engine::readFile(dir / (name + ".atlas"));
    const std::optional<std::string> jsonText = engine::readFile(dir / (name + ".json"));
    EXPECT_TRUE(atlasText && jsonText) << dir;
    auto atlas = spine::Atlas::parse(atlasText.value_or(""));
    const std::optional<engine::Record> json = decodeObject(jsonText.value_or(""));
    EXPECT_TRUE(json) << "the skeleton deciphers";
    spine::SkeletonJson reader(atlas, version);
    auto data = reader.readSkeletonData(json.value_or(engine::Record()).dump());
    EXPECT_NE(data, nullptr);
    if (!data) {
        return nullptr;
    }
    EXPECT_TRUE(reader.warnings().empty()) << reader.warnings().front();
    return std::make_shared<spine::Skeleton>(std::shared_ptr<const spine::SkeletonData>(data));
}

class SkeletonScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        engine::runtime::resetEngine();
        backend = std::make_shared<engine::SdlBackend>();
        engine::BackendConfig config;
        config.title = "skeleton test";
        ASSERT_TRUE(backend->start(config)) << backend->error();
        engine::setBackend(backend);
    }

    void TearDown() override
    {
        engine::runtime::resetEngine();
        engine::setBackend(nullptr);
        backend->shutdown();
    }

    Rgba pixel(float x, float y) const
    {
        const size_t i = (static_cast<size_t>(y) * 1334 + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    static bool near(const Rgba& got, const Rgba& want, int tolerance = 4)
    {
        for (int i = 0; i < 3; ++i) {
            if (std::abs(got[i] - want[i]) > tolerance) {
                return false;
            }
        }
        return true;
    }

    static bool black(const Rgba& p) { return p[0] + p[1] + p[2] < 10; }

    std::shared_ptr<engine::SdlBackend> backend;
    std::vector<uint8_t> pixels;
};

// The shipped ship figure (body 120 by 90) in skeleton units, y up from the root at the body's bottom edge: the
// cockpit's glass at (-2, 62) on the hull's deck; the gun leaves the body at (36, 58.5).
TEST_F(SkeletonScreenTest, PosedPlaceholderSkeletonsStandUpright)
{
    struct Shown {
        const char* folder;
        spine::SkeletonVersion version;
        float x, y;
        // The game mirrors "3.8" groups itself.
        float yScale;
    };
    const Shown shown[] = {{"GameResources/units/ships/1", spine::SkeletonVersion::Legacy3, 400, 500, 1},
                           {"GameResources/units/ships/2", spine::SkeletonVersion::V3_8, 900, 500, -1}};
    std::vector<engine::SkeletonGroupPtr> groups;
    std::vector<std::unique_ptr<spine::AnimationState>> states;
    for (const Shown& s : shown) {
        auto skeleton = loadShipped(s.folder, "rocket1", s.version);
        ASSERT_NE(skeleton, nullptr) << s.folder;
        auto group = engine::newSkeletonGroup(&engine::displayRoot(), skeleton, std::string(s.folder) + "/");
        group->x = s.x;
        group->y = s.y;
        group->yScale = s.yScale;
        // 0.4 s into "tap_angar" the arm has swung 25 degrees up from its setup angle: 60 degrees in all.
        auto state =
            std::make_unique<spine::AnimationState>(std::make_shared<spine::AnimationStateData>(skeleton->dataPtr()));
        ASSERT_NE(state->setAnimationByName(0, "tap_angar", false), nullptr);
        state->update(0.4f);
        state->apply(*skeleton);
        group->updateWorldTransform();
        EXPECT_EQ(group->batchCount(), 1u) << "one page, one colour, one blend";
        groups.push_back(group);
        states.push_back(std::move(state));
    }

    pixels = backend->renderPixels(engine::displayRoot());
    ASSERT_EQ(pixels.size(), 1334u * 750u * 4u);
    EXPECT_EQ(backend->takeGlErrors(), "");
    // kept in the build tree beside its resource folder, with the other screen pictures
    const auto png = engine::resourceDir().parent_path() / "screens" / "skeleton_3x.png";
    ASSERT_TRUE(backend->saveScreenshot(engine::displayRoot(), png));

    // The ship is a hull whose cockpit glass sits on its deck, with a gun barrel where the arm goes.
    const Rgba glass = {0xbf, 0xe8, 0xff, 255};
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.folder);
        // The cockpit is up on the deck; where an upside-down figure would put it is empty.
        EXPECT_TRUE(near(pixel(s.x - 2, s.y - 62), glass));
        EXPECT_TRUE(black(pixel(s.x - 2, s.y + 62)));
        // Four fifths along the raised gun: (36 + 76.8 cos 60, 58.5 + 76.8 sin 60); nothing where a mirrored or
        // upside-down figure would hold it.
        EXPECT_FALSE(black(pixel(s.x + 74.4f, s.y - 125.0f)));
        EXPECT_TRUE(black(pixel(s.x + 74.4f, s.y + 125.0f)));
        EXPECT_TRUE(black(pixel(s.x - 74.4f, s.y - 125.0f)));
        // The hull stands on the root: painted just above it, nothing just below.
        const Rgba body = pixel(s.x - 45, s.y - 10);
        EXPECT_FALSE(black(body));
        EXPECT_FALSE(near(body, glass, 30));
        EXPECT_TRUE(black(pixel(s.x - 45, s.y + 6)));
        EXPECT_TRUE(black(pixel(s.x, s.y - 170)));
    }
}

} // namespace
