/*
 * Feeds damaged, oversized and random input to the skeleton and atlas readers and checks what
 * survives, what is logged and that playing the result holds up. Skeleton text goes through
 * SkeletonJson::readSkeletonData, directly or by a helper, and gives either null or data that may
 * have lost parts. Surviving data is played in a fixed order: AnimationState::update moves time,
 * apply writes the pose, updateWorldTransform places the bones, and SkeletonPose::pose builds the
 * output. A LogCapture has to exist before the read whose lines are counted. The fuzz rounds share
 * one seeded generator and pass their data to exercise.
 */
#include "fixtures.hpp"
#include "support/DeepJson.hpp"

#include <engine/log.hpp>
#include <engine/record.hpp>
#include <engine/spine/animation_state.hpp>
#include <engine/spine/skeleton.hpp>
#include <engine/spine/skeleton_pose.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>

using namespace engine::spine;

namespace {

// Counts lines, not occurrences: a line holding the text twice adds one. Matching is by plain
// substring, so callers need text that appears in just the message they mean.
size_t linesWith(const engine::LogCapture& log, const std::string& needle)
{
    return static_cast<size_t>(std::count_if(log.lines().begin(), log.lines().end(), [&](const std::string& l) {
        return l.find(needle) != std::string::npos;
    }));
}

TEST(SpineBadInput, MissingPartsLoadWhatTheyCanAndAreNamedOnce)
{
    // Losses chain here: bone lost is dropped for its unknown parent, and slot b then goes because
    // it hangs on lost. That leaves two of three bones and two of three slots. Mesh broken fails
    // on triangle index 7, since its three uv pairs allow 0 to 2.
    const std::string json = R"({
      "bones": [ { "name": "root" }, { "name": "lost", "parent": "nowhere" }, { "name": "leg", "parent": "root" } ],
      "slots": [ { "name": "a", "bone": "root", "attachment": "ghost" },
                 { "name": "b", "bone": "lost" },
                 { "name": "c", "bone": "leg", "attachment": "nothere" } ],
      "skins": { "default": {
          "a": { "ghost": { "width": 4, "height": 4 } },
          "c": { "broken": { "type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 7], "vertices": [0, 0, 1, 0, 0, 1] },
                 "orphan": { "type": "linkedmesh", "parent": "nomesh" } },
          "z": { "x": {} } } },
      "animations": { "run": {
          "bones": { "root": { "rotate": [ { "time": 0, "angle": 5 }, { "time": 1, "angle": 10 } ] },
                     "wing": { "rotate": [ { "time": 0 } ] } },
          "slots": { "a": { "rgba": [ { "time": 0 } ] } },
          "events": [ { "time": 0.5, "name": "boom" } ] } }
    })";
    engine::LogCapture log;
    auto data = fixtures::read(json, SkeletonVersion::Legacy3);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->bones.size(), 2u);
    EXPECT_EQ(data->slots.size(), 2u);
    ASSERT_EQ(data->animations.size(), 1u);
    // The run animation keeps its usable timeline.
    EXPECT_EQ(data->animations[0]->timelines().size(), 1u);
    for (const char* missing : {"nowhere", "region ghost", "attachment nothere", "bone lost is", "vertex", "nomesh",
                                "slot z", "bone wing", "rgba", "event boom"}) {
        EXPECT_EQ(linesWith(log, missing), 1u) << missing;
    }
    // Ties the two outputs together: a warning stored without a log line, or a line logged twice,
    // breaks the equality.
    EXPECT_EQ(data->warnings.size(), log.lines().size());

    // Posing and playing it never says anything more.
    log.clear();
    Skeleton skeleton(data);
    AnimationState state(std::make_shared<AnimationStateData>(data));
    state.setAnimationByName(0, "run", true);
    SkeletonPose pose;
    // Thirty steps of 0.1 make three seconds, well past the last key at 1, so the looping track
    // wraps while the log must stay empty.
    for (int i = 0; i < 30; ++i) {
        state.update(0.1f);
        state.apply(skeleton);
        skeleton.updateWorldTransform();
        pose.pose(skeleton);
    }
    EXPECT_TRUE(log.lines().empty());
    // The quad whose region is missing is still posed, with no page.
    ASSERT_EQ(pose.attachments().size(), 1u);
    EXPECT_EQ(pose.attachments()[0].page, nullptr);
}

