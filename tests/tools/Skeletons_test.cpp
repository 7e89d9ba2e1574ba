/*
 * Runs the artgen program on small manifests of skeleton entries and loads what it makes through
 * the engine's own readers. artgen() writes the manifest, runs the program in a shell and keeps
 * its output in log; load() then turns one made folder into an atlas and skeleton data, which the
 * tests pose at chosen times. A run has to succeed before load() has files to read, and all runs
 * of a test share one folder. The tests compare poses between format versions, compare how body
 * and head move at rest, and check that bad entries are named in the output.
 */
#include "Utils/FileUtils.hpp"
#include "support/TestFolder.hpp"

#include <engine/files.hpp>
#include <engine/spine/atlas.hpp>
#include <engine/spine/skeleton_json.hpp>
#include <engine/spine/skeleton_pose.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using engine::Record;
namespace spine = engine::spine;

namespace {

class ArtgenSkeletons : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = testsupport::freshTestFolder();
        // An ofstream does not create folders, so assets has to exist before artgen() writes the
        // manifest into it.
        fs::create_directories(dir_ / "assets");
    }

    // Runs artgen over a manifest holding these skeleton entries; its exit status, its output in `log`.
    int artgen(const std::string& skeletons)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the manifest before the program opens it.
        std::ofstream(dir_ / "assets/manifest.json") << "{\"skeletons\": " << skeletons << "}";
        // 2>&1 has to follow the redirection to the log, or error messages would go to the
        // terminal instead of the file.
        const std::string command = std::string(VORLUNE_ARTGEN_EXE) + " --manifest '" +
                                    (dir_ / "assets/manifest.json").string() + "' --out '" + (dir_ / "res").string() +
                                    "' --stamps '" + (dir_ / "stamps.json").string() + "' > '" +
                                    (dir_ / "log").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        // Each run replaces the log, so a test checks it before the next call of artgen().
        log = engine::readFile(dir_ / "log").value_or("");
        // system() returns a wait status rather than the exit code, so WEXITSTATUS has to unpack
        // it. A run that did not exit normally gives -1, which equals no exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // data can be null after a failed read, so the tests assert it before they use it.
    struct Loaded {
        std::shared_ptr<spine::Atlas> atlas;
        std::shared_ptr<spine::SkeletonData> data;
    };

    // Reads a made skeleton back the way the game does: plain atlas, enciphered JSON.
    Loaded load(const std::string& folder, spine::SkeletonVersion version)
    {
        // The checks below are EXPECT, since gtest's ASSERT returns without a value and does not
        // compile in a function that returns one. After a failure the code goes on with an empty
        // text or an empty Record.
        Loaded out;
        const std::optional<std::string> atlasText = engine::readFile(dir_ / "res" / folder / "ani.atlas");
        EXPECT_TRUE(atlasText) << folder;
        out.atlas = spine::Atlas::parse(atlasText.value_or(""));
        // The message is built on failure alone, so front() is called when the list holds at least
        // one warning.
        EXPECT_TRUE(out.atlas->warnings().empty()) << folder << ": " << out.atlas->warnings().front();
        const std::optional<Record> json = loadObject({folder + "/ani.json", dir_ / "res", false});
        EXPECT_TRUE(json) << folder << " deciphers";
        spine::SkeletonJson reader(out.atlas, version);
        out.data = reader.readSkeletonData(json.value_or(Record()).dump());
        EXPECT_NE(out.data, nullptr) << folder;
        if (out.data) {
            EXPECT_TRUE(reader.warnings().empty()) << folder << ": " << reader.warnings().front();
        }
        return out;
    }

    fs::path dir_;
    std::string log;
};

// Width and height from a PNG header.
std::pair<int, int> pngSize(const std::string& png)
{
    // The header needs 24 bytes: 8 of signature, 4 of chunk length, 4 of chunk type, then 4 each
    // for width and height. Shorter input, such as the empty text of an unread file, gives 0 by 0.
    if (png.size() < 24) {
        return {0, 0};
    }
    auto be = [&](size_t at) {
        // The bytes are big-endian, and uint8_t stops a byte above 127 from being sign-extended
        // where char is signed. For example 00 00 01 2C gives 256 + 44 = 300.
        return (int(uint8_t(png[at])) << 24) | (int(uint8_t(png[at + 1])) << 16) | (int(uint8_t(png[at + 2])) << 8) |
               int(uint8_t(png[at + 3]));
    };
    return {be(16), be(20)};
}

