/*
 * Checks how keyed timelines and the animation state pose a skeleton, against values worked out by
 * hand. Each test writes its animations as JSON, which the rig joins to a small fixed skeleton and
 * reads in a chosen format version. Time moves in update and reaches the bones and slots in apply,
 * so a result is read after both, in that order. Starting an animation through the rig begins it
 * afresh; tests that follow one playback over several steps call update and apply themselves.
 */
#include "fixtures.hpp"

#include <engine/log.hpp>
#include <engine/spine/animation_state.hpp>
#include <engine/spine/skeleton.hpp>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace engine::spine;

namespace {

// Three slots a, b, c on one bone; a mesh on c; animations are added per test.
std::string skeletonWith(const std::string& animations)
{
    // The argument is pasted in as the value of "animations", so it must be a complete JSON
    // object. The bone's setup values (x 1, y 2, scaleX 2) differ from the neutral ones so that
    // adding to the setup pose, multiplying it and replacing it give different results.
    return R"({"bones": [ { "name": "root" }, { "name": "bone", "parent": "root", "x": 1, "y": 2, "scaleX": 2 } ],
      "slots": [ { "name": "a", "bone": "bone", "attachment": "quad" }, { "name": "b", "bone": "bone" },
                 { "name": "c", "bone": "root", "attachment": "mesh" } ],
      "skins": [ { "name": "default", "attachments": {
          "a": { "quad": { "path": "body" }, "other": { "path": "arm" } },
          "c": { "mesh": { "type": "mesh", "path": "arm", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
                           "vertices": [0, 0, 10, 0, 0, 10] } } } } ],
      "events": { "hit": { "int": 3, "float": 0.5, "string": "x" }, "tick": {} },
      "animations": )" +
           animations + "}";
}

// Holds one set of skeleton data with a skeleton and a state that both work on it. The mix is the
// default blend time in seconds; at 0 a new animation takes over at once.
struct Rig {
    explicit Rig(const std::string& animations, SkeletonVersion version = SkeletonVersion::V4_0, float mix = 0)
        : data(fixtures::read(skeletonWith(animations), version)), skeleton(data),
          state(std::make_shared<AnimationStateData>(data, mix))
    {
    }
    // Plays `name` from the start and poses it at `time`.
    Bone& at(const char* name, float time, bool loop = false)
    {
        // The animation is set anew on each call, so the time counts from its start and does not
        // add up across calls. The returned bone belongs to the rig's skeleton, so a reference
        // kept by the caller shows later poses too.
        state.setAnimationByName(0, name, loop);
        state.update(time);
        state.apply(skeleton);
        return *skeleton.findBone("bone");
    }
    // Declared first because members are initialised in declaration order and the two below are
    // built from it.
    std::shared_ptr<SkeletonData> data;
    Skeleton skeleton;
    AnimationState state;
};

