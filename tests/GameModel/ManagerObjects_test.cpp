/*
 * The tests give the objects manager small catalogue files and saves, and check the live objects
 * it builds from them. A record names an id, perhaps a type and a family; the manager finds the
 * family's file and classes through the class table, reads the file, and lays the saved params
 * over the catalogue entry. Ships, galaxy and main resources are taken from a save, with start
 * data as the fallback. Catalogues are kept after the first good read, while dialogues, quests,
 * books and the shop are returned fresh. Bad input gives fewer objects or default values, and log
 * captures count the lines it leaves.
 */
#include "BusinessLayer/GameObjects/GameComponent.hpp"
#include "BusinessLayer/SkeletonLoader.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ModelFixture.hpp"
#include "Utils/Locales.hpp"
#include "support/DeepJson.hpp"

#include <engine/cipher.hpp>
#include <engine/log.hpp>

#include <gtest/gtest.h>

#include <set>

namespace {

using engine::Record;
using fixture::feature;

// A live class that remembers which family and type it was built for.
class Probe : public GameObject {
public:
    using GameObject::GameObject;
    // Objects can exist without base data, as the galaxy's do, so both accessors check the pointer
    // first and return an empty value.
    std::string family() const { return _baseData ? _baseData->family : ""; }
    Record typeInfo() const { return _baseData && _baseData->typeInfo ? *_baseData->typeInfo : Record(); }
};

// The time rule at the top applies to the whole file: a level gets its time from it, 5 for level
// 1. Entry "2" has no updates of its own.
const Record kWorkers = Record::parse(R"({
    "updates": {"time": {"start": 5, "inc": 5}},
    "objects": {
        "1": {"features": {"armor": 10}, "updates": {"features": {"armor": {"count": 1, "inc": 1}}}},
        "2": {"features": {"armor": 20}}}})");
// Weapons and components are typed entries: the features sit under a type id, so a record needs
// both an id and a typeId to find them.
const Record kWeapons = Record::parse(R"({"objects": {
    "3": {"types": {"1": {"features": {"damage": "1~2"}}, "2": {"features": {"damage": "5~9"}}}}}})");
const Record kComponents = Record::parse(R"({"objects": {"4": {"types": {"2": {"features": {"armor": 3}}}}}})");
const Record kReagents = Record::parse(R"({"objects": {"9": {"types": {"1": {"features": {"life": 2}}}}}})");
const Record kShips = Record::parse(R"({"objects": {
    "1": {"capacity": {"stock": {"features": {"energy": 400, "metals": 300}}}},
    "2": {"capacity": {"stock": {"features": {"energy": 900}}}}}})");
// The start ship has uniqId "501", which lets a test tell it from a saved ship by that number
// alone.
const Record kStartShips = Record::parse(R"({"currentId": "1", "ships": {"1": {"id": "1", "uniqId": "501"}}})");

class ManagerObjectsTest : public fixture::ModelTest {
protected:
    // Files are written and classes registered before any test asks for objects, since a family
    // without classes builds nothing. "reagents" is left out of the loop on purpose: it has to
    // work through the classes of "components".
    void SetUp() override
    {
        fixture::ModelTest::SetUp();
        res.write("initData/Units/Workers_v3.json", kWorkers);
        res.write("initData/Resources/Weapons_v3.json", kWeapons);
        res.write("initData/Resources/Components_v4.json", kComponents);
        res.write("initData/Resources/Reagents.json", kReagents);
        res.write("initData/Units/Ships_v3.json", kShips);
        res.write("initData/StartShips_v3.json", kStartShips);
        for (const char* family : {"workers", "weapons", "components", "galaxy"}) {
            objects().classTable().setClasses(ClassTable::Table::catalogue, family, ClassTable::baseClass<BaseObject>(),
                                              ClassTable::gameClass<Probe>());
        }
        registerFixtureShips();
    }

    // The family applies to records that do not name their own "class".
    std::vector<GameObjectPtr> units(const char* json, const char* family = "workers")
    {
        return objects().gameUnits({Record::parse(json), family});
    }
    // The cast to a reference throws when the object is of another class, so a wrongly built
    // object fails the test at once.
    static Probe& probe(const GameObjectPtr& object) { return dynamic_cast<Probe&>(*object); }

    // Holds the resource files the tests write.
    fixture::ScopedResourceDir res;
};