TEST(SpineBadInput, NoJsonIsNoSkeleton)
{
    engine::LogCapture log;
    for (const std::string& text : {std::string(), std::string("not json"), std::string("[1, 2]"),
                                    std::string("{\"bones\": "), objectWithNested("bones", 100000)}) {
        // A fresh reader for each text keeps a warning from one input from satisfying the check
        // for the next. The five texts are empty, not JSON, an array at the top, cut off, and
        // nested 100000 deep.
        SkeletonJson reader(nullptr, SkeletonVersion::V4_0);
        EXPECT_EQ(reader.readSkeletonData(text, "bad.json"), nullptr) << text.substr(0, 20);
        EXPECT_FALSE(reader.warnings().empty());
    }
    EXPECT_EQ(linesWith(log, "bad.json"), 5u);
    // An empty object is an empty skeleton.
    auto data = fixtures::read("{}", SkeletonVersion::V3_8);
    ASSERT_NE(data, nullptr);
    Skeleton skeleton(data);
    skeleton.updateWorldTransform();
}

namespace {

// A chain of bones, each with a slot holding one region attachment and a rotate timeline: every part the
// reader looks up by name, `count` times.
std::string chainSkeleton(size_t bones, size_t slots)
{
    std::string json = R"({"bones": [{"name": "b0"})";
    for (size_t i = 1; i < bones; ++i) {
        json += ",{\"name\":\"b" + std::to_string(i) + "\",\"parent\":\"b" + std::to_string(i - 1) + "\"}";
    }
    json += R"(], "slots": [)";
    std::string skin;
    std::string timelines;
    // Slot i hangs on bone i, so slots must not exceed bones or the text names bones that do not
    // exist. With 3 bones and 2 slots this gives b0, b1 under b0, b2 under b1, then s0 on b0 and
    // s1 on b1.
    for (size_t i = 0; i < slots; ++i) {
        const std::string n = std::to_string(i);
        json += (i ? "," : "") + std::string("{\"name\":\"s") + n + "\",\"bone\":\"b" + n + "\",\"attachment\":\"a\"}";
        skin += (i ? "," : "") + std::string("\"s") + n + "\":{\"a\":{\"width\":2,\"height\":2}}";
        timelines += (i ? "," : "") + std::string("\"b") + n + "\":{\"rotate\":[{\"time\":0,\"angle\":1}]}";
    }
    json += R"(], "skins": {"default": {)" + skin + R"(}}, "animations": {"spin": {"bones": {)" + timelines + "}}}}";
    return json;
}

// The shortest of a few runs, so that a busy machine does not decide the figure.
template <class F> double fastestSeconds(F&& run)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

std::shared_ptr<SkeletonData> readHuge(const std::string& json)
{
    SkeletonJson reader(nullptr, SkeletonVersion::V3_8);
    return reader.readSkeletonData(json, "huge.json");
}

} // namespace

// Reading costs a small multiple of parsing the text (a name looked up by a scan per bone, slot, attachment and
// timeline would cost seconds more); the release figures are in the skeleton benchmark.
TEST(SpineBadInput, HugeSkeletonsReadInLinearTimeOrAreRefusedByTheirCounts)
{
    engine::LogCapture log;
    std::shared_ptr<SkeletonData> data;
    const std::string atLimits = chainSkeleton(kMaxSkeletonBones, kMaxSkeletonSlots);
    const double parse = fastestSeconds([&] { EXPECT_TRUE(engine::parseRecord(atLimits).has_value()); });
    // Parsing the same text sets the yardstick, so the bound follows the speed of the machine: if
    // parsing takes 0.2 s, reading has to stay under 3 * 0.2 + 0.5 = 1.1 s. The added half second
    // keeps a very short parse from making the bound too tight. data keeps the result of the last
    // of the three runs.
    EXPECT_LT(fastestSeconds([&] { data = readHuge(atLimits); }), 3 * parse + 0.5);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->bones.size(), kMaxSkeletonBones);
    EXPECT_EQ(data->bones.back().parent, static_cast<int>(kMaxSkeletonBones) - 2);
    EXPECT_EQ(data->skins[0]->entries().size(), kMaxSkeletonSlots);
    EXPECT_EQ(data->animations[0]->timelines().size(), kMaxSkeletonSlots);
    EXPECT_TRUE(data->warnings.empty());
    EXPECT_TRUE(log.lines().empty());

    // Past them the file is refused whole, with one line naming it, before anything is built.
    const struct {
        std::string json;
        const char* what;
    } refused[] = {
        {chainSkeleton(200000, 1), "too many bones (200000"},
        {chainSkeleton(kMaxSkeletonSlots + 1, kMaxSkeletonSlots + 1), "too many bones"},
    };
    for (const auto& c : refused) {
        log.clear();
        EXPECT_EQ(readHuge(c.json), nullptr) << c.what;
        ASSERT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_NE(log.lines()[0].find("huge.json"), std::string::npos);
        EXPECT_NE(log.lines()[0].find(c.what), std::string::npos) << log.lines()[0];
    }
}

