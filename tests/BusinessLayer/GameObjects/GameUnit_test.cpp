/*
 * Builds units of several families and checks how the catalogue entry, the shared mission table
 * and the saved record combine into levels, weapons, drawing data and save records. Some tests
 * read the base object, which holds the levels taken from the catalogue; others read the live
 * unit, which holds current values, weapons and custom parameters. Save tests feed a unit's record
 * back through the objects manager and compare what comes out. Tests that put a lambda into the
 * skeleton loader or the event finder set the hook back to null right after the call, because the
 * lambda refers to the test's locals.
 */
#include "BusinessLayer/BaseObjects/BaseUnitBeast.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitDroidSoldier.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitEmbrion.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitGray.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitTiles.hpp"
#include "BusinessLayer/GameObjects/ShipFixture.hpp"

#include <engine/random.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;
using fixture::feature;

// The set-up is shared with the ship tests; the derived class only keeps the two suites apart.
class GameUnitTest : public shipfixture::ShipTest {};

using shipfixture::raw;

// Turns types into names so that lists can be compared as text and a failed check prints something
// readable. The order is kept, and a null type shows as "?" instead of being dereferenced.
std::vector<std::string> names(const std::vector<const ResourceType*>& types)
{
    std::vector<std::string> out;
    for (const ResourceType* type : types) {
        out.push_back(type ? type->name : "?");
    }
    return out;
}

// Collects the unparsed values of an option's levels, with level 1 at index 0. It reads the base
// object, so upgrades of the live unit do not show. An unknown group or option gives an empty
// vector.
std::vector<Record> levelValues(const GameObject& unit, const char* group, const char* option)
{
    std::vector<Record> values;
    if (const auto* levels = unit.baseObject().levelsForOption(group, option)) {
        for (const OptionLevel& level : *levels) {
            values.push_back(level.rawValue());
        }
    }
    return values;
}

TEST_F(GameUnitTest, EveryUnitShootsOnceAtLevelOne)
{
    auto soldier = build("soldiers", "1");
    auto plain = build("soldiers", "34");
    ASSERT_TRUE(soldier && plain);
    // The entry's 3 gives way to 1; its upgrade still makes level 2.
    EXPECT_EQ(levelValues(*soldier, "features", "shootsCount"), (std::vector<Record>{1, 2}));
    // Entry 34 stops at level 1, so the single shot is all there is.
    EXPECT_EQ(levelValues(*plain, "features", "shootsCount"), (std::vector<Record>{1}));
    EXPECT_EQ(soldier->getCurrentObjectForOption(feature("shootsCount"))->getValue(), 1);
}

TEST_F(GameUnitTest, CrewMissionsFromTheSharedTable)
{
    auto crew = build("spacesuits", "1");
    ASSERT_TRUE(crew);
    const auto* killed = crew->baseObject().levelsForOption("missions", "killedEnemies");
    ASSERT_TRUE(killed);
    ASSERT_EQ(killed->size(), 3u);
    // Index 0 is level 1. The table gives it no threshold here, so it starts at 0 without a title;
    // the thresholds 5 and 20 make levels 2 and 3.
    EXPECT_EQ((*killed)[0].rawValue(), 0);
    EXPECT_FALSE((*killed)[0].titleData);
    EXPECT_EQ((*killed)[1].rawValue(), 5);
    EXPECT_EQ((*killed)[1].titleData, "missions.killedEnemies");
    EXPECT_EQ((*killed)[2].rawValue(), 20);
    EXPECT_EQ((*killed)[2].titleData, "mission.master");
    EXPECT_FALSE((*killed)[2].priceData);
    // A threshold for level 1 replaces the zero level.
    EXPECT_EQ(levelValues(*crew, "missions", "raidTime"), (std::vector<Record>{7, 60}));
    // The table is read once for every crew member.
    const size_t reads = objects().fileReads();
    // The crew member built at the top has already caused the table to be read, so this second one
    // must leave the counter as it was.
    build("spacesuits", "1");
    EXPECT_EQ(objects().fileReads(), reads);
}