TEST_F(ManagerObjectsTest, UnitsAreBuiltInRecordOrderEachByItsOwnFamily)
{
    EXPECT_TRUE(units("[]").empty());
    // Seven records give three objects. Dropped are the weapon with unknown type "8", the unknown
    // id "404", the unknown family and the record without an id. Ids may be numbers or text: 2 and
    // "2" name the same entry.
    const auto built = units(R"([
        {"id": 2},
        {"id": "3", "typeId": 2, "class": "weapons"},
        {"id": 1, "typeId": "5", "uniqId": "77", "params": {"features": {"armor": {"index": 2, "value": 4}}}},
        {"id": "3", "typeId": "8", "class": "weapons"},
        {"id": "404"},
        {"id": "1", "class": "nosuchfamily"},
        {"typeId": "1"}])");
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(built[0]->id(), "2");
    EXPECT_EQ(probe(built[0]).family(), "workers");

    // A typed entry hands over its type's record.
    EXPECT_EQ(built[1]->id(), "3");
    EXPECT_EQ(built[1]->typeId(), "2");
    EXPECT_EQ(probe(built[1]).typeInfo(), Record::parse(R"({"features": {"damage": "5~9"}})"));

    // A type id on an untyped entry is ignored; the saved params and uniqId are laid over the catalogue.
    EXPECT_EQ(built[2]->id(), "1");
    EXPECT_TRUE(probe(built[2]).typeInfo().is_null());
    EXPECT_EQ(built[2]->uniqId(), "77");
    // The saved params win: index 2 and value 4 replace the catalogue's armor of 10.
    EXPECT_EQ(built[2]->defaultOptionsIndexForOption(feature("armor")), 2);
    EXPECT_EQ(built[2]->getCurrentObjectForOption(feature("armor"))->getValue(), 4);
    // The file-wide updates reach the levels.
    EXPECT_EQ(*built[2]->baseObject().levelsForOption("features", "armor")->at(1).timeData, 5);
}

TEST_F(ManagerObjectsTest, EachCatalogueIsReadOnceAndShipsShareTheirFile)
{
    // Reads are compared with a count taken here, so reads made while the fixture was set up do
    // not matter.
    const size_t before = objects().fileReads();
    units(R"([{"id": 1}, {"id": 2}])");
    units(R"([{"id": 1}])");
    // Three records in two calls cost one read of the workers file.
    EXPECT_EQ(objects().fileReads() - before, 1u);

    auto ships = objects().getJsonData(objects().classTable().row(ClassTable::Table::catalogue, "ships"));
    auto shopShips = objects().getJsonData(objects().classTable().row(ClassTable::Table::catalogue, "shopships"));
    ASSERT_TRUE(ships);
    // Both families give the same pointer and not just equal content, so the second lookup adds no
    // read and the total goes from 1 to 2.
    EXPECT_EQ(ships, shopShips);
    EXPECT_EQ(objects().fileReads() - before, 2u);
}

TEST_F(ManagerObjectsTest, UnreadableCatalogueIsTriedAgainAndNoReferencePrintsError)
{
    // The file does not exist yet. The failure must not be remembered, or the same reference would
    // stay null after the file is written.
    EXPECT_EQ(objects().getJsonData(DataFileRef{"Units/Gray_v3", false}), nullptr);
    res.write("initData/Units/Gray_v3.json", Record{{"objects", Record::object()}});
    EXPECT_NE(objects().getJsonData(DataFileRef{"Units/Gray_v3", false}), nullptr);

    // The true passed to write() and the true in the reference belong together: the file is read
    // back in the form it was written in.
    res.write("initData/Units/Clean.json", Record{{"objects", 1}}, true);
    EXPECT_NE(objects().getJsonData(DataFileRef{"Units/Clean", true}), nullptr);

    engine::LogCapture log;
    EXPECT_EQ(objects().getJsonData(nullptr), nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"error"});
}

