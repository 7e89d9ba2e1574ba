// Skeleton objects of the older runtime and of the newest one, loaded from the shipped art as the game loads
// them and drawn side by side: both stand upright.
#include "ScreenFixture.hpp"

#include "Utils/gameui/SpineLoader.hpp"

namespace {

using namespace screentest;

using SkeletonObjectsScreen = ScreenTest;

TEST_F(SkeletonObjectsScreen, OlderAndNewestObjectsStandUprightSideBySide)
{
    struct Shown {
        Record params;
        float x, y;
        // Unit skeletons are made for the battle's small scale.
        float scale = 1;
    };
    const Shown shown[] = {
        {{{"fileName", "GameResources/units/ships/1/"}, {"atlasFile", "rocket1.atlas"}, {"jsonFile", "rocket1.json"}},
         250,
         500},
        {{{"fileName", "GameResources/units/soldiers/3/"}, {"atlasFile", "ani.atlas"}, {"jsonFile", "ani.json"}},
         650,
         500,
         0.4f},
        {{{"fileName", "GameResources/animations/ricoshet/"},
          {"atlasFile", "effect_ricoshet.atlas"},
          {"jsonFile", "effect_ricoshet.json"},
          {"spineVersion", "4.0"}},
         1050,
         500},
    };
    auto background = engine::newRect(&engine::displayRoot(), 667, 375, 1334, 750);
    background->setFillColor(0.1f, 0.12f, 0.2f);
    std::vector<SkeletonObjectPtr> objects;
    for (const Shown& s : shown) {
        SkeletonObjectPtr object = gameui::loadSpineObject(s.params);
        ASSERT_NE(object, nullptr) << s.params.dump();
        object->group()->xScale *= s.scale;
        object->group()->yScale *= s.scale;
        object->group()->x = s.x;
        object->group()->y = s.y;
        engine::displayRoot().insert(object->group());
        object->onEnterFrame({1000, 60});
        objects.push_back(object);
    }
    draw("kit_skeleton_objects");

    // Each stands upright on its origin: drawn above it, nothing below, its arm (the ship's gun, the unit's arm,
    // the ricochet's streak) raised to the right.
    const Rgba floor = {26, 31, 51, 255};
    const auto drawn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += near(pixel(static_cast<float>(x), static_cast<float>(y)), floor, 4) ? 0 : 1;
            }
        }
        return n;
    };
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.params.dump());
        const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
        EXPECT_GT(drawn(x - 200, y - 250, x + 200, y), 3000);
        EXPECT_EQ(drawn(x - 200, y + 4, x + 200, y + 250), 0) << "nothing below the feet";
        EXPECT_GT(drawn(x + 60, y - 250, x + 200, y - 60), 200) << "the arm up to the right";
        EXPECT_EQ(drawn(x - 200, y - 250, x - 90, y - 60), 0) << "nothing up to the left";
    }
}

} // namespace