TEST_F(GameUnitTest, EmbryosAnswerAsCrewWithoutMissions)
{
    auto embryo = build("embrions", "1");
    auto crew = build("spacesuits", "1");
    ASSERT_TRUE(embryo && crew);
    // The cast shows that an embryo's base object is a kind of crew member, so code that asks for
    // that class gets embryos too. The missing missions on the next line are what sets them apart.
    EXPECT_NE(dynamic_cast<const BaseUnitSpacesuit*>(&embryo->baseObject()), nullptr);
    EXPECT_EQ(embryo->baseObject().levelsForOption("missions", "killedEnemies"), nullptr);
    EXPECT_EQ(names(embryo->shopUnitInfoOptions()), names(crew->shopUnitInfoOptions()));
    // The list is also spelled out, since two empty lists would pass the comparison above.
    EXPECT_EQ(names(crew->shopUnitInfoOptions()),
              (std::vector<std::string>{"armor", "speed", "damage", "hill", "shootsCount", "attackDistance"}));
}

TEST_F(GameUnitTest, InfoOptionListsOfTheFamilies)
{
    // The base objects below are made straight from this one small entry, without the catalogue.
    // The option lists therefore depend on the class and not on which features an entry happens to
    // have.
    const auto entry = std::make_shared<Record>(Record{{"features", {{"armor", 1}}}, {"generation", 3}});
    BaseData data;
    data.params = entry;
    // The two lists differ in "hill" alone: the droid soldier and the gray leave it out, while the
    // embryo and the tiles race keep it.
    const std::vector<std::string> defaults{"armor", "life", "speed", "response", "accuracy", "damage", "hill"};
    const std::vector<std::string> noHill{"armor", "life", "speed", "response", "accuracy", "damage"};
    EXPECT_EQ(names(BaseUnitDroidSoldier(data).battleArrangeInfoOptions()), noHill);
    EXPECT_EQ(names(BaseUnitGray(data).battleArrangeInfoOptions()), noHill);
    EXPECT_EQ(names(BaseUnitEmbrion(data).battleArrangeInfoOptions()), defaults);
    // The tiles race is a beast by another name.
    const BaseUnitBeast beast(data);
    const BaseUnitTiles tiles(data);
    EXPECT_EQ(names(tiles.shopUnitInfoOptions()), names(beast.shopUnitInfoOptions()));
    EXPECT_EQ(names(tiles.battleArrangeInfoOptions()), defaults);
    EXPECT_EQ(tiles.generation(), 3);
    // An entry without tiles answers with null, not with an empty array.
    EXPECT_TRUE(tiles.tiles().is_null());
}

TEST_F(GameUnitTest, WeaponsFromTheCatalogueAndTheSave)
{
    auto fresh = buildAs<GameUnit>("soldiers", "1");
    ASSERT_TRUE(fresh);
    ASSERT_EQ(fresh->countOfWeaponStandart(), 2u);
    EXPECT_EQ(fresh->countOfWeaponSpecials(), 1u);
    // Both weapons are made from the same catalogue weapon, so the unique id is what tells them
    // apart.
    EXPECT_NE(fresh->weaponStandart(1)->uniqId(), fresh->weaponStandart(2)->uniqId());
    // The first weapon takes its sound from the unit's entry, and the second keeps the one the
    // weapon has itself.
    EXPECT_EQ(fresh->weaponStandart(1)->soundParams(), (Record{{"attackHit", "unit"}}));
    EXPECT_EQ(fresh->weaponStandart(2)->soundParams(), (Record{{"attackHit", "own"}}));
    EXPECT_EQ(fresh->tiles(), Record::array({2, 5}));
    EXPECT_EQ(fresh->generation(), 2);

    // Two entries of one weapon take the saved weapons of that kind in turn; a special weapon takes only params.
    const Record saved{
        {"id", "1"},
        {"class", "soldiers"},
        {"uniqId", "700"},
        {"params",
         {{"weaponsStandart",
           Record::array(
               {Record{
                    {"id", "1"}, {"typeId", "1"}, {"uniqId", "501"}, {"params", {{"features", {{"damage", "5~6"}}}}}},
                Record{{"id", "1"},
                       {"typeId", "1"},
                       {"uniqId", "502"},
                       {"params", {{"features", {{"damage", "7~8"}}}}}}})},
          {"weaponsSpecial",
           Record::array({Record{
               {"id", "2"}, {"typeId", "1"}, {"uniqId", "503"}, {"params", {{"features", {{"damage", "9~9"}}}}}}})}}}};
    auto units = objects().gameUnits(GameUnitsParams{Record::array({saved}), ""});
    ASSERT_EQ(units.size(), 1u);
    auto restored = std::dynamic_pointer_cast<GameUnit>(units.front());
    ASSERT_TRUE(restored);
    // Both saved records match both entries by id and type. Each record is used up once taken, so
    // the entries get 501 and 502 in order and not 501 twice.
    EXPECT_EQ(restored->weaponStandart(1)->uniqId(), "501");
    EXPECT_EQ(raw(restored->weaponStandart(1)), "5~6");
    EXPECT_EQ(restored->weaponStandart(2)->uniqId(), "502");
    EXPECT_EQ(raw(restored->weaponStandart(2)), "7~8");
    GameWeapon& special = *restored->weaponsSpecial().front();
    // The fresh id with the saved 9~9 damage shows that only the params were carried over. A
    // special weapon's unique id therefore cannot be relied on after a reload.
    EXPECT_NE(special.uniqId(), "503");
    EXPECT_EQ(raw(&special), "9~9");

    // Special weapons without standard ones give no weapons; an unknown weapon is left out.
    EXPECT_EQ(buildAs<GameUnit>("soldiers", "3")->countOfWeaponSpecials(), 0u);
    EXPECT_EQ(buildAs<GameUnit>("soldiers", "34")->countOfWeaponStandart(), 1u);
}