TEST(SpineBadInput, SlotAttachmentAndVertexCountsHaveLimitsToo)
{
    auto slotList = [](size_t n) {
        std::string json = R"({"bones": [{"name": "r"}], "slots": [)";
        for (size_t i = 0; i < n; ++i) {
            json += (i ? "," : "") + std::string("{\"name\":\"s") + std::to_string(i) + "\",\"bone\":\"r\"}";
        }
        return json + "]}";
    };
    auto attachments = [](size_t n) {
        std::string json = R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r"}], "skins": [
            {"name": "default", "attachments": {"s": {)";
        for (size_t i = 0; i < n; ++i) {
            json += (i ? "," : "") + std::string("\"a") + std::to_string(i) + "\":{}";
        }
        return json + "}}}]}";
    };
    // One string of number pairs serves as both uvs and vertices. Equal lengths mark a mesh as
    // unweighted, so a mesh of n vertices holds 2n numbers in each list. At least three vertices
    // are needed for the triangle 0, 1, 2.
    auto meshes = [](size_t meshCount, size_t verticesEach) {
        std::string uvs;
        std::string triangles = "0,1,2";
        for (size_t i = 0; i < verticesEach; ++i) {
            uvs += i ? ",0,0" : "0,0";
        }
        std::string json = R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r"}], "skins": {"default":
            {"s": {)";
        for (size_t m = 0; m < meshCount; ++m) {
            json += (m ? "," : "") + std::string("\"m") + std::to_string(m) + "\":{\"type\":\"mesh\",\"uvs\":[" + uvs +
                    "],\"vertices\":[" + uvs + "],\"triangles\":[" + triangles + "]}";
        }
        return json + "}}}}";
    };
    // A slot count equal to the limit reads and one more is refused. The two half-size meshes
    // together do not pass the vertex limit, so they read too.
    const struct {
        std::string json;
        const char* what;
        bool read;
    } cases[] = {
        {slotList(kMaxSkeletonSlots), "", true},
        {slotList(kMaxSkeletonSlots + 1), "too many slots", false},
        {attachments(kMaxSkeletonAttachments + 1), "too many attachments", false},
        {meshes(2, kMaxSkeletonVertices / 2), "", true},
        {meshes(1, kMaxSkeletonVertices + 1), "too many vertices", false},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        SkeletonJson reader(nullptr, SkeletonVersion::V4_0);
        const auto data = reader.readSkeletonData(c.json, "many.json");
        EXPECT_EQ(data != nullptr, c.read) << c.what;
        if (!c.read) {
            ASSERT_EQ(log.lines().size(), 1u) << c.what;
            EXPECT_NE(log.lines()[0].find("many.json: " + std::string(c.what)), std::string::npos) << log.lines()[0];
        }
    }
}

TEST(SpineBadInput, CurvesOfAnotherFormatAreLinear)
{
    engine::LogCapture log;
    // A 4.0 two-value key needs eight control numbers; four are an error.
    auto data = fixtures::read(R"({"bones": [ { "name": "root" } ], "animations": { "a": { "bones": { "root": {
        "translate": [ { "time": 0, "x": 0, "curve": [0.5, 0, 0.5, 1] }, { "time": 1, "x": 10 } ] } } } } })",
                               SkeletonVersion::V4_0);
    Skeleton skeleton(data);
    AnimationState state(std::make_shared<AnimationStateData>(data));
    state.setAnimationByName(0, "a", false);
    state.update(0.25f);
    state.apply(skeleton);
    // The bad curve falls back to a straight line between the keys: a quarter of the way from x 0
    // to 10 is 2.5. This is the bone's local x, so no world update is needed first.
    EXPECT_NEAR(skeleton.findBone("root")->x, 2.5f, 1e-4f);
    EXPECT_EQ(linesWith(log, "too few"), 1u);
}