TEST(SpineTimelines, CurveKindsBetweenKeys)
{
    // Linear 0 -> 90 over the first second, a stepped key held from 1 to 2, then an absolute Bezier from 10 at 2 s
    // to 30 at 4 s whose control points (3, 10) and (3, 30) give 13.125 at 2.59375 s.
    Rig rig(R"({ "spin": { "bones": { "bone": { "rotate": [
        { "time": 0, "value": 0 }, { "time": 1, "value": 90, "curve": "stepped" },
        { "time": 2, "value": 10, "curve": [3, 10, 3, 30] }, { "time": 4, "value": 30 } ] } } } })");
    struct Case {
        float time;
        float rotation;
    };
    // A quarter of the way to 90 is 22.5. The stepped key still holds 90 at 1.99 s and gives way
    // at exactly 2 s. The Bezier is symmetric, so 3 s gives 20, and 9 s lies past the last key and
    // keeps its 30. The point at 2.59375 s is the curve at parameter 0.25: 0.84375 * 10 + 0.15625
    // * 30 = 13.125.
    const Case cases[] = {{0, 0},  {0.25f, 22.5f},      {1, 90}, {1.5f, 90}, {1.99f, 90}, {2, 10},
                          {3, 20}, {2.59375f, 13.125f}, {4, 30}, {9, 30}};
    for (const Case& c : cases) {
        EXPECT_NEAR(rig.at("spin", c.time).rotation, c.rotation, 2e-3f) << c.time;
    }
    // Control times swapped end for end: time stands still half-way along the curve, which must still be found.
    Rig flat(R"({ "s": { "bones": { "bone": { "rotate": [
        { "time": 0, "value": 0, "curve": [1, 0, 0, 90] }, { "time": 1, "value": 90 } ] } } } })");
    // At parameter 0.5 the time is 0.375 + 0.125 = 0.5 with slope zero, so a solver that divides
    // by the slope would fail here; the value there is 45.
    EXPECT_NEAR(flat.at("s", 0.5f).rotation, 45, 2e-3f);
    // Starting below the first value lets frame 0 pass the comparison. The samples may not fall
    // back by more than rounding, and the last one, at 1 s, is left over for the check after the
    // loop.
    float previous = -1;
    for (int i = 0; i <= 100; ++i) {
        const float r = flat.at("s", static_cast<float>(i) / 100).rotation;
        EXPECT_GE(r, previous - 1e-4f) << i;
        previous = r;
    }
    EXPECT_NEAR(previous, 90, 1e-3f);
    // The same Bezier written normalised by the 3.x formats lands on the same point.
    for (auto version : {SkeletonVersion::Legacy3, SkeletonVersion::V3_8}) {
        // Control points here are fractions of the span between two keys: 0.5 of 2 s is 1 s, as in
        // the absolute curve above. The 3.8 form leaves out the second and fourth numbers, which
        // must then count as 0 and 1 to give the same curve.
        const std::string curve =
            version == SkeletonVersion::Legacy3 ? R"("curve": [0.5, 0, 0.5, 1])" : R"("curve": 0.5, "c3": 0.5)";
        Rig old(R"({ "spin": { "bones": { "bone": { "rotate": [
            { "time": 0, "angle": 10, )" +
                    curve + R"( }, { "time": 2, "angle": 30 } ] } } } })",
                version);
        // The first key is at 0 instead of 2 s, so 2.59375 becomes 0.59375.
        EXPECT_NEAR(old.at("spin", 0.59375f).rotation, 13.125f, 2e-3f);
    }
}

TEST(SpineTimelines, OlderFormatsTurnTheShortWay)
{
    // Both spellings of the value are in each key, so one text serves the old and the new format.
    const std::string keys =
        R"([ { "time": 0, "angle": 170, "value": 170 }, { "time": 1, "angle": -170, "value": -170 } ])";
    Rig legacy(R"({ "t": { "bones": { "bone": { "rotate": )" + keys + " } } } }", SkeletonVersion::Legacy3);
    Rig newest(R"({ "t": { "bones": { "bone": { "rotate": )" + keys + " } } } }", SkeletonVersion::V4_0);
    // From 170 to -170 the short way is 20 degrees through 180, so half-way is 180. The 4.0 format
    // blends the plain numbers, and half-way between them is 0.
    EXPECT_NEAR(legacy.at("t", 0.5f).rotation, 180, 1e-3f);
    EXPECT_NEAR(newest.at("t", 0.5f).rotation, 0, 1e-3f);
}

TEST(SpineTimelines, BoneTimelinesOfTwoValuesAndOneAxis)
{
    Rig rig(R"({
      "move": { "bones": { "bone": {
        "translate": [ { "time": 0, "x": 0, "y": 0 }, { "time": 1, "x": 10, "y": -20 } ],
        "scale": [ { "time": 0 }, { "time": 1, "x": 3, "y": 0.5 } ],
        "shear": [ { "time": 1, "x": 30, "y": 10 } ] } } },
      "axes": { "bones": { "bone": {
        "translatey": [ { "time": 0, "value": 4 } ],
        "scalex": [ { "time": 0, "value": 1 }, { "time": 1, "value": 2 } ],
        "sheary": [ { "time": 0.5, "value": -5 } ] } } } })");
    Bone& bone = rig.at("move", 0.5f);
    // Translations add to the setup pose, scales multiply it.
    EXPECT_NEAR(bone.x, 1 + 5, 1e-4f);
    EXPECT_NEAR(bone.y, 2 - 10, 1e-4f);
    // The first scale key names no axis and counts as 1, so half-way to 3 is 2, times the setup
    // scale of 2. For y it is half-way from 1 to 0.5, on a setup scale of 1.
    EXPECT_NEAR(bone.scaleX, 2 * 2, 1e-4f);
    EXPECT_NEAR(bone.scaleY, 0.75f, 1e-4f);
    // Before its only key a timeline holds the setup pose.
    EXPECT_NEAR(bone.shearX, 0, 1e-4f);
    rig.at("move", 2);
    EXPECT_NEAR(bone.shearX, 30, 1e-4f);
    EXPECT_NEAR(bone.shearY, 10, 1e-4f);

    // The same bone reference is read again after the switch. Here y is 2 + 4, scaleX is 2 * 1.5,
    // and the shear key at exactly 0.5 s already counts.
    rig.at("axes", 0.5f);
    EXPECT_NEAR(bone.x, 1, 1e-4f);
    EXPECT_NEAR(bone.y, 6, 1e-4f);
    EXPECT_NEAR(bone.scaleX, 3, 1e-4f);
    EXPECT_NEAR(bone.shearY, -5, 1e-4f);
    // What "move" keyed and "axes" does not has gone back to the setup pose.
    EXPECT_NEAR(bone.scaleY, 1, 1e-4f);
    EXPECT_NEAR(bone.shearX, 0, 1e-4f);
}

