/*
 * Exercises ships and their shop counterparts, built from catalogue entries and from saved
 * records. A test builds a ship, changes it through its stock, its weapons or its generator
 * values, and reads the result back directly or from a ship rebuilt out of the saved record. The
 * skeleton loader and the event finder are shared hooks: a test puts in a lambda that captures its
 * own locals, makes one call, and sets the hook back to null before those locals go away. The
 * expected numbers come from the fixture's catalogue, so a change there has to be matched here.
 */
#include "BusinessLayer/GameObjects/GameContainer.hpp"
#include "BusinessLayer/GameObjects/ShipFixture.hpp"
#include "BusinessLayer/GameObjects/ShopGameShip.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Record;
using fixture::feature;

// Deriving an empty class gives these tests a suite name of their own while they keep the shared
// set-up; gtest wants one fixture class for each suite name.
class GameShipTest : public shipfixture::ShipTest {};

// Loads the object's skeleton through its root operation, as a screen holding any object does, and checks the
// kit was handed the object's spine data and the ship rule (idle at 0.2).
void expectShipSkeletonLoad(GameObject& object)
{
    // Both locals are filled from inside the lambda by reference, which is how the arguments of
    // the load get out to the checks below.
    Record seen;
    SkeletonAnimationRule rule;
    skeletonObjectLoader() = [&](const Record& params, SkeletonAnimationRule given) {
        seen = params;
        rule = std::move(given);
        // No skeleton is produced, so the load has to cope with an empty result. Only the
        // arguments matter here, and the rule is run by hand further down.
        return std::shared_ptr<SkeletonObject>();
    };
    object.loadSpineObject();
    // The hook outlives this function while the lambda refers to its locals, so it is cleared at
    // once, ahead of the ASSERT that may return early.
    skeletonObjectLoader() = nullptr;
    EXPECT_EQ(seen, object.spineData());
    // A failed ASSERT leaves only this helper and the calling test goes on. It is needed because
    // calling an empty rule would throw.
    ASSERT_TRUE(rule);
    // The fake skeleton knows idle alone. The speed is left out of the request below, so the 0.2
    // has to come from the rule itself; the unit rule draws a random speed for idle instead.
    shipfixture::FakeSkeleton skeleton({"idle"});
    rule(skeleton, {"idle", std::nullopt}, true);
    EXPECT_DOUBLE_EQ(skeleton.timeScale, 0.2);
}

// Looks up a list of the stock by name. Bought robots are the exception in these tests: they are
// added under a type of the "units" group.
const ResourceType* stockType(const char* name)
{
    return ResourceTypes::type("stock", name);
}

TEST_F(GameShipTest, StartShipHasItsWeaponsModulesAndZeroedGenerator)
{
    auto ship = startShip();
    ASSERT_TRUE(ship);
    EXPECT_EQ(ship->id(), "1");
    ASSERT_EQ(ship->countOfWeaponStandart(), 2u);
    // Weapon numbers start at 1, not 0, and a number past the end gives null: with two weapons, 1
    // and 2 answer and 3 does not.
    EXPECT_EQ(ship->weaponStandart(1)->typeId(), "1");
    EXPECT_EQ(ship->weaponStandart(2)->typeId(), "2");
    EXPECT_EQ(ship->weaponStandart(3), nullptr);
    // The entry's sound parameters take the place of the weapon's own.
    EXPECT_EQ(ship->weaponStandart(1)->soundParams(), (Record{{"attackHit", "ship"}}));
    ASSERT_TRUE(ship->stock());
    ASSERT_TRUE(ship->buildings());
    EXPECT_EQ(ship->modules().size(), 2u);
    EXPECT_EQ(ship->currentGeneratedValue(), 0);
    EXPECT_EQ(ship->currentGeneratedSeconds(), 0);
    EXPECT_EQ(ship->nextLevel(), "2");
    // The two modules need separate ids, because running upgrades are looked up by the id of the
    // module they belong to.
    EXPECT_NE(ship->stock()->uniqId(), ship->buildings()->uniqId());
    // The starting index is not a fixed number, so only its range is checked. It is the same 1 to
    // 30 within which the embryo names go round.
    const int64_t index = engine::getInt(ship->buildings()->customParams(), "embriNameIndex");
    EXPECT_GE(index, 1);
    EXPECT_LE(index, 30);

    // The game model reads the stock's options as the caps of the main resources.
    objects().ship = ship;
    // The model reaches the ship through the objects manager, so the ship has to be stored there
    // before the caps are read.
    EXPECT_EQ(model().mainResourceCapacity(feature("energy")), 500);
    EXPECT_EQ(model().mainResourceCapacity(feature("bombs")), 3);
    EXPECT_EQ(model().mainResourceCapacity(feature("science")), 1000);
}

