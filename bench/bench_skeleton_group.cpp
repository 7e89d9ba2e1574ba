// One frame of 30 animated skeleton groups of 30 bones each: advance, apply, world transform, pose and refill
// the display meshes. The meshes are filled in place, so a frame allocates nothing once sizes settle.
#include <engine/skeleton_group.hpp>
#include <engine/spine/animation_state.hpp>
#include <engine/spine/skeleton_json.hpp>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace spine = engine::spine;

// Each group owns a skeleton built from shared data, and an animation state kept beside it in a
// second vector drives it. A timed frame advances the state, applies it to the group's skeleton,
// then has the group update, and counts the batches that result. Loading, creating the groups and
// starting the animation stay outside the timing.
constexpr int kBones = 30;
constexpr int kGroups = 30;

const char* const kAtlas = "\nfront.png\nsize: 64,64\nfront\n  xy: 0, 0\n  size: 32, 32\n"
                           "\nback.png\nsize: 64,64\nback\n  xy: 0, 0\n  size: 32, 32\n";

// A chain of bones, each with a quad; every tenth slot draws from the other page, so each skeleton makes a few
// meshes. One animation turns every bone.
std::string skeletonJson()
{
    std::string bones = R"({ "name": "b0" })", slots, attachments, rotations;
    for (int i = 0; i < kBones; ++i) {
        const std::string bone = "b" + std::to_string(i);
        const std::string slot = "s" + std::to_string(i);
        // Slots 9, 19 and 29 use the other page, so in slot order the 30 quads fall into six runs
        // of one page. The attachment is named after its region and gives no path, so the name
        // itself finds the region in the atlas.
        const std::string region = i % 10 == 9 ? "back" : "front";
        if (i > 0) {
            // Rotations add up along the chain: b29 sits at 29 * 5 = 145 degrees before the
            // animation adds its own turns.
            bones += R"(, { "name": ")" + bone + R"(", "parent": "b)" + std::to_string(i - 1) +
                     R"(", "x": 8, "rotation": 5 })";
            slots += ", ";
            attachments += ", ";
            rotations += ", ";
        }
        slots += R"({ "name": ")" + slot + R"(", "bone": ")" + bone + R"(", "attachment": ")" + region + R"(" })";
        attachments += "\"" + slot + R"(": { ")" + region + R"(": { "width": 16, "height": 16 } })";
        // Curve handles in this older format are fractions of the segment from 0 to 1, not seconds
        // and degrees. The first and last angles match, so the loop restarts without a jump.
        rotations += "\"" + bone + R"(": { "rotate": [ { "time": 0, "angle": 0, "curve": [0.25, 0, 0.75, 1] },
            { "time": 1, "angle": 20 }, { "time": 2, "angle": 0 } ] })";
    }
    return R"({ "skeleton": { "spine": "3.6.53" }, "bones": [ )" + bones + " ], \"slots\": [ " + slots +
           R"( ], "skins": { "default": { )" + attachments + R"( } }, "animations": { "sway": { "bones": { )" +
           rotations + " } } } }";
}

void BM_RedrawThirtySkeletonGroups(benchmark::State& bench)
{
    spine::SkeletonJson reader(spine::Atlas::parse(kAtlas), spine::SkeletonVersion::Legacy3);
    std::shared_ptr<const spine::SkeletonData> data = reader.readSkeletonData(skeletonJson(), "bench");
    if (!data || data->bones.size() != kBones || !reader.warnings().empty()) {
        bench.SkipWithError("the bench skeleton did not load");
        return;
    }
    auto mix = std::make_shared<spine::AnimationStateData>(data);
    auto root = engine::newGroup();
    std::vector<engine::SkeletonGroupPtr> groups;
    std::vector<std::unique_ptr<spine::AnimationState>> states;
    for (int i = 0; i < kGroups; ++i) {
        groups.push_back(engine::newSkeletonGroup(root.get(), std::make_shared<spine::Skeleton>(data), "art/"));
        // The state at index i belongs to the group at index i, so both vectors must grow
        // together.
        states.push_back(std::make_unique<spine::AnimationState>(mix));
        states.back()->setAnimationByName(0, "sway", true);
        // The last offset is 29 * 0.07 = 2.03 s, which the looping 2 s animation wraps to 0.03 s.
        states.back()->update(0.07f * static_cast<float>(i));
    }
    size_t meshes = 0;
    for (auto _ : bench) {
        meshes = 0;
        for (int i = 0; i < kGroups; ++i) {
            states[static_cast<size_t>(i)]->update(1.0f / 60);
            states[static_cast<size_t>(i)]->apply(groups[static_cast<size_t>(i)]->skeleton());
            // This must follow apply, or the group would work from the previous frame's bones.
            groups[static_cast<size_t>(i)]->updateWorldTransform();
            meshes += groups[static_cast<size_t>(i)]->batchCount();
        }
        benchmark::DoNotOptimize(meshes);
    }
    bench.counters["meshes"] = static_cast<double>(meshes);
}
BENCHMARK(BM_RedrawThirtySkeletonGroups)->Unit(benchmark::kMicrosecond);

} // namespace