TEST(SpineTimelines, AttachmentColourAndDrawOrderKeys)
{
    for (auto version : {SkeletonVersion::V3_8, SkeletonVersion::V4_0}) {
        SCOPED_TRACE(version == SkeletonVersion::V3_8 ? "3.8" : "4.0");
        // The colour timeline has a different name in the two formats; the keys below are
        // otherwise shared.
        const std::string colour = version == SkeletonVersion::V3_8 ? "color" : "rgba";
        Rig rig(R"({ "show": {
          "slots": {
            "a": { "attachment": [ { "time": 1, "name": "other" }, { "time": 2, "name": null } ],
                   ")" +
                    colour + R"(": [ { "time": 0, "color": "ff000000" }, { "time": 1, "color": "0000ffff" } ] },
            "b": { "attachment": [ { "time": 0.5, "name": "quad" } ] } },
          "drawOrder": [ { "time": 1, "offsets": [ { "slot": "a", "offset": 2 } ] },
                         { "time": 2, "offsets": [ { "slot": "c", "offset": -2 } ] },
                         { "time": 3 } ] } })",
                version);
        Skeleton& s = rig.skeleton;
        Slot& a = *s.findSlot("a");
        Slot& b = *s.findSlot("b");
        rig.at("show", 0.25f);
        EXPECT_EQ(a.attachmentName(), "quad");
        EXPECT_EQ(b.attachment(), nullptr);
        // A quarter of the way from ff000000 to 0000ffff, red has dropped to 0.75 while blue and
        // alpha have risen to 0.25.
        EXPECT_NEAR(a.color.r, 0.75f, 1e-4f);
        EXPECT_NEAR(a.color.b, 0.25f, 1e-4f);
        EXPECT_NEAR(a.color.a, 0.25f, 1e-4f);
        EXPECT_EQ(s.drawOrder(), (std::vector<int>{0, 1, 2}));

        // Stepping the state directly keeps the playback going: the checks below stand at 1.25,
        // 2.25 and 3.25 s, each a quarter second past a draw order key.
        rig.state.update(1);
        rig.state.apply(s);
        EXPECT_EQ(a.attachmentName(), "other");
        ASSERT_NE(a.attachment(), nullptr);
        // The skin lists no attachments for slot b, so just the name is compared here.
        EXPECT_EQ(b.attachmentName(), "quad");
        // Slot a moves from place 0 to place 2, and b and c close up in their old order.
        EXPECT_EQ(s.drawOrder(), (std::vector<int>{1, 2, 0}));

        rig.state.update(1);
        rig.state.apply(s);
        EXPECT_EQ(a.attachment(), nullptr);
        // Offsets count from the setup order, not from the previous key: c goes from 2 to 0. A key
        // without offsets, as at 3 s, restores the setup order.
        EXPECT_EQ(s.drawOrder(), (std::vector<int>{2, 0, 1}));
        rig.state.update(1);
        rig.state.apply(s);
        EXPECT_EQ(s.drawOrder(), (std::vector<int>{0, 1, 2}));
    }
}