TEST_F(GameShipTest, SaveAndLoadGiveTheSameShip)
{
    auto ship = startShip();
    ASSERT_TRUE(ship);
    GameModuleStock& stock = *ship->stock();
    auto soldier = build("soldiers", "1");
    auto trophy = build("soldiers", "1");
    // The trophy and the plain soldier come from the same catalogue entry. These parameters set
    // the trophy apart, so their survival shows that the reload used the saved record and not just
    // the entry.
    trophy->customParams() = Record{{"planetId", "4"}, {"name", "e7"}, {"houseUniqId", "900"}};
    auto fullBox = build("containers", "1", "1");
    auto plate = build("components", "1", "1");
    ASSERT_TRUE(soldier && trophy && fullBox && plate);
    stock.addObjectForOption(fullBox, stockType("containers"));
    stock.addObjectForOption(plate, stockType("components"));
    stock.addObjectForOption(trophy, stockType("trophies"));
    // A bought robot gets a list of its own unit type.
    stock.addObjectForOption(soldier, ResourceTypes::type("units", "soldiers"));
    // A changed current value followed by a finished upgrade moves the stock away from its
    // catalogue state, so a reload that merely rebuilt the defaults would give a different record.
    stock.setCurrentValueForOption(Record(120), feature("armor"));
    stock.finishUpdateForOptionType(feature("armor"));
    ship->weaponStandart(1)->finishUpdateForOptionType(feature("damage"));
    // The value goes in before the seconds, since lowering the value restarts them. Here it rises
    // from 0 to 1, but the order holds for whatever value was there before.
    ship->setCurrentGeneratedValue(1);
    ship->setCurrentGeneratedSeconds(240);
    // The index drawn at the start is replaced by a known one, so the check at the end can tell a
    // restored index from a newly drawn one.
    ship->buildings()->customParams()["embriNameIndex"] = 17;

    const Record saved = ship->saveData();
    EXPECT_EQ(saved["class"], "ship");
    EXPECT_FALSE(saved.contains("typeId"));
    const Record& modules = saved["params"]["capacity"]["modules"];
    EXPECT_EQ(modules["stock"]["class"], "stock");
    EXPECT_EQ(modules["buildings"]["class"], "buildings");
    EXPECT_EQ(modules["stock"]["id"], "1");
    EXPECT_EQ(modules["stock"]["params"]["capacity"].size(), 8u);

    auto again = reloaded(saved);
    ASSERT_TRUE(again);
    // Saving the rebuilt ship has to give an equal record, which catches whatever the load drops
    // or draws anew. The checks after it look at single parts and show which one went wrong.
    EXPECT_EQ(again->saveData(), saved);
    EXPECT_EQ(again->uniqId(), ship->uniqId());
    EXPECT_EQ(again->stock()->uniqId(), ship->stock()->uniqId());
    EXPECT_EQ(again->buildings()->uniqId(), ship->buildings()->uniqId());
    ObjectList* trophies = again->stock()->getCurrentListForOption(stockType("trophies"));
    // Emptiness is tested together with the pointer, because front() on an empty list is
    // undefined.
    ASSERT_TRUE(trophies && trophies->size() == 1);
    EXPECT_EQ(trophies->front()->uniqId(), trophy->uniqId());
    EXPECT_EQ(trophies->front()->customParams(), trophy->customParams());
    EXPECT_EQ(again->currentGeneratedValue(), 1);
    EXPECT_EQ(again->currentGeneratedSeconds(), 240);
    EXPECT_EQ(engine::getInt(again->buildings()->customParams(), "embriNameIndex"), 17);
}

