// Skeleton objects: the shared data cache, the three runtimes' differences, slot tints, failed loads and the
// per-frame advance.
#include "SkeletonFixture.hpp"

#include <engine/log.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

namespace {

using namespace skeletonfixture;
namespace spine = engine::spine;

using SkeletonObjects = SkeletonFiles;

// The cache key holds no scale, so a load at another jsonScale finds the entry under the same key
// and replaces it. Objects made earlier keep the entry they were built from, which is why the
// first one must still pose and draw after two replacements.
TEST_F(SkeletonObjects, ObjectsShareOneEntryUntilAnotherScaleRebuildsIt)
{
    // The skeleton text is written enciphered by default, and the record carries no iscleanfile,
    // so the loader deciphers it.
    writeSkeleton("GameResources/units/gray/1/", "ani", "3.8");
    Record p = params("GameResources/units/gray/1/", "ani", "3.8");
    auto first = gameui::loadSpineObject(p);
    auto second = gameui::loadSpineObject(p);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->cacheEntry(), second->cacheEntry());
    EXPECT_NE(first->skeleton, second->skeleton) << "each object poses a skeleton of its own";
    EXPECT_EQ(gameui::skeletonDataCache().size(), 1u);

    // The scale is applied while the file is read: the head bone stands at y 50 in the file and
    // comes out at 50 * 0.5 = 25.
    p["jsonScale"] = 0.5;
    auto half = gameui::loadSpineObject(p);
    ASSERT_NE(half, nullptr);
    EXPECT_NE(half->cacheEntry(), first->cacheEntry());
    EXPECT_FLOAT_EQ(half->cacheEntry()->json->scale(), 0.5f);
    EXPECT_FLOAT_EQ(half->skeleton->findBone("head")->data().y, 25);
    EXPECT_EQ(gameui::skeletonDataCache().size(), 1u) << "the entry was replaced";

    // Going back to scale 1 reads the file once more. The entry for the first object was already
    // replaced, so the new one is compared with the half-size entry.
    p["jsonScale"] = 1;
    auto again = gameui::loadSpineObject(p);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->cacheEntry(), half->cacheEntry());
    EXPECT_FLOAT_EQ(again->skeleton->findBone("head")->data().y, 50);
    // What the first object draws from is still whole.
    EXPECT_FLOAT_EQ(first->skeleton->findBone("head")->data().y, 50);
    // The "top" slot starts empty in this layout and the other three slots share page A, colour
    // and blend, so one batch is expected.
    first->onEnterFrame({16, 0});
    EXPECT_EQ(first->group()->batchCount(), 1u);
}

// This runtime ignores jsonScale, so loads that ask for 0.5 and then 2 agree on scale 1 and share
// one entry. Treating the field as a scale here would rebuild the entry on the second load.
TEST_F(SkeletonObjects, TheNewestRuntimeReadsAtScaleOneAndKeepsItsEntry)
{
    writeSkeleton("GameResources/animations/ricoshet/", "effect_ricoshet", "4.0");
    Record p = params("GameResources/animations/ricoshet/", "effect_ricoshet", "4.0");
    p["jsonScale"] = 0.5;
    auto object = gameui::loadSpineObject(p);
    ASSERT_NE(object, nullptr);
    EXPECT_FLOAT_EQ(object->cacheEntry()->json->scale(), 1);
    EXPECT_FLOAT_EQ(object->skeleton->findBone("head")->data().y, 50);
    p["jsonScale"] = 2;
    EXPECT_EQ(gameui::loadSpineObject(p)->cacheEntry(), object->cacheEntry());
}