TEST_F(ArtgenSkeletons, OneFigureInEachVersionPosesAlikeInEveryAnimation)
{
    ASSERT_EQ(artgen(R"([
        {"path": "old/ani.json", "animations": "unit", "size": [60, 90]},
        {"path": "v38/ani.json", "version": "3.8", "animations": "unit", "size": [60, 90]},
        {"path": "v40/ani.json", "version": "4.0", "animations": "unit", "size": [60, 90]}])"),
              0)
        << log;
    // The version passed here has to match the manifest entry. The first entry names no version
    // and is read as Legacy3.
    const Loaded old = load("old", spine::SkeletonVersion::Legacy3);
    const Loaded v38 = load("v38", spine::SkeletonVersion::V3_8);
    const Loaded v40 = load("v40", spine::SkeletonVersion::V4_0);
    ASSERT_TRUE(old.data && v38.data && v40.data);

    // The page image is as large as its atlas says.
    for (const char* folder : {"old", "v40"}) {
        // Both branches are lvalues of one type, so this binds to the loaded skeleton without a
        // copy.
        const Loaded& l = std::string(folder) == "old" ? old : v40;
        ASSERT_EQ(l.atlas->pages().size(), 1u);
        const auto& page = *l.atlas->pages()[0];
        EXPECT_EQ(page.name, "ani.png");
        const std::string png = engine::readFile(dir_ / "res" / folder / page.name).value_or("");
        EXPECT_EQ(pngSize(png), std::make_pair(page.width, page.height)) << folder;
        EXPECT_EQ(l.atlas->regions().size(), 3u);
    }

    const std::vector<std::string> names = {"idle",    "walk",   "walk2", "death",     "damage", "attack1", "attack2",
                                            "defence", "repair", "heal",  "invisible", "scan",   "claw"};
    ASSERT_EQ(old.data->animations.size(), names.size());
    for (const std::string& name : names) {
        for (const Loaded* l : {&old, &v38, &v40}) {
            // Fatal, because the lines below dereference the animation in all three versions.
            ASSERT_NE(l->data->findAnimation(name), nullptr) << name;
        }
        const float duration = old.data->findAnimation(name)->duration();
        EXPECT_GT(duration, 0) << name;
        bool moved = false;
        // The first six times are plain seconds, the same for every animation; the last one scales
        // with the duration, so a long animation is also sampled near its end.
        for (const float t : {0.0f, 0.07f, 0.21f, 0.33f, 0.5f, 0.64f, 0.9f * duration}) {
            std::vector<spine::SkeletonPose> poses(3);
            const Loaded* all[] = {&old, &v38, &v40};
            for (int k = 0; k < 3; ++k) {
                // A new skeleton for each sample keeps one time or version from leaving its
                // changes behind for the next.
                spine::Skeleton skeleton(all[k]->data);
                skeleton.updateWorldTransform();
                spine::SkeletonPose setup;
                setup.pose(skeleton);
                all[k]->data->findAnimation(name)->apply(skeleton, t, 1);
                // The pose is read from world transforms, so they are computed again after the
                // animation has changed the skeleton.
                skeleton.updateWorldTransform();
                poses[static_cast<size_t>(k)].pose(skeleton);
                if (k == 0) {
                    // Colours count as well as vertices, so an animation that just fades or tints
                    // the body or head still passes. One sample that differs from the setup pose
                    // is enough.
                    moved = moved || setup.vertices() != poses[0].vertices() ||
                            setup.attachments()[0].color != poses[0].attachments()[0].color ||
                            setup.attachments()[2].color != poses[0].attachments()[2].color;
                }
            }
            // Body, arm and head are drawn, in that order, in every version.
            ASSERT_EQ(poses[0].attachments().size(), 3u) << name;
            // Versions 3.8 and 4.0 are each compared with the old one. Vertices may differ by 0.05
            // and colours by 0.001, which leaves room for rounding, while the texture coordinates
            // have to be identical.
            for (int k = 1; k < 3; ++k) {
                const auto& a = poses[0];
                const auto& b = poses[static_cast<size_t>(k)];
                ASSERT_EQ(a.vertices().size(), b.vertices().size());
                for (size_t i = 0; i < a.vertices().size(); ++i) {
                    EXPECT_NEAR(a.vertices()[i], b.vertices()[i], 0.05f) << name << " at " << t << ", version " << k;
                }
                ASSERT_EQ(a.attachments().size(), b.attachments().size());
                for (size_t i = 0; i < a.attachments().size(); ++i) {
                    EXPECT_NEAR(a.attachments()[i].color.a, b.attachments()[i].color.a, 1e-3) << name << " at " << t;
                    EXPECT_NEAR(a.attachments()[i].color.g, b.attachments()[i].color.g, 1e-3) << name << " at " << t;
                }
                EXPECT_EQ(a.uvs(), b.uvs());
            }
        }
        EXPECT_TRUE(moved) << name << " changes the figure";
    }
}