TEST_F(ManagerObjectsTest, MalformedCatalogueEntriesAreSkippedOrDefaultedWithAConsoleLine)
{
    res.write("initData/Units/Soldiers_v3.json", Record::parse(R"({"objects": {
        "1": [1, 2],
        "2": {"features": "strong", "price": {"metals": "a lot"}},
        "3": {"features": {"armor": 5}, "types": 4}}})"));
    objects().classTable().setClasses(ClassTable::Table::catalogue, "soldiers", ClassTable::baseClass<BaseObject>(),
                                      ClassTable::gameClass<Probe>());
    engine::LogCapture log;
    // Entry "1" is a list and gives no object. Entry "2" is built with no options and no price.
    // Entry "3" has a number for its types, and only one of its two records gives an object.
    const auto built = units(R"([{"id": 1}, {"id": 2}, {"id": 3}, {"id": 3, "typeId": 1}, "junk"])", "soldiers");
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0]->id(), "2");
    EXPECT_TRUE(built[0]->currentOptions().empty());
    EXPECT_TRUE(built[0]->price().empty());
    EXPECT_EQ(built[1]->getCurrentObjectForOption(feature("armor"))->getValue(), 5);
    // The list entry, entry 2 and the junk record each leave one line.
    EXPECT_EQ(log.lines().size(), 3u);

    // A file that is no catalogue at all, or a record list that is no list, builds nothing.
    res.write("initData/Units/Beast_v3.json", Record::array());
    objects().classTable().setClasses(ClassTable::Table::catalogue, "beast", ClassTable::baseClass<BaseObject>(),
                                      ClassTable::gameClass<Probe>());
    EXPECT_TRUE(units(R"([{"id": 1}])", "beast").empty());
    // The records must come as an array. An object in their place builds nothing and does not
    // throw.
    EXPECT_TRUE(objects().gameUnits({Record::object(), "workers"}).empty());
}

TEST_F(ManagerObjectsTest, ReagentsAreBuiltFromTheirCatalogueWithTheComponentClasses)
{
    const auto built = units(R"([{"id": 9, "typeId": 1}, {"id": 4, "typeId": 2, "class": "components"}])", "reagents");
    ASSERT_EQ(built.size(), 2u);
    // The object comes from the component classes but still knows the family "reagents", under
    // which its data was found.
    EXPECT_EQ(probe(built[0]).family(), "reagents");
    EXPECT_EQ(probe(built[0]).typeInfo(), Record::parse(R"({"features": {"life": 2}})"));
    EXPECT_EQ(probe(built[1]).family(), "components");

    // Without component classes there is nothing to build reagents with.
    objects().classTable().setClasses(ClassTable::Table::catalogue, "components", nullptr, nullptr);
    // Clearing the component classes also stops reagents, which shows that they have no classes of
    // their own to fall back on.
    EXPECT_TRUE(units(R"([{"id": 9, "typeId": 1}])", "reagents").empty());
}

TEST_F(ManagerObjectsTest, ShipsComeFromTheSaveOrTheStartData)
{
    // The saved slot "1" holds ship "2" with uniqId "9001", so slot and ship id differ and cannot
    // be mixed up unnoticed. Its stock has 55 energy where the catalogue says 900.
    const Record savedShips = Record::parse(R"({"currentId": "1", "ships": {"1": {"id": "2", "uniqId": "9001",
        "params": {"capacity": {"modules": {"stock": {"uniqId": "9002", "params": {"features": {"energy": 55}}}}}}}}})");
    struct Case {
        const char* name;
        // At most one of the two is set in a case. `save` goes through the normal save writer,
        // while `rawSave` is put on disk byte for byte, for content that writer would not produce.
        std::optional<Record> save;
        std::optional<std::string> rawSave;
        std::string shipId;
        std::string uniqId;
        // Every fallback to the start ships says so, once.
        size_t lines = 1;
    };
    // A missing save is normal and silent. A save that cannot give ship "1" falls back to the
    // start ships as a whole: even where the save says currentId "2", the result says "1". The
    // cases nested 100000 deep must be refused without exhausting the stack, both directly and
    // inside a text that has to be parsed a second time.
    const std::vector<Case> cases = {
        {"no save", std::nullopt, std::nullopt, "1", "501", 0},
        {"save without ship 1", Record::parse(R"({"currentId": "2", "ships": {"2": {"id": "2"}}})"), std::nullopt, "1",
         "501"},
        {"damaged save", std::nullopt, "not base64 at all", "1", "501"},
        {"save", savedShips, std::nullopt, "2", "9001", 0},
        {"save encoded twice", Record(savedShips.dump()), std::nullopt, "2", "9001", 0},
        {"save nested 100000 deep", std::nullopt, engine::encryptToBase64(objectWithNested("ships", 100000)), "1",
         "501"},
        {"save encoded twice, nested deep", Record(objectWithNested("ships", 100000)), std::nullopt, "1", "501"},
        {"a number", Record(7), std::nullopt, "1", "501"},
        {"a list", Record::parse("[1, 2]"), std::nullopt, "1", "501"},
        {"a text of a list", Record("[1]"), std::nullopt, "1", "501"},
        {"an empty record", Record::object(), std::nullopt, "1", "501"},
        {"ships a list", Record::parse(R"({"currentId": "1", "ships": [1]})"), std::nullopt, "1", "501"},
        {"ship 1 a number", Record::parse(R"({"currentId": "1", "ships": {"1": 4}})"), std::nullopt, "1", "501"},
    };
    for (const Case& c : cases) {
        // Each case starts without documents, otherwise "no save" and later cases would see the
        // file of the case before.
        fixture::clearDocuments();
        if (c.save) {
            fixture::writeSave("GameShips", *c.save);
        }
        if (c.rawSave) {
            ASSERT_TRUE(engine::writeFileAtomic(engine::documentsDir() / "GameShips", *c.rawSave).ok);
        }
        // The capture starts after the save is written, so only lines from gameShips() are
        // counted.
        engine::LogCapture log;
        const GameShipsData ships = objects().gameShips();
        EXPECT_EQ(log.lines().size(), c.lines) << c.name;
        EXPECT_EQ(ships.currentId, "1") << c.name;
        ASSERT_EQ(ships.ships.count("1"), 1u) << c.name;
        auto& ship = dynamic_cast<fixture::FixtureShip&>(*ships.ships.at("1"));
        EXPECT_EQ(ship.id(), c.shipId) << c.name;
        EXPECT_EQ(ship.uniqId(), c.uniqId) << c.name;
        // Only the saved ship carries stock params. They must reach the nested stock object, with
        // its own uniqId as well as its energy.
        if (c.shipId == "2") {
            EXPECT_EQ(ship.stock().uniqId(), "9002");
            EXPECT_EQ(ship.stock().getCurrentObjectForOption(feature("energy"))->getValue(), 55);
        }
    }
}