TEST_F(GameUnitTest, SaveRecordRoundTrip)
{
    auto unit = buildAs<GameUnit>("soldiers", "1");
    ASSERT_TRUE(unit);
    // The weapon, the unit, the custom parameters and the installed parts are all changed first,
    // so that each has something to lose in the round trip.
    unit->weaponStandart(1)->finishUpdateForOptionType(feature("damage"));
    unit->finishUpdateForOptionType(feature("armor"));
    unit->customParams() = Record{{"drawAsEnemy", true}, {"planetId", "3"}};
    auto implant = build("components", "1", "1");
    unit->implementComponent(*implant);
    unit->demounting = true;

    const Record saved = unit->dataForSave();
    EXPECT_EQ(saved["class"], "soldiers");
    // An installed part is saved by its id and type alone; its unique id is not written.
    EXPECT_EQ(saved["params"]["installedDetails"], Record::array({Record{{"id", "1"}, {"typeId", "1"}}}));
    EXPECT_EQ(saved["params"]["weaponsStandart"].size(), 2u);
    // Special weapons are left out of the save and come back from the catalogue, which is why the
    // rebuilt unit shows 3~4 at the end.
    EXPECT_FALSE(saved["params"].contains("weaponsSpecial"));
    EXPECT_FALSE(saved["params"].contains("containersStandart"));
    EXPECT_EQ(unit->gameUnitDataForSave(), saved);

    auto units = objects().gameUnits(GameUnitsParams{Record::array({saved}), ""});
    ASSERT_EQ(units.size(), 1u);
    auto again = std::dynamic_pointer_cast<GameUnit>(units.front());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->dataForSave(), saved);
    // The flag was set before saving and reads false now: it belongs to the running game and is
    // not part of the record.
    EXPECT_FALSE(again->demounting);
    EXPECT_EQ(raw(again->weaponsSpecial().front().get()), "3~4");
}

