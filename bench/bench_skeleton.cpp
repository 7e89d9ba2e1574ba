// One frame of 30 animated skeletons of 30 bones each: advance, apply, world transforms and posed vertices.
// The target is well under 1 ms per frame in the release build.
#include <engine/spine/animation_state.hpp>
#include <engine/spine/atlas.hpp>
#include <engine/spine/skeleton.hpp>
#include <engine/spine/skeleton_json.hpp>
#include <engine/spine/skeleton_pose.hpp>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine::spine;

namespace {

// The generated JSON is parsed once into data that the actors share, while each actor keeps its
// own skeleton, playback state and pose buffers. The timed loop takes each actor through four
// steps whose order matters: time moves on, the animation writes the bones' local values, these
// become world transforms, and the pose turns them into vertices. Parsing and setup happen before
// the loop and are not timed.
constexpr int kBones = 30;
constexpr int kSkeletons = 30;

const char* const kAtlas = "parts.png\nsize: 256, 256\npart\n  bounds: 0, 0, 32, 32\nskin\n  bounds: 32, 0, 64, 64\n";

// A tree of bones, a quad on most of them, a weighted mesh on every sixth, and an animation keying every bone.
std::string skeletonJson()
{
    std::string bones = R"({ "name": "b0" })";
    std::string slots, attachments, timelines;
    for (int i = 1; i < kBones; ++i) {
        const std::string name = "b" + std::to_string(i);
        // The tree is laid out like a binary heap: b1 and b2 hang from b0, and b29 from b14. A
        // parent's index is lower than its child's, so it is listed first.
        const std::string parent = "b" + std::to_string((i - 1) / 2);
        bones += R"(, { "name": ")" + name + R"(", "parent": ")" + parent + R"(", "x": 12, "rotation": )" +
                 std::to_string(i * 7 % 90) + " }";
    }
    for (int i = 0; i < kBones; ++i) {
        const std::string name = "b" + std::to_string(i);
        if (i > 0) {
            slots += ", ";
            attachments += ", ";
            timelines += ", ";
        }
        slots += R"({ "name": "s)" + std::to_string(i) + R"(", "bone": ")" + name + R"(", "attachment": "a" })";
        if (i % 6 == 5) {
            const std::string other = std::to_string(i - 1);
            attachments += R"("s)" + std::to_string(i) + R"(": { "a": { "type": "mesh", "path": "skin",
                "uvs": [0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0, 1, 0.5, 0.5, 1, 0, 0.5],
                "triangles": [0, 4, 7, 4, 1, 5, 5, 2, 6, 6, 3, 7, 4, 5, 6, 4, 6, 7],
                "vertices": [)";
            for (int v = 0; v < 8; ++v) {
                if (v > 0) {
                    attachments += ", ";
                }
                // Each point has two influences, given as bone index, x, y and weight, and 0.6 +
                // 0.4 makes 1. The indices hold because bones are written in order from b0. Nine
                // numbers for each of 8 points make 72 against 16 uv numbers, and that difference
                // marks the mesh as weighted.
                attachments += "2, " + std::to_string(i) + ", " + std::to_string(v) + ", 1, 0.6, " + other + ", 3, " +
                               std::to_string(v) + ", 0.4";
            }
            attachments += "] } }";
        } else {
            attachments += R"("s)" + std::to_string(i) + R"(": { "a": { "path": "part", "width": 20, "height": 20 } })";
        }
        // Curve handles in this format are absolute times and values, so those of the second
        // segment lie between 1 and 2 seconds.
        timelines += R"(")" + name + R"(": { "rotate": [ { "curve": [0.3, 0, 0.7, 30] }, { "time": 1, "value": 30,
            "curve": [1.3, 30, 1.7, -20] }, { "time": 2, "value": -20 } ],
            "translate": [ { "x": 0, "y": 0 }, { "time": 1, "x": 3, "y": 2 }, { "time": 2 } ] })";
    }
    return R"({ "skeleton": { "spine": "4.0.64" }, "bones": [ )" + bones + " ], \"slots\": [ " + slots +
           R"( ], "skins": [ { "name": "default", "attachments": { )" + attachments +
           R"( } } ], "animations": { "run": { "bones": { )" + timelines + " } } } }";
}

struct Actor {
    explicit Actor(const std::shared_ptr<const SkeletonData>& data, const std::shared_ptr<AnimationStateData>& mix)
        : skeleton(data), state(mix)
    {
        state.setAnimationByName(0, "run", true);
    }
    Skeleton skeleton;
    AnimationState state;
    SkeletonPose pose;
};

void BM_PoseThirtySkeletons(benchmark::State& bench)
{
    SkeletonJson reader(Atlas::parse(kAtlas), SkeletonVersion::V4_0);
    std::shared_ptr<const SkeletonData> data = reader.readSkeletonData(skeletonJson(), "bench");
    // Warnings stop the run too, since a skeleton that lost parts would cost less to pose and skew
    // the time.
    if (!data || data->bones.size() != kBones || !reader.warnings().empty()) {
        bench.SkipWithError("the bench skeleton did not load");
        return;
    }
    auto mix = std::make_shared<AnimationStateData>(data, 0.4f);
    std::vector<std::unique_ptr<Actor>> actors;
    for (int i = 0; i < kSkeletons; ++i) {
        actors.push_back(std::make_unique<Actor>(data, mix));
        // Start times spread from 0 to 1.45 s of the 2 s loop, so the actors hold different poses.
        actors.back()->state.update(0.05f * static_cast<float>(i));
    }
    size_t vertices = 0;
    for (auto _ : bench) {
        // Cleared each frame so the counter reports one frame, not the sum of all iterations.
        vertices = 0;
        for (auto& actor : actors) {
            actor->state.update(1.0f / 60);
            actor->state.apply(actor->skeleton);
            actor->skeleton.updateWorldTransform();
            actor->pose.pose(actor->skeleton);
            vertices += actor->pose.vertices().size() / 2;
        }
        benchmark::DoNotOptimize(vertices);
    }
    bench.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_PoseThirtySkeletons)->Unit(benchmark::kMicrosecond);

} // namespace