TEST_F(ManagerObjectsTest, GalaxyComesFromTheSaveOrTheStartData)
{
    res.write("initData/Galaxy/Galaxy.json", Record::parse(R"({"objects": {"1": {"features": {"visits": 0}}}})"));
    // The ids are numbers here, but currentId and the map keys come out as the text "1".
    res.write("initData/StartGalaxy.json", Record::parse(R"({"currentId": 1, "galaxy": {"1": {"id": 1}}})"));
    GameGalaxyData start = objects().gameGalaxy();
    EXPECT_EQ(start.currentId, "1");
    ASSERT_EQ(start.galaxy.count("1"), 1u);
    EXPECT_EQ(start.galaxy.at("1")->getCurrentObjectForOption(feature("visits"))->getValue(), 0);
    // The galaxy gets no base data.
    EXPECT_EQ(start.galaxy.at("1")->baseData(), nullptr);

    // The save now exists, so the next call takes visits from it, 4, in place of the catalogue's
    // 0.
    fixture::writeSave(
        "GameGalaxy",
        Record::parse(R"({"currentId": "1", "galaxy": {"1": {"id": "1", "params": {"features": {"visits": 4}}}}})"));
    GameGalaxyData saved = objects().gameGalaxy();
    EXPECT_EQ(saved.galaxy.at("1")->getCurrentObjectForOption(feature("visits"))->getValue(), 4);
}

TEST_F(ManagerObjectsTest, PlanetsOfAPlanetSystemTakeTheirSavedParams)
{
    // Planets are registered in the space body table, not in the catalogue table used by the other
    // families.
    objects().classTable().setClasses(ClassTable::Table::spaceBody, "planet", ClassTable::baseClass<BaseObject>(),
                                      ClassTable::gameClass<Probe>());
    res.write("initData/Galaxy/PlanetSystem_1.json",
              Record::parse(R"({"1": {"features": {"visits": 0}}, "2": {"features": {"visits": 1}}})"));
    // The save names only planet "2", so planet "1" keeps its catalogue value 0 while "2" goes
    // from 1 to 8.
    fixture::writeSave("GamePlanetSystem_1",
                       Record::parse(R"({"id": "1", "capacity": {"2": {"params": {"features": {"visits": 8}}}}})"));
    auto planets = objects().planetSystemData("1");
    ASSERT_TRUE(planets);
    ASSERT_EQ(planets->size(), 2u);
    EXPECT_EQ(planets->at("1")->getCurrentObjectForOption(feature("visits"))->getValue(), 0);
    EXPECT_EQ(planets->at("2")->getCurrentObjectForOption(feature("visits"))->getValue(), 8);
    // An id without a file and an id with path parts both give an empty result, not an empty map.
    EXPECT_FALSE(objects().planetSystemData("7"));
    EXPECT_FALSE(objects().planetSystemData("../1"));
}