TEST_F(SkeletonObjects, CacheKeysFollowEachRuntimesFileFields)
{
    // A record as a caller would pass it, and the cache key it must lead to.
    struct Case {
        Record params;
        std::string key;
    };
    // Without a spineVersion or with 3.8 the key is fileName + jsonFile. The pngfile folder goes
    // in front of it for 3.8 alone; the record without a version ignores the field. For 4.0 the
    // joined file names win over jsonPath, which counts when they are absent.
    const Case cases[] = {
        {{{"fileName", "u/1/"}, {"jsonFile", "ani.json"}}, "u/1/ani.json"},
        {{{"fileName", "u/1/"}, {"jsonFile", "ani.json"}, {"spineVersion", "3.8"}}, "u/1/ani.json"},
        // The same skeleton drawn with the images of another folder is an entry of its own.
        {{{"fileName", "u/1/"}, {"jsonFile", "ani.json"}, {"spineVersion", "3.8"}, {"pngfile", "u/2/"}},
         "u/2/|u/1/ani.json"},
        {{{"fileName", "u/1/"}, {"jsonFile", "ani.json"}, {"pngfile", "u/2/"}}, "u/1/ani.json"},
        {{{"jsonPath", "fx/a.json"}, {"spineVersion", "4.0"}}, "fx/a.json"},
        {{{"fileName", "fx/"}, {"jsonFile", "b.json"}, {"jsonPath", "fx/a.json"}, {"spineVersion", "4.0"}},
         "fx/b.json"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gameui::skeletonCacheKey(SkeletonParams::fromRecord(c.params)), c.key) << c.params.dump();
    }
}

// The atlas is still read from folder 1, the one place it was written to; pngfile changes just the
// folder put before each page name. Folder 2 does not exist here, because the check is on the path
// in the fill and not on a loaded image.
TEST_F(SkeletonObjects, PngFileTakesThePageImagesFromItsFolder)
{
    writeSkeleton("GameResources/units/zavr/1/", "ani", "3.8");
    Record p = params("GameResources/units/zavr/1/", "ani", "3.8");
    p["pngfile"] = "GameResources/units/zavr/2/";
    auto object = gameui::loadSpineObject(p);
    ASSERT_NE(object, nullptr);
    object->onEnterFrame({16, 0});
    EXPECT_EQ(object->group()->batchMesh(0)->fill.image, "GameResources/units/zavr/2/pageA.png");
}

// With jsonPath and atlasPath there is no folder field to join, yet the page image still resolves
// to "fx/". The group is named by the whole json path here, whereas a load by jsonFile names it by
// the bare file name.
TEST_F(SkeletonObjects, NewestRuntimeTakesWholePathsWhenFileNamesAreAbsent)
{
    writeSkeleton("fx/", "whole", "4.0", true);
    auto object = gameui::loadSpineObject(Record{{"jsonPath", "fx/whole.json"},
                                                 {"atlasPath", "fx/whole.atlas"},
                                                 {"spineVersion", "4.0"},
                                                 {"iscleanfile", true}});
    ASSERT_NE(object, nullptr);
    object->onEnterFrame({16, 0});
    EXPECT_EQ(object->group()->batchMesh(0)->fill.image, "fx/pageA.png");
    EXPECT_EQ(object->group()->name, "fx/whole.json");
}

// "fade" lasts 1.4 s in the file. The older runtimes play at a time scale of 0.7 and answer in
// seconds, 1.4 / 0.7 = 2; the newest plays at 1 and answers in milliseconds, 1.4 * 1000 = 1400. A
// caller that waits for the end of an animation has to know which unit it was given.
TEST_F(SkeletonObjects, PlayTimeIsSecondsForTheOlderRuntimesAndMillisecondsForTheNewest)
{
    // "mirrored" tells whether the group is flipped with a yScale of -1, which the oldest runtime
    // does not do.
    struct Case {
        const char* version;
        double answer;
        bool mirrored;
    };
    // "3.x" is a word of the fixture's own: params() leaves spineVersion out for it, and the
    // loader then takes the oldest runtime.
    const Case cases[] = {{"3.x", 2, false}, {"3.8", 2, true}, {"4.0", 1400, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        writeSkeleton(std::string("v/") + c.version + "/", "ani", c.version);
        auto object = gameui::loadSpineObject(params(std::string("v/") + c.version + "/", "ani", c.version));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->animationNames, (std::vector<std::string>{"fade", "hop"}));
        EXPECT_NEAR(object->setAnimationByType({"fade", std::nullopt}, false), c.answer, 1e-3);
        // An unknown animation answers 0 and leaves the track alone, so "fade" from the call
        // before must still be current.
        EXPECT_EQ(object->setAnimationByType({"fly", std::nullopt}, true), 0);
        EXPECT_EQ(object->state->getCurrent(0)->animation->name(), "fade") << "an unknown name changes nothing";
        EXPECT_EQ(object->group()->yScale, c.mirrored ? -1 : 1);
        EXPECT_FALSE(object->group()->isVisible) << "hidden until the first advance";
        EXPECT_EQ(object->group()->name, "ani.json");
    }
}