TEST(SpineTimelines, DeformMovesMeshVertices)
{
    Rig rig(R"({ "wobble": { "deform": { "default": { "c": { "mesh": [
        { "time": 0 }, { "time": 1, "offset": 2, "vertices": [4, 6] }, { "time": 2, "offset": 5, "vertices": [8, 100] } ] } } } } })");
    Slot& c = *rig.skeleton.findSlot("c");
    const auto& mesh = static_cast<const MeshAttachment&>(*c.attachment());
    rig.at("wobble", 0.5f);
    rig.skeleton.updateWorldTransform();
    float world[6] = {};
    mesh.computeWorldVertices(rig.skeleton, c, world);
    // The offset of 2 skips the first vertex's x and y, so 4 and 6 belong to the second vertex at
    // (10, 0). Half-way from no offsets that gives (12, 3); slot c hangs on the root, which adds
    // nothing.
    EXPECT_NEAR(world[2], 12, 1e-4f);
    EXPECT_NEAR(world[3], 3, 1e-4f);
    // Offsets past the mesh's vertices are dropped, not written out of bounds.
    rig.state.update(1.5f);
    // Now at 2 s, where the key starts at index 5: 8 fills the last of the six floats and 100
    // would fall at index 6.
    rig.state.apply(rig.skeleton);
    ASSERT_EQ(c.deform.size(), 6u);
    EXPECT_NEAR(c.deform[5], 8, 1e-4f);
    // Another attachment shown in the slot drops the offsets.
    c.setAttachment("none", nullptr);
    EXPECT_TRUE(c.deform.empty());
}

TEST(SpineState, LoopingAndOneShotTrackTimes)
{
    Rig rig(
        R"({ "spin": { "bones": { "bone": { "rotate": [ { "time": 0, "value": 0 }, { "time": 2, "value": 180 } ] } } } })");
    int completes = 0;
    rig.state.onComplete = [&](TrackEntry&) { ++completes; };
    auto entry = rig.state.setAnimationByName(0, "spin", true);
    ASSERT_NE(entry, nullptr);
    EXPECT_FLOAT_EQ(entry->animationStart, 0);
    EXPECT_FLOAT_EQ(entry->animationEnd, 2);
    ASSERT_EQ(rig.state.tracks().size(), 1u);
    EXPECT_EQ(rig.state.tracks()[0], entry);
    Bone& bone = *rig.skeleton.findBone("bone");
    // Whole-second steps land exactly on the loop ends at 2 s and 4 s, where the completions
    // counted below fall.
    for (int i = 0; i < 5; ++i) {
        rig.state.update(1);
        rig.state.apply(rig.skeleton);
    }
    // Five seconds into a two-second loop: one second in, twice completed.
    EXPECT_NEAR(bone.rotation, 90, 1e-3f);
    EXPECT_EQ(completes, 2);

    completes = 0;
    rig.state.setAnimationByName(0, "spin", false);
    for (int i = 0; i < 5; ++i) {
        rig.state.update(1);
        rig.state.apply(rig.skeleton);
    }
    // A one-shot animation holds its last pose and completes once.
    EXPECT_NEAR(bone.rotation, 180, 1e-3f);
    EXPECT_EQ(completes, 1);

    // An unknown name changes nothing.
    EXPECT_EQ(rig.state.setAnimationByName(0, "fly", true), nullptr);
    // A failed lookup returns null and leaves the running entry on its track.
    EXPECT_EQ(rig.state.getCurrent(0)->animation->name(), "spin");
}

TEST(SpineState, NegativeTimeScalePlaysBackwards)
{
    Rig rig(R"({ "spin": { "bones": { "bone": { "rotate": [ { "time": 0, "value": 0 }, { "time": 1, "value": 90 } ] } },
                 "events": [ { "time": 0.2, "name": "tick" }, { "time": 0.8, "name": "hit" } ] } })");
    std::vector<std::string> fired;
    int completes = 0;
    rig.state.onEvent = [&](TrackEntry&, const Event& e) { fired.push_back(e.data->name); };
    rig.state.onComplete = [&](TrackEntry&) { ++completes; };
    rig.state.timeScale = -1;
    Bone& bone = *rig.skeleton.findBone("bone");
    // Going back 0.25 s from the start of a loop lands at 0.75 s, hence 67.5, and passes the key
    // at 0.8 on the way.
    rig.at("spin", 0.25f, true);
    EXPECT_NEAR(bone.rotation, 67.5f, 1e-3f);
    EXPECT_EQ(fired, (std::vector<std::string>{"hit"}));
    rig.state.update(0.5f);
    rig.state.apply(rig.skeleton);
    EXPECT_NEAR(bone.rotation, 22.5f, 1e-3f);
    // Moving from 0.75 to 0.25 s passes neither key, so nothing is added.
    EXPECT_EQ(fired, (std::vector<std::string>{"hit"}));
    EXPECT_EQ(completes, 0);
    // Through the start into the previous loop.
    rig.state.update(0.5f);
    rig.state.apply(rig.skeleton);
    EXPECT_NEAR(bone.rotation, 67.5f, 1e-3f);
    // From 0.25 s back to 0.75 s of the loop before, the key at 0.2 is passed first, then the
    // start, then the one at 0.8.
    EXPECT_EQ(fired, (std::vector<std::string>{"hit", "tick", "hit"}));
    EXPECT_EQ(completes, 1);

    // A one-shot played backwards starts from its end and stops at its start.
    fired.clear();
    completes = 0;
    rig.at("spin", 0.5f, false);
    EXPECT_NEAR(bone.rotation, 45, 1e-3f);
    // More than the 0.5 s left, so the time must stop at 0 and not wrap round.
    rig.state.update(3);
    rig.state.apply(rig.skeleton);
    EXPECT_NEAR(bone.rotation, 0, 1e-3f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(fired, (std::vector<std::string>{"hit", "tick"}));
}