TEST_F(GameShipTest, ASavedShipMissingPartsFallsBackToTheCatalogue)
{
    auto ship = startShip();
    ASSERT_TRUE(ship);
    // No module records, one weapon record of another type, one of a matching type without params.
    const Record saved{
        {"id", "1"},
        {"uniqId", "4242"},
        {"params",
         {{"customParams", {{"currentGeneratedValue", 1}}},
          {"weaponsStandart", Record::array({Record{{"id", "1"}, {"typeId", "9"}, {"uniqId", "11"}},
                                             Record{{"id", "1"}, {"typeId", "2"}, {"uniqId", "12"}}})}}}};
    auto again = reloaded(saved);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->uniqId(), "4242");
    // The saved record has a generator value but no seconds, and the missing number reads as 0.
    EXPECT_EQ(again->currentGeneratedSeconds(), 0);
    // The first saved weapon has the right id but type 9, while the catalogue's first weapon is of
    // type 1. The record is passed over and its id 11 with it.
    EXPECT_NE(again->weaponStandart(1)->uniqId(), "11");
    // The second record matches in both id and type, so its unique id is kept. It has no params,
    // so the damage stays at the catalogue's 1~2.
    EXPECT_EQ(again->weaponStandart(2)->uniqId(), "12");
    EXPECT_EQ(shipfixture::raw(again->weaponStandart(2)), "1~2");
    ASSERT_TRUE(again->stock());
    // Without a module record the stock is still built from the catalogue: its armor is 100 and
    // its lists exist but are empty, so callers get a list and not null.
    EXPECT_EQ(again->stock()->getCurrentObjectForOption(feature("armor"))->getValue(), 100);
    EXPECT_EQ(again->stock()->getCurrentListForOption(stockType("spacesuits"))->size(), 0u);
}

TEST_F(GameShipTest, GeneratorValueAndSeconds)
{
    auto ship = startShip();
    ASSERT_TRUE(ship);
    struct Case {
        int64_t set;
        int64_t seconds;
    };
    // From 1 bomb and 240 seconds: a lower value restarts the seconds, an equal or higher one keeps them.
    for (const Case c : {Case{0, 0}, Case{1, 240}, Case{2, 240}}) {
        // Each pass goes back to the same start, so the cases do not lean on one another. The
        // seconds are set last because setting the value may restart them.
        ship->setCurrentGeneratedValue(1);
        ship->setCurrentGeneratedSeconds(240);
        // Going from 1 to 0 is a drop and clears the 240 seconds; 1 to 1 and 1 to 2 leave them
        // running.
        ship->setCurrentGeneratedValue(c.set);
        EXPECT_EQ(ship->currentGeneratedValue(), c.set);
        EXPECT_EQ(ship->currentGeneratedSeconds(), c.seconds) << "set " << c.set;
    }
    EXPECT_EQ(ship->maxGenerateCapacity(), (GenerateCapacity{"bombs", 1, 1}));
    EXPECT_EQ(ship->maxGenerateSeconds(), 240);
    // A ship keeps no store of its own: the setter can be called, but the 50 is ignored and the
    // value reads 0.
    ship->setCurrentStoreValue(50);
    EXPECT_EQ(ship->currentStoreValue(), 0);
}

TEST_F(GameShipTest, RemovingObjectsFromTheStock)
{
    auto ship = startShip();
    ASSERT_TRUE(ship);
    GameModuleStock& stock = *ship->stock();
    auto plateA = build("components", "1", "1");
    auto plateB = build("components", "1", "1");
    auto boxA = build("containers", "1", "1");
    auto boxB = build("containers", "1", "1");
    auto fallen = build("soldiers", "1");
    // The order of adding matters: plateA has to stand first in the list for the removal below to
    // show which of two equal plates goes.
    for (auto& plate : {plateA, plateB}) {
        stock.addObjectForOption(plate, stockType("components"));
    }
    stock.addObjectForOption(boxA, stockType("containers"));
    stock.addObjectForOption(fallen, stockType("trophies"));
    // The references are taken once and read again after the removals, so the stock has to change
    // these lists in place and not swap in new ones.
    ObjectList& components = *stock.getCurrentListForOption(stockType("components"));
    ObjectList& containers = *stock.getCurrentListForOption(stockType("containers"));

    // Components of one kind are interchangeable: another plate removes the first one listed.
    auto outsider = build("components", "1", "1");
    // The plate passed in was never added. It matches by kind, plateA at the front goes, and
    // plateB is what remains.
    EXPECT_TRUE(stock.removeObject(*outsider, "components"));
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(components.front(), plateB);
    // Elsewhere only the object itself matches.
    EXPECT_FALSE(stock.removeObject(*boxB, "containers"));
    // boxB is of the same kind as boxA but is another object, so nothing was removed and boxA is
    // still listed.
    EXPECT_EQ(containers.size(), 1u);
    // Without a list name a soldier kept among the trophies is still found.
    EXPECT_TRUE(stock.removeObject(*fallen));
    EXPECT_TRUE(stock.getCurrentListForOption(stockType("trophies"))->empty());
    EXPECT_FALSE(stock.removeObject(*fallen));
    // A wrong list name does not fall back to searching everywhere: boxA is in the stock, yet the
    // answer is false.
    EXPECT_FALSE(stock.removeObject(*boxA, "no such list"));
}