// The difference comes from the default mix: 0 for 3.8, so the new animation replaces the old at
// once, and 0.4 s for 4.0, so the old entry stays on as mixingFrom while the two blend.
TEST_F(SkeletonObjects, OlderRuntimesRestartTheTrackWhileTheNewestMixesOver)
{
    for (const char* version : {"3.8", "4.0"}) {
        SCOPED_TRACE(version);
        writeSkeleton(std::string("m/") + version + "/", "ani", version);
        auto object = gameui::loadSpineObject(params(std::string("m/") + version + "/", "ani", version));
        ASSERT_NE(object, nullptr);
        object->setAnimationByType({"hop", std::nullopt}, true);
        // Two frames half a second apart play "hop" before the change, so there is a running
        // animation to mix from.
        object->onEnterFrame({0, 0});
        object->onEnterFrame({500, 1});
        object->setAnimationByType({"fade", std::nullopt}, false);
        const auto current = object->state->getCurrent(0);
        if (std::string(version) == "4.0") {
            ASSERT_NE(current->mixingFrom, nullptr);
            EXPECT_FLOAT_EQ(current->mixDuration, 0.4f);
        } else {
            EXPECT_EQ(current->mixingFrom, nullptr);
        }
    }
}

// The switch arrives as a loosely typed record value. Just the boolean true loops; the number 1,
// the text "true" and null all play once.
TEST_F(SkeletonObjects, OnlyATrueLoopSwitchLoops)
{
    writeSkeleton("l/", "ani", "3.8");
    auto object = gameui::loadSpineObject(params("l/", "ani", "3.8"));
    ASSERT_NE(object, nullptr);
    const std::pair<Record, bool> cases[] = {
        {true, true}, {false, false}, {1, false}, {"true", false}, {Record(), false}};
    // Each call puts a new entry on track 0, so the current track has to be fetched again after
    // it.
    for (const auto& [loop, loops] : cases) {
        object->setAnimationByType({"hop", std::nullopt}, loop);
        EXPECT_EQ(object->state->getCurrent(0)->loop, loops) << loop.dump();
    }
}