TEST(SpineState, EventsFireOnceInTheirWindow)
{
    Rig rig(R"({ "beat": { "bones": { "bone": { "rotate": [ { "time": 1, "value": 0 } ] } },
                 "events": [ { "time": 0, "name": "tick" }, { "time": 0.5, "name": "hit", "int": 7 },
                             { "time": 1, "name": "tick" } ] } })");
    std::vector<std::pair<std::string, float>> fired;
    rig.state.onEvent = [&](TrackEntry&, const Event& e) { fired.emplace_back(e.data->name, e.time); };
    rig.state.setAnimationByName(0, "beat", true);
    // Frames at 60 per second over 2 1/3 loops, and applying twice at the same time fires nothing more.
    for (int frame = 0; frame <= 140; ++frame) {
        // Applying before the first update lets the key at time 0 fire on frame 0.
        rig.state.apply(rig.skeleton);
        rig.state.apply(rig.skeleton);
        rig.state.update(1.0f / 60);
    }
    // At each loop end both the key at 1 s and the key at 0 of the next loop fire. The third loop
    // gets a third of the way, so it adds just its first key.
    const std::vector<std::pair<std::string, float>> expected = {{"tick", 0},   {"hit", 0.5f}, {"tick", 1}, {"tick", 0},
                                                                 {"hit", 0.5f}, {"tick", 1},   {"tick", 0}};
    EXPECT_EQ(fired, expected);

    // A first step over a thousand loops (an object advanced long after it was made) fires each key at most twice
    // and completes once.
    fired.clear();
    int completes = 0;
    rig.state.onComplete = [&](TrackEntry&) { ++completes; };
    rig.state.setAnimationByName(0, "beat", true);
    rig.state.update(1000.25f);
    rig.state.apply(rig.skeleton);
    // Three keys lie in a loop, and the loop in progress, 0.25 s old, has passed one more.
    EXPECT_EQ(fired.size(), 4u);
    EXPECT_EQ(completes, 1);

    Event hit;
    // The event is copied, so it can be examined after the callback has returned. Each event
    // overwrites the last; at 0.6 s that is "hit", since the key at 1 s is not reached.
    rig.state.onEvent = [&](TrackEntry&, const Event& e) { hit = e; };
    rig.state.setAnimationByName(0, "beat", false);
    rig.state.update(0.6f);
    rig.state.apply(rig.skeleton);
    // A key's own values override the event's defaults.
    EXPECT_EQ(hit.intValue, 7);
    // The key sets just the int, so the float and the string come from the event's definition.
    EXPECT_FLOAT_EQ(hit.floatValue, 0.5f);
    EXPECT_EQ(hit.stringValue, "x");
}