// A resource the save cannot give takes its start value with one console line: it is never lost, so no price
// of it turns free.
TEST_F(ManagerObjectsTest, MainResourcesFromTheSaveOrTheDefaults)
{
    // The full set of start values. Each case must return exactly these keys, whether they come
    // from the save or from here.
    const Record defaults = Record::parse(R"({"metals": 250, "energy": 250, "food": 250, "science": 50, "bombs": 1})");
    const struct {
        const char* name;
        std::optional<std::string> raw;
        std::optional<Record> save;
        Record expected;
        // One line is expected per load and not per key: in the mixed case both food and bombs
        // fall back, yet a single line is logged. The text "4" counts as the number 4 and is no
        // fallback. An unknown key with a non-number is left out of the result but still gives a
        // line.
        size_t lines;
    } cases[] = {
        {"no save", std::nullopt, std::nullopt, defaults, 0},
        {"damaged file", "garbage", std::nullopt, defaults, 1},
        {"no record", std::nullopt, Record(12), defaults, 1},
        {"empty record", std::nullopt, Record::object(), defaults, 1},
        {"whole save", std::nullopt,
         Record::parse(R"({"metals": 3, "energy": 4, "food": 5, "science": 6, "bombs": 0})"),
         Record::parse(R"({"metals": 3, "energy": 4, "food": 5, "science": 6, "bombs": 0})"), 0},
        {"a key missing, a text number, a non-number", std::nullopt,
         Record::parse(R"({"metals": 3, "energy": "4", "food": {"x": 1}, "science": 7})"),
         Record::parse(R"({"metals": 3, "energy": 4, "food": 250, "science": 7, "bombs": 1})"), 1},
        {"an unknown non-number beside", std::nullopt,
         Record::parse(R"({"metals": 3, "energy": 4, "food": 5, "science": 6, "bombs": 0, "junk": [1]})"),
         Record::parse(R"({"metals": 3, "energy": 4, "food": 5, "science": 6, "bombs": 0})"), 1},
    };
    for (const auto& c : cases) {
        fixture::clearDocuments();
        if (c.raw) {
            ASSERT_TRUE(engine::writeFileAtomic(engine::documentsDir() / "MainResources", *c.raw).ok);
        }
        if (c.save) {
            fixture::writeSave("MainResources", *c.save);
        }
        // Created after the save is written, so lines from preparing the case are not counted.
        engine::LogCapture log;
        EXPECT_EQ(objects().gameMainResources(), c.expected) << c.name;
        EXPECT_EQ(log.lines().size(), c.lines) << c.name;
    }
}

TEST_F(ManagerObjectsTest, DialoguesQuestsBooksAndShopAreReadEachTime)
{
    const Record conversations = Record::parse(R"([{"id": 1, "questions": [], "answers": []}])");
    res.write("initData/quests/quests_e.json", Record{{"id", "e"}, {"total", 3}, {"conversations", Record::array()}},
              true);
    res.write("initData/quests/quests_2.json", Record{{"id", "2"}, {"conversations", Record::array()}});
    res.write("initData/Dialogs/Dialog_5.json", Record{{"id", "5"}, {"conversations", conversations}});
    // A dialogue without "conversations" is refused on load, which the third failed lookup below
    // relies on.
    res.write("initData/Dialogs/Dialog_6.json", Record{{"id", "6"}});
    res.write("initData/Books/Manual.json", Record::parse(R"({"en": {"id": "Manual-en", "conversations": []},
                                "ru": {"id": "Manual-ru", "conversations": []}})"));
    res.write("initData/Shop_v3.json", Record{{"surprises", Record::object()}});
    ASSERT_TRUE(objects().getQuestsById("e"));
    EXPECT_EQ(objects().getQuestsById("e")->totalQuests(), 3);
    EXPECT_EQ(objects().getQuestsById("2")->id(), "2");
    ASSERT_TRUE(objects().getDialogById("5"));
    EXPECT_TRUE(objects().getDialogById("5")->conversationAtIndex(1));

    engine::LogCapture log;
    // Each failed lookup leaves one line, in this order: the id with path parts, the absent file,
    // the file without conversations. The last two lines name the file concerned.
    EXPECT_FALSE(objects().getDialogById("5/../5"));
    EXPECT_FALSE(objects().getDialogById("77"));
    EXPECT_FALSE(objects().getDialogById("6"));
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_NE(log.lines()[1].find("Dialog_77.json"), std::string::npos);
    EXPECT_NE(log.lines()[2].find("Dialog_6.json"), std::string::npos);

    // The language is a global shared with other tests, so it is saved here and put back after the
    // two lookups.
    const std::string language = localesLanguage;
    localesLanguage = "ru";
    EXPECT_EQ(objects().getBookById("Manual")->id(), "Manual-ru");
    // The book has no "de" text, so the English one is used.
    localesLanguage = "de";
    EXPECT_EQ(objects().getBookById("Manual")->id(), "Manual-en");
    localesLanguage = language;

    auto shop = objects().getShopData();
    ASSERT_TRUE(shop);
    (*shop)["changed"] = true;
    // A change to the returned shop must not show up in the next call, so callers may alter what
    // they get.
    EXPECT_FALSE(objects().getShopData()->contains("changed"));
}