TEST_F(GameShipTest, SkeletonParametersAndAnimationNames)
{
    auto first = startShip();
    auto second = buildAs<GameShip>("ships", "2");
    ASSERT_TRUE(first && second);
    const Record one = first->spineData();
    EXPECT_EQ(one["fileName"], "GameResources/units/ships/1/");
    EXPECT_EQ(one["jsonFile"], "rocket1.json");
    EXPECT_EQ(one["atlasFile"], "rocket1.atlas");
    EXPECT_EQ(one["spineInfoViewScale"], 2);
    // The version key is left out, not set to null, when the ship has none; the second ship has
    // one and shows it.
    EXPECT_FALSE(one.contains("spineVersion"));
    const Record two = second->spineData();
    EXPECT_EQ(two["fileName"], "GameResources/units/ships/2/");
    EXPECT_EQ(two["spineVersion"], "3.8");
    EXPECT_EQ(first->spineSlotFirePointNames(), Record::array({"firepoint"}));
    EXPECT_EQ(second->spineSlotFirePointNames(), Record::array({"left", "right"}));
    EXPECT_EQ(first->attackAnimationType().name, "tap_generator");
    // The table's key and the animation's name in the skeleton can be spelled differently, as
    // here, so callers look up by key and play by name.
    EXPECT_EQ(GameShip::spineAnimationTypes().at("tap_converter").name, "tap_konverter");
    EXPECT_EQ(GameShip::spineAnimationTypes().at("flight").t, 0.6);
    EXPECT_EQ(first->avatarPath(), "GameResources/interface/shop/shop-machinery-ship-1@2x.png");
    // Describing the skeleton does not load it; that takes a separate call.
    EXPECT_FALSE(first->hasSpineObject());
    const InfoViewParams info = first->infoViewParams();
    ASSERT_TRUE(info.descriptionView && info.descriptionView->avatarSize);
    EXPECT_DOUBLE_EQ(info.descriptionView->avatarSize->width, 2000.0 / 9.0);
    EXPECT_EQ(first->unitType()->name, "ship");
}

TEST_F(GameShipTest, ShipAnimationRule)
{
    shipfixture::FakeSkeleton skeleton({"idle", "flight_straight", "tap_generator"});
    // The fake animation lasts 1.5 seconds and the result is its playing time in milliseconds: at
    // speed 0.6 that is 1.5 / 0.6 * 1000 = 2500.
    EXPECT_DOUBLE_EQ(GameShip::playAnimation(skeleton, GameShip::spineAnimationTypes().at("flight"), false),
                     1.5 / 0.6 * 1000);
    EXPECT_EQ(skeleton.played.name, "flight_straight");
    EXPECT_FALSE(skeleton.played.loop);
    // With no speed in the request the ship's own 0.2 applies, which gives 7500 milliseconds.
    EXPECT_DOUBLE_EQ(GameShip::playAnimation(skeleton, {"tap_generator", std::nullopt}, true), 1.5 / 0.2 * 1000);
    EXPECT_TRUE(skeleton.played.loop);
    EXPECT_DOUBLE_EQ(skeleton.timeScale, 0.2);
    // A missing animation plays idle in a loop and takes no time.
    EXPECT_EQ(GameShip::playAnimation(skeleton, {"landing_gear_on", std::nullopt}, false), 0);
    EXPECT_EQ(skeleton.played.name, "idle");
    EXPECT_TRUE(skeleton.played.loop);
    EXPECT_EQ(skeleton.played.track, 0);
    // There were three calls and three clears, so the track is cleared once for each call, the
    // fallback to idle included.
    EXPECT_EQ(skeleton.clears, 3);
}

TEST_F(GameShipTest, LoadSpineObjectHandsTheKitTheParamsAndTheShipRule)
{
    auto ship = startShip();
    ASSERT_TRUE(ship);
    expectShipSkeletonLoad(*ship);
}