TEST(SpineState, DefaultMixBlendsAndListenersSeeEachEntry)
{
    Rig rig(R"({
      "up": { "bones": { "bone": { "rotate": [ { "value": 90 } ], "translate": [ { "x": 10 } ] } } },
      "down": { "bones": { "bone": { "rotate": [ { "value": 0 } ] } } } })",
            SkeletonVersion::V4_0, 0.5f);
    std::vector<std::string> log;
    auto name = [](TrackEntry& e) { return e.animation->name(); };
    rig.state.onStart = [&](TrackEntry& e) { log.push_back("start " + name(e)); };
    rig.state.onEnd = [&](TrackEntry& e) { log.push_back("end " + name(e)); };
    Bone& bone = *rig.skeleton.findBone("bone");
    rig.at("up", 0.1f);
    // With nothing playing before it, the first animation shows in full at 0.1 s despite the mix
    // time of 0.5 s.
    EXPECT_NEAR(bone.rotation, 90, 1e-3f);
    rig.state.setAnimationByName(0, "down", true);
    rig.state.update(0.25f);
    rig.state.apply(rig.skeleton);
    // Half-way through the mix; what only the old animation keyed returns half-way to the setup pose.
    EXPECT_NEAR(bone.rotation, 45, 1e-3f);
    EXPECT_NEAR(bone.x, 1 + 5, 1e-3f);
    // The old entry still takes part in the mix, so its end is not reported until the mix is
    // complete at 0.5 s.
    EXPECT_EQ(log, (std::vector<std::string>{"start up", "start down"}));
    rig.state.update(0.25f);
    rig.state.apply(rig.skeleton);
    EXPECT_NEAR(bone.rotation, 0, 1e-3f);
    EXPECT_NEAR(bone.x, 1, 1e-3f);
    EXPECT_EQ(log.back(), "end up");

    rig.state.clearTracks();
    EXPECT_EQ(log.back(), "end down");
    EXPECT_TRUE(rig.state.tracks().empty());
}

TEST(SpineState, ClearedAnimationsLeaveTheSetupPoseButNotTheCallersTints)
{
    Rig rig(R"({ "up": { "bones": { "bone": { "rotate": [ { "value": 90 } ] } } },
                 "idle": { "bones": { "root": { "rotate": [ { "value": 5 } ] } } } })");
    Slot& a = *rig.skeleton.findSlot("a");
    // No animation in this test keys a colour, so this tint has to survive both the clearing and
    // the next apply.
    a.color = Color{1, 64.0f / 255, 32.0f / 255, 1};
    Bone& bone = *rig.skeleton.findBone("bone");
    rig.at("up", 0.1f);
    EXPECT_NEAR(bone.rotation, 90, 1e-3f);
    rig.state.clearTracks();
    rig.at("idle", 0.1f);
    // "idle" keys just the root, so the 90 degrees left by "up" must have been undone without a
    // timeline for this bone.
    EXPECT_NEAR(bone.rotation, 0, 1e-3f);
    EXPECT_NEAR(rig.skeleton.findBone("root")->rotation, 5, 1e-3f);
    EXPECT_NEAR(a.color.g, 64.0f / 255, 1e-6f);
}

TEST(SpineState, ListenersMayReplaceTheAnimationAndMayFail)
{
    Rig rig(R"({ "once": { "bones": { "bone": { "rotate": [ { "time": 0.5, "value": 30 } ] } } },
                 "after": { "bones": { "bone": { "rotate": [ { "value": 60 } ] } } } })");
    engine::LogCapture console;
    int starts = 0;
    // The exception must be caught inside the state and logged, or it would end the test at the
    // first start. Two starts, "once" and "after", give two lines.
    rig.state.onStart = [&](TrackEntry&) {
        ++starts;
        throw std::runtime_error("listener broke");
    };
    // Puts a new entry on the track while the state is still reporting the old one. The name check
    // keeps "after" from restarting itself when it completes in turn.
    rig.state.onComplete = [&](TrackEntry& e) {
        if (e.animation->name() == "once") {
            rig.state.setAnimationByName(0, "after", true);
        }
    };
    rig.at("once", 1);
    EXPECT_EQ(rig.state.getCurrent(0)->animation->name(), "after");
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(console.lines().size(), 2u);
    rig.state.update(0.1f);
    rig.state.apply(rig.skeleton);
    EXPECT_NEAR(rig.skeleton.findBone("bone")->rotation, 60, 1e-3f);
}

TEST(SpineState, AStateOnlyPosesSkeletonsOfItsOwnData)
{
    Rig rig(R"({ "up": { "bones": { "bone": { "rotate": [ { "value": 90 } ] } } } })");
    // A one-bone skeleton: the state's timelines address a second bone it does not have.
    Skeleton other(fixtures::read(R"({"bones": [ { "name": "root" } ]})", SkeletonVersion::V4_0));
    rig.state.setAnimationByName(0, "up", true);
    rig.state.update(0.1f);
    rig.state.apply(other);
    EXPECT_FLOAT_EQ(other.bones()[0].rotation, 0);
    // Being handed a foreign skeleton must not disturb the state: its own skeleton still gets the
    // full pose.
    rig.state.apply(rig.skeleton);
    EXPECT_NEAR(rig.skeleton.findBone("bone")->rotation, 90, 1e-3f);
}

} // namespace