TEST_F(ManagerObjectsTest, FiveThousandLiveObjectsNeverShareAUniqId)
{
    Record records = Record::array();
    for (int i = 0; i < 5000; ++i) {
        // The catalogue ids alternate between 1 and 2. Many objects share an entry, and only the
        // uniqId tells them apart.
        records.push_back(Record{{"id", 1 + i % 2}});
    }
    // Two saved ids already live: fresh draws must avoid them.
    const auto saved = units(R"([{"id": 1, "uniqId": "1"}, {"id": 1, "uniqId": "2"}])");
    const auto built = objects().gameUnits({records, "workers"});
    ASSERT_EQ(built.size(), 5000u);
    std::set<std::string> ids{"1", "2"};
    for (const auto& object : built) {
        ids.insert(object->uniqId());
    }
    // The set starts with the two saved ids, so 5000 distinct new ones make 5002. One repeat,
    // among themselves or with a saved id, would make it smaller.
    EXPECT_EQ(ids.size(), 5002u);
    // The registry counts ids of living objects. `saved` and `built` are both still in scope here,
    // so it must hold the same 5002.
    EXPECT_EQ(objects().uniqIds()->size(), 5002u);
}

using ShippedReagentsTest = fixture::ModelTest;

// Runs on the plain model fixture, without the small catalogues and probe classes above, so the
// reagent comes out as a real GameComponent.
TEST_F(ShippedReagentsTest, ShippedReagentsAreComponentsThatComeBackFromTheirSaveRecords)
{
    const auto built = objects().gameUnits({Record::parse(R"([{"id": 101, "typeId": 2}])"), "reagents"});
    ASSERT_EQ(built.size(), 1u);
    // The pointer cast gives null for another class, and the assertion after it turns that into a
    // normal test failure.
    auto* reagent = dynamic_cast<GameComponent*>(built[0].get());
    ASSERT_NE(reagent, nullptr);
    EXPECT_EQ(reagent->name(), "component.reagentShell");
    EXPECT_EQ(reagent->getCurrentObjectForOption(feature("armor"))->getValue(), 20);

    // The stock's reagents list comes back from its save records under the family "reagents".
    Record saved = Record::array();
    saved.push_back(reagent->dataForSave());
    // The original reagent is still alive, yet the restored one must take the uniqId from its
    // record and not draw a new one.
    const auto restored = objects().gameUnits({saved, "reagents"});
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0]->uniqId(), reagent->uniqId());
    EXPECT_EQ(restored[0]->typeId(), "2");
}

TEST_F(ShippedReagentsTest, TheFirstShipsSkeletonIsPreloadedOnceThroughTheKitsLoader)
{
    std::vector<Record> loaded;
    // The loader is a global hook. This one records the params and returns null, so the preload
    // must cope with a loader that yields no skeleton.
    skeletonObjectLoader() = [&](const Record& params, SkeletonAnimationRule) {
        loaded.push_back(params);
        return std::shared_ptr<SkeletonObject>();
    };
    objects().backgroundLoadSpineAnimations();
    // Reset before the test ends because the lambda refers to the local `loaded`. A later call
    // through it would write to a destroyed vector.
    skeletonObjectLoader() = nullptr;
    // One entry means that one ship's skeleton is requested, and only once.
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]["fileName"], "GameResources/units/ships/1/");
    EXPECT_EQ(loaded[0]["jsonFile"], "rocket1.json");
    EXPECT_EQ(loaded[0]["atlasFile"], "rocket1.atlas");
    // Without a loader there is nothing to preload, and nothing fails.
    objects().backgroundLoadSpineAnimations();
}

} // namespace