TEST_F(GameUnitTest, SkeletonParameters)
{
    // The beasts describe their skeletons by the live unit's rule.
    res_.write("initData/Units/Beast_v3.json", shipfixture::kSoldiers);
    // The catalogue has to be written before the first beast is built. The soldiers' entries are
    // used again under the family name "beast", which then appears in the paths.
    auto unit = buildAs<GameUnit>("beast", "1");
    auto plain = buildAs<GameUnit>("beast", "34");
    ASSERT_TRUE(unit && plain);
    Record look = unit->spineData();
    // The entry names folder 7 for its skeleton, so the path does not follow the unit's id. The
    // avatar below still uses id 1, and entry 34, which names no folder, falls back to its id.
    EXPECT_EQ(look["fileName"], "GameResources/units/beast/7/");
    EXPECT_EQ(look["pngfile"], "GameResources/units/beast/7b/");
    EXPECT_EQ(look["jsonFile"], "ani.json");
    EXPECT_EQ(look["atlasFile"], "ani.atlas");
    EXPECT_EQ(look["spineInfoViewScale"], 2);
    EXPECT_FALSE(look.contains("spineVersion"));
    // The key is absent until the unit is marked as an enemy.
    EXPECT_FALSE(look.contains("drawParams"));
    EXPECT_EQ(unit->avatarPath(), "GameResources/units/beast/1/avatar.png");

    // Enemies are tinted: by the entry's drawing parameters, else the body slot alone.
    unit->customParams()["drawAsEnemy"] = true;
    plain->customParams()["drawAsEnemy"] = true;
    // The drawing data is put together anew on each call, so a flag set after the first call shows
    // up here. The record taken earlier does not change.
    EXPECT_EQ(unit->spineData()["drawParams"], (Record{{"slots", Record::array({"head", "body"})}}));
    EXPECT_EQ(plain->spineData()["drawParams"], (Record{{"slots", Record::array({"body"})}}));
    EXPECT_EQ(plain->spineData()["fileName"], "GameResources/units/beast/34/");
    EXPECT_FALSE(plain->spineData().contains("pngfile"));
    EXPECT_EQ(plain->spineSlotFirePointNames(), Record::array({"firepoint"}));
}

TEST_F(GameUnitTest, AttackAnimationsByButton)
{
    auto unit = buildAs<GameUnit>("soldiers", "1");
    ASSERT_TRUE(unit);
    struct Case {
        std::optional<int64_t> button;
        const char* name;
    };
    // Only button 2 has an animation of its own. A missing button, 0 and 3 fall back to the first
    // attack, so callers need not check the number first.
    for (const Case c :
         {Case{std::nullopt, "attack1"}, Case{1, "attack1"}, Case{2, "stab"}, Case{3, "attack1"}, Case{0, "attack1"}}) {
        EXPECT_EQ(unit->attackAnimationType(c.button).name, c.name) << c.button.value_or(-1);
    }
    // The key and the animation's name are spelled differently, so the name cannot stand in for
    // the key.
    EXPECT_EQ(GameUnit::spineAnimationTypes().at("defense").name, "defence");
}

TEST_F(GameUnitTest, UnitAnimationRule)
{
    shipfixture::FakeSkeleton skeleton({"idle", "attack1"});
    // A unit's attack runs at 0.8 when no speed is given: 1.5 / 0.8 * 1000 = 1875 milliseconds.
    EXPECT_DOUBLE_EQ(GameUnit::playAnimation(skeleton, {"attack1", std::nullopt}, false), 1.5 / 0.8 * 1000);
    EXPECT_DOUBLE_EQ(skeleton.timeScale, 0.8);
    // Idle gets a random speed from 0.2 up to but not including 0.9. Twenty seeds sample that
    // range, and seeding each pass keeps a failure repeatable.
    for (int seed = 1; seed <= 20; ++seed) {
        engine::seedRandom(seed);
        const double ms = GameUnit::playAnimation(skeleton, {"idle", std::nullopt}, true);
        EXPECT_GE(skeleton.timeScale, 0.2);
        EXPECT_LT(skeleton.timeScale, 0.9);
        // The time has to come from the same draw as the speed: at 0.5 it would be 3000
        // milliseconds. A second draw for the time would break this.
        EXPECT_DOUBLE_EQ(ms, 1.5 / skeleton.timeScale * 1000);
    }
    // As with ships, a missing animation takes no time and leaves the unit idling in a loop.
    EXPECT_EQ(GameUnit::playAnimation(skeleton, {"claw", std::nullopt}, false), 0);
    EXPECT_EQ(skeleton.played.name, "idle");
    EXPECT_TRUE(skeleton.played.loop);
}