TEST_F(GameShipTest, ShopShipReadsItsCatalogueAndHoldsNothing)
{
    auto shop = buildAs<ShopGameShip>("shopships", "1");
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->unitType()->name, "shopship");
    GameModule* stock = shop->moduleWithType(ResourceTypes::type("ship", "stock"));
    ASSERT_TRUE(stock);
    // The shop's stock is a plain module that answers with option values only. It has no lists to
    // fill, so the list lookup gives null and a removal gives false.
    EXPECT_EQ(dynamic_cast<GameModuleStock*>(stock), nullptr);
    EXPECT_EQ(stock->getCurrentObjectForOption(feature("energy"))->getValue(), 500);
    EXPECT_EQ(stock->getCurrentObjectForOption(feature("armor"))->getValue(), 100);
    EXPECT_FALSE(stock->_capacity);
    EXPECT_EQ(stock->getCurrentListForOption(stockType("spacesuits")), nullptr);
    EXPECT_FALSE(stock->removeObject(*shop));
    EXPECT_EQ(shipfixture::raw(shop->weaponStandart(1)), "10~20");
    EXPECT_EQ(shop->nextLevel(), "2");
    EXPECT_EQ(shop->description(), "ship_1_shop_dscrp");
}

TEST_F(GameShipTest, ShopShipAnswersWhatTheShopAndTheImprovePageAskOfAShip)
{
    auto ship = startShip();
    auto shop = buildAs<ShopGameShip>("shopships", "1");
    ASSERT_TRUE(ship);
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->buildingType(), "ship");
    EXPECT_EQ(shop->attackAnimationType(), ship->attackAnimationType());
    EXPECT_EQ(shop->spineSlotFirePointNames(), Record::array({"firepoint"}));
    auto second = buildAs<ShopGameShip>("shopships", "2");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->spineSlotFirePointNames(), Record::array({"left", "right"}));
    EXPECT_EQ(shop->infoViewParams().descriptionView->avatarPath, shop->avatarPath());
    // The helper takes the common base class, so the shop ship has to hand over the same rule as
    // the live one through the same operation.
    expectShipSkeletonLoad(*shop);
}

TEST_F(GameShipTest, RunningUpgradeOfTheGunOrTheStock)
{
    auto ship = startShip();
    ASSERT_TRUE(ship);
    // With nothing running a ship answers with an empty pointer, whereas a unit answers with a
    // record whose fields are empty.
    EXPECT_FALSE(ship->checkActiveEvents());
    // The event itself is never read here; its address tells which one came back.
    auto owner = std::make_shared<int>(0);
    // This shared_ptr shares ownership of the int but stores its address as a GameEvent. It may be
    // compared and copied, never dereferenced.
    auto event = std::shared_ptr<GameEvent>(owner, reinterpret_cast<GameEvent*>(owner.get()));
    const std::string stockId = ship->stock()->uniqId();
    // The finder answers only for the upgrade list together with the stock's id, so the ship has
    // to ask about its module and not just about itself.
    infoViewEventFinder() = [&](const std::string& list, const std::string& uniqId) {
        return list == "upgradeEvents" && uniqId == stockId ? event : nullptr;
    };
    auto events = ship->checkActiveEvents();
    infoViewEventFinder() = nullptr;
    ASSERT_TRUE(events);
    EXPECT_EQ(events->upgradeEvent, event);
}

} // namespace

namespace {

TEST_F(GameShipTest, EmbryoNamesGoRoundThirty)
{
    auto ship = startShip();
    ASSERT_TRUE(ship);
    GameModuleBuildings& buildings = *ship->buildings();
    struct Case {
        Record index;
        const char* name;
        int64_t next;
    };
    // The index is raised first and the name made from the result: 29 gives e30, while 30 would
    // become 31 and goes back to 1. An index saved as the text "7" is read as a number and stored
    // again as the number 8.
    for (const Case& c : {Case{29, "e30", 30}, Case{30, "e1", 1}, Case{1, "e2", 2}, Case{"7", "e8", 8}}) {
        buildings.customParams()["embriNameIndex"] = c.index;
        EXPECT_EQ(buildings.generateEmbriName(), c.name) << c.index;
        EXPECT_EQ(buildings.customParams()["embriNameIndex"], c.next);
    }
    EXPECT_EQ(buildings.unitType()->name, "buildings");
    EXPECT_EQ(buildings.dataForSave()["params"]["capacity"], (Record{{"human", Record::array()}}));
}

} // namespace