// Replaces random values of a valid skeleton with values of the wrong kind, size or sign.
void mutate(engine::Record& node, std::mt19937& rng, int depth)
{
    // Built once, as the fuzz loops call this thousands of times. The strings include names the
    // fixtures really use, so a reference can end up pointing at a real but unsuitable part.
    // 2147483648 is one more than a signed 32-bit int can hold.
    static const engine::Record replacements[] = {
        nullptr,
        true,
        -1,
        0,
        1,
        2,
        7,
        1e9,
        -1e9,
        1e38,
        2147483648.0,
        0.5,
        "",
        "stepped",
        "root",
        "arm",
        "body",
        "normal",
        engine::Record::array(),
        engine::Record::object(),
        engine::Record::array({1, 2, 3}),
        engine::Record::array({-5, 100000, 2}),
        engine::Record{{"name", "x"}},
    };
    if (node.is_object() || node.is_array()) {
        const size_t n = node.size();
        // Without this, n - 1 would wrap to the largest size_t and the pick would point past the
        // end. The edit is simply lost.
        if (n == 0) {
            return;
        }
        const size_t pick = std::uniform_int_distribution<size_t>(0, n - 1)(rng);
        auto it = node.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(pick));
        // Three times in four the walk goes one level deeper, otherwise the picked value is
        // replaced. A walk that reaches a plain value changes nothing, so a round may apply fewer
        // edits than it drew.
        if (depth > 0 && std::uniform_int_distribution<int>(0, 3)(rng) != 0) {
            mutate(*it, rng, depth - 1);
        } else {
            *it = replacements[std::uniform_int_distribution<size_t>(0, std::size(replacements) - 1)(rng)];
        }
    }
}

// Clipping, a linked mesh with its parent's deform keys, dark colours, draw order and attachment keys.
const char* const kFeatures = R"({"bones": [ { "name": "root" }, { "name": "a", "parent": "root", "x": 3 },
    { "name": "b", "parent": "a", "transform": "noScale", "skin": true } ],
  "slots": [ { "name": "clip", "bone": "root", "attachment": "clip" },
             { "name": "m", "bone": "a", "attachment": "mesh", "dark": "102030" },
             { "name": "l", "bone": "b", "attachment": "link" } ],
  "skins": [ { "name": "default", "bones": [ "b" ], "attachments": {
      "clip": { "clip": { "type": "clipping", "end": "m", "vertexCount": 4, "vertices": [-5, -5, 5, -5, 5, 5, -5, 5] } },
      "m": { "mesh": { "type": "mesh", "path": "arm", "uvs": [0, 0, 1, 0, 1, 1, 0, 1], "triangles": [0, 1, 2, 2, 3, 0],
                       "vertices": [1, 1, -8, -8, 1, 1, 1, 8, -8, 1, 2, 1, 8, 8, 0.5, 2, 8, 8, 0.5, 1, 2, -8, 8, 1] } },
      "l": { "base": { "type": "mesh", "path": "arm", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2], "vertices": [0, 0, 4, 0, 0, 4] },
             "link": { "type": "linkedmesh", "parent": "base", "skin": "default", "path": "body", "timelines": true } } } } ],
  "events": { "e": { "string": "s" } },
  "animations": { "all": {
      "slots": { "m": { "rgba2": [ { "light": "ff0000ff", "dark": "00ff00" }, { "time": 1, "light": "00ff00ff", "dark": "0000ff" } ] },
                 "clip": { "attachment": [ { "time": 0.5, "name": null }, { "time": 1, "name": "clip" } ] } },
      "deform": { "default": { "m": { "mesh": [ { "time": 0, "vertices": [1, 1, 1, 1] },
                                                { "time": 1, "offset": 2, "vertices": [3, 3], "curve": [1.2, 0, 1.5, 1] },
                                                { "time": 2 } ] },
                                  "l": { "base": [ { "time": 0.5, "vertices": [0, 0, 2, 2] } ] } } },
      "drawOrder": [ { "time": 0.5, "offsets": [ { "slot": "clip", "offset": 2 } ] } ],
      "events": [ { "time": 0.7, "name": "e" } ] } }
})";

// A null result is an accepted outcome, as damaged text may be refused. There are no expectations
// in here: the run passes by getting to its end without a crash.
void exercise(const std::shared_ptr<SkeletonData>& data)
{
    if (!data) {
        return;
    }
    Skeleton skeleton(data);
    for (const auto& skin : data->skins) {
        skeleton.setSkin(skin.get());
    }
    AnimationState state(std::make_shared<AnimationStateData>(data, 0.2f));
    SkeletonPose pose;
    for (const auto& animation : data->animations) {
        state.setAnimation(0, animation.get(), true);
        // The steps cover a standstill, a short move, a long jump and time running backwards. One
        // state serves all the animations, so a later one takes over a track that is already
        // playing.
        for (float step : {0.0f, 0.3f, 1.7f, -0.4f}) {
            state.update(step);
            state.apply(skeleton);
            skeleton.updateWorldTransform();
            pose.pose(skeleton);
        }
    }
}