TEST_F(GameUnitTest, InformationScreenRecord)
{
    auto unit = buildAs<GameUnit>("soldiers", "1");
    ASSERT_TRUE(unit);
    int loads = 0;
    // The loader counts its calls and returns no skeleton, so the record has to be complete
    // without one.
    skeletonObjectLoader() = [&](const Record&, SkeletonAnimationRule) {
        ++loads;
        return std::shared_ptr<SkeletonObject>();
    };
    const InfoViewParams info = unit->infoViewParams();
    skeletonObjectLoader() = nullptr;
    // Asking for the screen's record loads the skeleton as a side effect, exactly once.
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(info.trashButtonTitle, "unit.trash");
    EXPECT_FALSE(info.enterButtonTitle);
    EXPECT_EQ(info.customDescriptionViewParams.size(), 9u);
    EXPECT_EQ(info.customDescriptionViewParams.at("life"), "unit_infoOption_life_dscrp");
    ASSERT_TRUE(info.descriptionView);
    EXPECT_DOUBLE_EQ(*info.descriptionView->spineScale, 0.3);
    EXPECT_EQ(info.descriptionView->spineAnimation, (Record{{"name", "idle"}, {"loop", true}}));
}

TEST_F(GameUnitTest, OptionsThatGoToTheMainWeapon)
{
    auto unit = buildAs<GameUnit>("soldiers", "1");
    auto unarmed = buildAs<GameUnit>("soldiers", "3");
    ASSERT_TRUE(unit && unarmed);
    // These are pointer comparisons, so the very weapon the unit holds has to come back, not an
    // equal copy. Armor stays with the unit, and so does damage when there is no weapon to take
    // it.
    EXPECT_EQ(unit->selfUpdateObjectForType(feature("damage")), unit->weaponStandart(1));
    EXPECT_EQ(unit->selfUpdateObjectForType(feature("attackDistance")), unit->weaponStandart(1));
    EXPECT_EQ(unit->selfUpdateObjectForType(feature("armor")), unit.get());
    EXPECT_EQ(unarmed->selfUpdateObjectForType(feature("damage")), unarmed.get());
}

TEST_F(GameUnitTest, RunningJobsAboutTheUnit)
{
    auto unit = buildAs<GameUnit>("soldiers", "1");
    ASSERT_TRUE(unit);
    // The record is there even when nothing runs, so callers test its fields and not the pointer.
    auto none = unit->checkActiveEvents();
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->upgradeEvent || none->upgradeConverterEvent || none->demountConverterEvent ||
                 none->repairConverterEvent);
    // The event itself is never read here; its address tells which one came back.
    auto owner = std::make_shared<int>(0);
    // The pointer shares ownership of the int and carries its address under another type; it is
    // good for comparing only.
    auto event = std::shared_ptr<GameEvent>(owner, reinterpret_cast<GameEvent*>(owner.get()));
    const std::string id = unit->uniqId();
    // The finder answers for one list and this unit's id, so the event may turn up in the matching
    // field and nowhere else.
    infoViewEventFinder() = [&](const std::string& list, const std::string& uniqId) {
        return list == "demountConverterEvents" && uniqId == id ? event : nullptr;
    };
    auto running = unit->checkActiveEvents();
    infoViewEventFinder() = nullptr;
    EXPECT_EQ(running->demountConverterEvent, event);
    EXPECT_FALSE(running->upgradeEvent);
}

TEST_F(GameUnitTest, ImmortalPartners)
{
    struct Case {
        const char* family;
        const char* id;
        bool immortal;
    };
    // The answer depends on family and id together: 34 is immortal among the soldiers but not in
    // pandalorec, and 3 is the other way round.
    for (const Case c : {Case{"gray", "1", true}, Case{"soldiers", "34", true}, Case{"soldiers", "3", false},
                         Case{"pandalorec", "3", true}, Case{"pandalorec", "4", true}, Case{"pandalorec", "34", false},
                         Case{"spacesuits", "1", false}}) {
        auto unit = build(c.family, c.id);
        ASSERT_TRUE(unit) << c.family << " " << c.id;
        EXPECT_EQ(isUnitImmortal(*unit), c.immortal) << c.family << " " << c.id;
    }
    // An object made from an empty init has no family or id to go by, and the answer is false.
    GameObject nameless(GameObjectInit{});
    EXPECT_FALSE(isUnitImmortal(nameless));
}

} // namespace