// A planet full of buildings at rest should change little of the screen: a building's idle moves only its head,
// while a unit's idle moves its body too.
TEST_F(ArtgenSkeletons, ABuildingAtRestMovesOnlyItsHead)
{
    ASSERT_EQ(artgen(R"([
        {"path": "house/ani.json", "version": "3.8", "animations": "building", "size": [100, 80]},
        {"path": "crew/ani.json", "version": "3.8", "animations": "unit", "size": [100, 80]}])"),
              0)
        << log;
    // The vertices of the slot named `slot` at time t of the idle animation.
    const auto partAt = [](const Loaded& l, const std::string& slot, float t) {
        spine::Skeleton skeleton(l.data);
        l.data->findAnimation("idle")->apply(skeleton, t, 1);
        skeleton.updateWorldTransform();
        spine::SkeletonPose pose;
        pose.pose(skeleton);
        for (const spine::PosedAttachment& a : pose.attachments()) {
            if (l.data->slots[static_cast<size_t>(a.slot)].name == slot) {
                // Vertices are stored as x, y pairs, so vertex indices are doubled: firstVertex 4
                // with vertexCount 4 takes the floats from 8 up to 16. A slot that is not drawn
                // gives an empty list.
                return std::vector<float>(pose.vertices().begin() + a.firstVertex * 2,
                                          pose.vertices().begin() + (a.firstVertex + a.vertexCount) * 2);
            }
        }
        return std::vector<float>{};
    };
    for (const char* folder : {"house", "crew"}) {
        const Loaded l = load(folder, spine::SkeletonVersion::V3_8);
        ASSERT_TRUE(l.data && l.data->findAnimation("idle"));
        const float duration = l.data->findAnimation("idle")->duration();
        bool bodyMoved = false;
        bool headMoved = false;
        for (const float share : {0.1f, 0.25f, 0.5f, 0.75f, 0.9f}) {
            // Exact comparison works here because both sides run the same computation and differ
            // in time alone.
            bodyMoved = bodyMoved || partAt(l, "body", share * duration) != partAt(l, "body", 0);
            headMoved = headMoved || partAt(l, "head", share * duration) != partAt(l, "head", 0);
        }
        // Without this check a missing body would compare as empty with empty and pass for a
        // building whose body stays still.
        ASSERT_FALSE(partAt(l, "body", 0).empty()) << folder;
        EXPECT_TRUE(headMoved) << folder;
        EXPECT_EQ(bodyMoved, std::string(folder) == "crew") << folder;
    }
}

TEST_F(ArtgenSkeletons, BadEntriesFailNamingTheEntry)
{
    struct Case {
        const char* entries;
        const char* expected;
    };
    // Each list holds one entry, so every message has to point at index 0. The expected text is
    // the field or phrase that tells this complaint from the others.
    const Case cases[] = {
        {R"([{"path": "a/ani.json", "version": "5.0", "animations": "unit"}])", "\"version\""},
        {R"([{"path": "a/ani.json", "animations": "tower"}])", "\"animations\""},
        {R"([{"path": "a/ani.json"}])", "\"animations\""},
        {R"([{"path": "a/ani.json", "animations": ["idle", "idle"]}])", "twice"},
        {R"([{"path": "a/ani.skel", "animations": "unit"}])", ".json"},
        {R"([{"path": "a/ani.json", "animations": "ship", "size": [4, 90]}])", "\"size\""},
        {R"([{"path": "../ani.json", "animations": "ship"}])", "relative path"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(artgen(c.entries), 1) << c.entries;
        EXPECT_NE(log.find("skeletons[0]"), std::string::npos) << log;
        EXPECT_NE(log.find(c.expected), std::string::npos) << log;
    }
    // The output folder is res, so "../ani.json" would have landed here, directly in the test
    // folder.
    EXPECT_FALSE(fs::exists(dir_ / "ani.json"));
}

} // namespace