// Slots listed under "slots" take the fixed enemy tint, and those under "slotsColors" take the
// colour given beside them. Names the skeleton lacks are passed over without failing the load.
TEST_F(SkeletonObjects, DrawParamsTintNamedSlotsAndSkipUnknownOnes)
{
    // The 3.x layout shows "b1" in the "top" slot from the start, so page B is drawn without
    // setting an attachment first.
    writeSkeleton("t/", "ani", "3.x");
    Record p = params("t/", "ani", "3.x");
    p["drawParams"] = {{"slots", {"body", "nosuch"}},
                       {"slotsColors", {{"slots", {"top", "ghost"}}, {"color", {0.25, 0.5, 0.75, 1}}}}};
    auto object = gameui::loadSpineObject(p);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->skeleton->findSlot("body")->color, kEnemyTint);
    EXPECT_EQ(object->skeleton->findSlot("top")->color, (spine::Color{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(object->skeleton->findSlot("back")->color, spine::Color{});
    object->onEnterFrame({16, 0});
    // back | body in the enemy tint | top on its own page.
    ASSERT_EQ(object->group()->batchCount(), 3u);
    // Batch 1 is the body: it shares page A with "back", but its tint differs, and that splits it
    // off.
    EXPECT_NEAR(object->group()->batchMesh(1)->tint.g, 64 / 255.0, 1e-5);

    // The newest runtime takes no tint.
    writeSkeleton("t4/", "ani", "4.0");
    Record p4 = params("t4/", "ani", "4.0");
    p4["drawParams"] = p["drawParams"];
    auto newest = gameui::loadSpineObject(p4);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->skeleton->findSlot("body")->color, spine::Color{});
}

// For 3.8 the time scale is 0.7 unless the record gives one, and there is no default mix. The
// newest runtime disregards the record's timeScale, stays at 1 and mixes over 0.4 s.
TEST_F(SkeletonObjects, SkinAndTimeScaleComeFromTheRecord)
{
    writeSkeleton("s/", "ani", "3.8");
    Record p = params("s/", "ani", "3.8");
    auto plain = gameui::loadSpineObject(p);
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->state->timeScale, 0.7f);
    EXPECT_FLOAT_EQ(plain->animationStateData->defaultMix, 0);
    p["timeScale"] = 1.5;
    // The file has the one skin "default"; naming it in the record must leave the skeleton with a
    // skin set.
    p["skin"] = "default";
    auto fast = gameui::loadSpineObject(p);
    ASSERT_NE(fast, nullptr);
    EXPECT_FLOAT_EQ(fast->state->timeScale, 1.5f);
    EXPECT_NE(fast->skeleton->skin(), nullptr);

    writeSkeleton("s4/", "ani", "4.0");
    Record p4 = params("s4/", "ani", "4.0");
    p4["timeScale"] = 1.5;
    auto newest = gameui::loadSpineObject(p4);
    ASSERT_NE(newest, nullptr);
    EXPECT_FLOAT_EQ(newest->state->timeScale, 1);
    EXPECT_FLOAT_EQ(newest->animationStateData->defaultMix, 0.4f);
}

// A failed load answers null, logs a single line naming the file at fault, and leaves the cache
// empty, so a broken entry cannot be handed to a later load.
TEST_F(SkeletonObjects, AFailedLoadGivesNothingOneLineAndNoEntry)
{
    // "damage" spoils a freshly written pair of files, "extra" is merged into the load record, and
    // "named" is the path the log line must contain.
    struct Case {
        const char* what;
        std::function<void()> damage;
        Record extra;
        std::string named;
    };
    // The damage functions hold these two paths by reference, so both must outlive the table and
    // the loop.
    const std::string dir = "GameResources/units/bad/";
    const std::string json = dir + "ani.json";
    const Case cases[] = {
        {"missing skeleton", [&] { std::filesystem::remove(res / json); }, Record::object(), json},
        {"missing atlas", [&] { std::filesystem::remove(res / (dir + "ani.atlas")); }, Record::object(),
         dir + "ani.atlas"},
        {"damaged ciphertext", [&] { write(json, engine::encryptToBase64(legacyJson()).substr(0, 200)); },
         Record::object(), json},
        {"another pass phrase", [&] { write(json, engine::encryptToBase64(legacyJson(), "otherpass1")); },
         Record::object(), json},
        {"plain where enciphered is due", [&] { write(json, skeletonJson("3.8.99")); }, Record::object(), json},
        {"damaged plain text", [&] { write(json, skeletonJson("3.8.99").substr(0, 300)); },
         Record{{"iscleanfile", true}}, json},
    };
    // Writing both files anew at the start of a round undoes the damage of the round before;
    // without it a deleted atlas would make the later cases fail for the wrong reason.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeSkeleton(dir, "ani", "3.8");
        c.damage();
        gameui::skeletonDataCache().clear();
        Record p = params(dir, "ani", "3.8");
        p.update(c.extra);
        // Capturing starts after the files are written and damaged, so the count of one covers the
        // load alone.
        engine::LogCapture log;
        EXPECT_EQ(gameui::loadSpineObject(p), nullptr);
        ASSERT_EQ(log.lines().size(), 1u) << log.lines().front();
        EXPECT_NE(log.lines()[0].find(c.named), std::string::npos) << log.lines()[0];
        EXPECT_TRUE(gameui::skeletonDataCache().empty());
    }
}