TEST(SpineBadInput, FuzzedSkeletonsAndAtlasesNeverCrash)
{
    engine::LogCapture quiet;
    // A fixed seed makes a failing round repeatable with the same standard library. The loops
    // below share this generator, so an added or removed draw changes the inputs that follow.
    std::mt19937 rng(1234);
    // Has to outlive the table below, which stores a pointer to this string.
    const std::string features = kFeatures;
    const fixtures::VersionCase cases[] = {fixtures::kVersions[0],
                                           fixtures::kVersions[1],
                                           fixtures::kVersions[2],
                                           {"features", SkeletonVersion::V4_0, &features}};
    {
        auto data = fixtures::read(features, SkeletonVersion::V4_0);
        // The undamaged text has to load without a warning, or the fuzzing would start from a
        // skeleton that already lost parts.
        ASSERT_TRUE(data->warnings.empty()) << data->warnings.front();
        // The linked mesh follows its parent's deform keys.
        Skeleton skeleton(data);
        AnimationState state(std::make_shared<AnimationStateData>(data));
        state.setAnimationByName(0, "all", false);
        state.update(0.6f);
        state.apply(skeleton);
        // Time 0.6 is past the single key at 0.5, so its offsets apply in full. The four stored
        // numbers cover two vertices and the third is filled with zeros.
        EXPECT_EQ(skeleton.findSlot("l")->deform, (std::vector<float>{0, 0, 2, 2, 0, 0}));
        // A weighted mesh's offsets move its bind positions: 60% of the way from the first key to the second.
        skeleton.updateWorldTransform();
        const Slot& m = *skeleton.findSlot("m");
        float world[8] = {};
        static_cast<const MeshAttachment*>(m.attachment())->computeWorldVertices(skeleton, m, world);
        // Bone a stands at x 3 and the first vertex is bound at (-8, -8). Its offset goes from 1
        // to 0, as the second key's numbers start at position 2, giving 0.4 * 1 = 0.4. The second
        // vertex goes from 1 to 3 in x, so 0.4 * 1 + 0.6 * 3 = 2.2.
        EXPECT_NEAR(world[0], 3 - 8 + 0.4f, 1e-4f);
        EXPECT_NEAR(world[1], -8 + 0.4f, 1e-4f);
        EXPECT_NEAR(world[2], 3 + 8 + 2.2f, 1e-4f);
    }
    for (const auto& v : cases) {
        const engine::Record base = *engine::parseRecord(*v.json);
        for (int i = 0; i < 400; ++i) {
            engine::Record copy = base;
            const int edits = std::uniform_int_distribution<int>(1, 4)(rng);
            for (int e = 0; e < edits; ++e) {
                mutate(copy, rng, 8);
            }
            exercise(fixtures::read(engine::dumpRecord(copy), v.version));
        }
        // Byte-level damage: cuts and flipped characters.
        for (int i = 0; i < 200; ++i) {
            std::string text = *v.json;
            if (i % 2 == 0) {
                text.resize(std::uniform_int_distribution<size_t>(0, text.size())(rng));
            } else {
                for (int k = 0; k < 5; ++k) {
                    // The literal has 11 characters, so index 11 is its closing zero byte, which
                    // puts NUL among the replacements.
                    text[std::uniform_int_distribution<size_t>(0, text.size() - 1)(rng)] =
                        "{}[],:\"0-9e"[std::uniform_int_distribution<int>(0, 11)(rng)];
                }
            }
            exercise(fixtures::read(text, v.version));
        }
    }
    for (const char* atlasText : {fixtures::kAtlasOld, fixtures::kAtlasNew}) {
        for (int i = 0; i < 400; ++i) {
            std::string text = atlasText;
            for (int k = 0; k < 6; ++k) {
                text[std::uniform_int_distribution<size_t>(0, text.size() - 1)(rng)] =
                    "\n:, -9x\t"[std::uniform_int_distribution<int>(0, 7)(rng)];
            }
            auto atlas = Atlas::parse(text);
            for (const auto& r : atlas->regions()) {
                float u = 0, v = 0;
                r->imageToPage(0.5f, 0.5f, u, v);
            }
            // The skeleton text is intact this time and only the atlas is damaged, so the reader
            // can meet regions that are missing, renamed or oddly sized.
            SkeletonJson reader(atlas, SkeletonVersion::V4_0);
            exercise(reader.readSkeletonData(fixtures::kV40));
        }
    }
}

} // namespace