// The file is enciphered although the record claims it is clean. If this runtime honoured the
// claim it would parse ciphertext as JSON and the load would fail.
TEST_F(SkeletonObjects, TheOlderRuntimeDeciphersWhateverTheRecordSays)
{
    writeSkeleton("o/", "ani", "3.x");
    Record p = params("o/", "ani", "3.x");
    p["iscleanfile"] = true;
    EXPECT_NE(gameui::loadSpineObject(p), nullptr);
}

// The first advance must take the current time as its starting point and move the track by
// nothing. With the clock already at 5 s, counting from zero would carry the 1.4 s one-shot
// straight past its end.
TEST_F(SkeletonObjects, TheFirstAdvanceStartsWhatWasSetBeforeIt)
{
    engine::testing::TestDriver driver;
    writeSkeleton("f/", "ani", "3.8");
    driver.advanceMs(5000);
    auto object = gameui::loadSpineObject(params("f/", "ani", "3.8"));
    ASSERT_NE(object, nullptr);
    object->setAnimationByType({"fade", std::nullopt}, false);
    // The object advances by itself only while its frame listener is registered; from here the
    // driver's frames move it.
    object->addEventListeners();
    driver.frames(1);
    EXPECT_TRUE(object->group()->isVisible);
    const auto track = object->state->getCurrent(0);
    EXPECT_FLOAT_EQ(track->trackTime, 0) << "the one-shot shows its first pose, not its last";
    // lastTime is kept in seconds, while the driver counts milliseconds.
    EXPECT_NEAR(object->lastTime, driver.timeMs() / 1000, 1e-9);
    // Six frames at 60 per second are 0.1 s, and the 0.7 time scale makes that 0.07 s on the
    // track. The fade then stands near 1 - 0.07 / 1.4 = 0.95, enough to split the body into a
    // batch of its own.
    driver.frames(6);
    EXPECT_NEAR(track->trackTime, 0.1 * 0.7, 1e-4);
    // Drawn as it plays: the body fades.
    EXPECT_LT(object->group()->batchMesh(1)->tint.a, 1);

    object->removeEventListeners();
    driver.frames(6);
    EXPECT_NEAR(track->trackTime, 0.1 * 0.7, 1e-4) << "no advance without the listener";
}

// The loader is a global hook, and the function given at load time decides what setAnimationByType
// does: its return value is passed back and its changes to the target land on the object's own
// state. The answer 1750 could not come from the 1 s "hop", which shows that the function was
// used.
TEST_F(SkeletonObjects, TheInstalledLoaderPlaysByTheLiveObjectsRule)
{
    writeSkeleton("r/", "ani", "3.8");
    gameui::installSkeletonObjectLoader();
    std::string played;
    auto object = loadSkeletonObject(params("r/", "ani", "3.8"),
                                     [&](SkeletonAnimationTarget& target, const SkeletonAnimationType& type, bool) {
                                         played = type.name;
                                         target.setTimeScale(0.8);
                                         return 1750.0;
                                     });
    // The hook is cleared before the first assertion that could leave the test early, so that it
    // does not carry over into other tests.
    skeletonObjectLoader() = nullptr;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->setAnimationByType({"hop", std::nullopt}, true), 1750);
    EXPECT_EQ(played, "hop");
    EXPECT_FLOAT_EQ(object->state->timeScale, 0.8f);
}

// A record with "slots" and no "slotsColors" is enough: the body takes the enemy tint and the
// unnamed slots stay white.
TEST_F(SkeletonObjects, AnEnemyUnitsRecordWithoutDrawParamsTintsItsBody)
{
    writeSkeleton("GameResources/units/zavr/1/", "ani", "3.8");
    Record p = params("GameResources/units/zavr/1/", "ani", "3.8");
    // What a unit drawn as an enemy asks for when its catalogue entry has no drawParams.
    p["drawParams"] = {{"slots", {"body"}}};
    auto object = gameui::loadSpineObject(p);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->skeleton->findSlot("body")->color, kEnemyTint);
    EXPECT_EQ(object->skeleton->findSlot("back")->color, spine::Color{});
}

} // namespace
