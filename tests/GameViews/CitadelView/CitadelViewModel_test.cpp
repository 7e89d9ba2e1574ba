// The citadel's rules on a stock laid out by each test over the shipped catalogue: the crew and partners listed,
// a crew member's evolutions in catalogue order, the needed components counted against the stock, the factory's
// recipe of a missing one, and an evolution that keeps the crew member's name, rank, missions and current values.
#include "support/FactoryStock.hpp"

#include "BusinessLayer/GameObjects/GameUnitSpacesuit.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "GameViews/CitadelView/CitadelViewModel.hpp"
#include "Utils/FileUtils.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::Record;
namespace fs = factorystock;

const ResourceType* feature(const char* name)
{
    return ResourceTypes::type("features", name);
}

// Returns -1 when the unit has no such option, so a missing value fails against an expected 7 or
// 30 instead of dereferencing null.
double current(GameObject& unit, const char* name)
{
    const Resource* value = unit.getCurrentObjectForOption(feature(name));
    return value ? engine::asNumber(value->getValue()) : -1;
}

// Each test starts from a bare home with an emptied stock and one citadel, then fills the stock
// through addCrew and the factory helpers. The evolutions come from setEvolution rather than from
// the shipped data, so it has to run before choose() asks the model for its choices.
class CitadelModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(planetgame::loadBareHome(17));
        fs::clear();
        fs::list("spacesuits").clear();
        fs::list("partners").clear();
        citadel = planetgame::addBuilding("citadel_1", "1,1");
        gameui::SceneParams params;
        // The model receives the citadel through the scene parameters, as the object named unit.
        params.objects["unit"] = GameObjectPtr(citadel);
        model = std::make_unique<CitadelViewModel>(params);
    }
    void TearDown() override
    {
        // The model was built on the game's objects, so it is released before the game ends.
        model.reset();
        planetgame::endGame();
        planetgame::clearDocuments();
    }
    // A crew member of the catalogue id in the stock, under the name key.
    GameObjectPtr addCrew(const std::string& id, const std::string& name)
    {
        GameObjectPtr member = fs::build("spacesuits", {{"id", id}});
        member->customParams()["name"] = name;
        fs::list("spacesuits").push_back(member);
        return member;
    }
    // The crew member's catalogue evolutions replaced by these.
    static void setEvolution(GameObject& unit, const Record& evolution)
    {
        // The evolution is written to the unit's base object, which is where the model looks for
        // the choices.
        unit.baseObject().convertationData->evolution = evolution;
    }
    // Without a price the entry gets an empty record, so the evolution costs nothing but its
    // components.
    static Record entry(const std::string& id, const Record& components, const Record& price = Record::object())
    {
        return Record{{"id", id}, {"components", components}, {"price", price}};
    }
    static Record need(const std::string& id, const std::string& typeId, int count)
    {
        return Record{{"id", id}, {"typeId", typeId}, {"count", count}};
    }
    // Selects the crew member and its evolution of that index.
    void choose(const GameObjectPtr& member, size_t index = 0)
    {
        // itemsView_2 has to come first: it selects the crew member and builds the targets, one of
        // which is then handed to itemsView_3 with its evolution. The assertion leaves only this
        // helper, not the calling test.
        const std::vector<EvolutionChoice> choices = model->itemsView_2(member);
        ASSERT_LT(index, choices.size());
        model->itemsView_3(choices[index].unit, choices[index].evolution);
    }

    std::shared_ptr<GameBuilding> citadel;
    std::unique_ptr<CitadelViewModel> model;
};

// Members tied to another planet or house are still listed, and only the one without life is
// dropped. Five objects are listed but the count is 3, because the two partners do not count as
// crew.
TEST_F(CitadelModel, TheCrewOfEveryPlanetAndHouseByGenerationAndNameThenThePartnersUncounted)
{
    const GameObjectPtr first = addCrew("1", "spacesuit_name_3");
    first->customParams()["planetId"] = "7";
    const GameObjectPtr older = addCrew("4", "spacesuit_name_9");
    const GameObjectPtr second = addCrew("2", "spacesuit_name_1");
    second->customParams()["houseUniqId"] = "elsewhere";
    const GameObjectPtr dead = addCrew("5", "spacesuit_name_2");
    // Zero life is what marks a crew member as dead for the list.
    dead->setCurrentValueForOption(0, feature("life"));
    const GameObjectPtr partnerB = fs::build("pandalorec", {{"id", "2"}});
    const GameObjectPtr partnerA = fs::build("pandalorec", {{"id", "1"}});
    // The partners go in with id 2 before id 1, so any sorting of them would show.
    fs::list("partners").push_back(partnerB);
    fs::list("partners").push_back(partnerA);

    const CitadelCrewList list = model->itemsView_1();
    std::vector<GameObjectPtr> listed;
    for (const CitadelCrewItem& item : list.result) {
        listed.push_back(item.item);
    }
    // The order goes by name(), not by the key stored in the parameters, so the test works out at
    // run time which of the two names is lower.
    const std::string lowName = std::min(first->name(), second->name());
    const GameObjectPtr low = first->name() == lowName ? first : second;
    const GameObjectPtr high = low == first ? second : first;
    EXPECT_EQ(listed, (std::vector<GameObjectPtr>{older, low, high, partnerB, partnerA}))
        << "generation 2 first, then by name; the dead one is left out; partners in stock order";
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(model->armyCapacity(), 5);
}

TEST_F(CitadelModel, ImprovesThenRetrainsEachWithAFreshTarget)
{
    const GameObjectPtr member = addCrew("4", "spacesuit_name_1");
    setEvolution(*member, {{"improve", Record::array({entry("5", Record::array()), entry("7", Record::array())})},
                           {"retrain", Record::array({entry("3", Record::array())})}});
    const std::vector<EvolutionChoice> choices = model->itemsView_2(member);
    ASSERT_EQ(choices.size(), 3u);
    // Each pair is the target's id and its category: the improvements in their given order, then
    // the retraining.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"5", "improve"}, {"7", "improve"}, {"3", "retrain"}};
    for (size_t k = 0; k < choices.size(); ++k) {
        ASSERT_TRUE(choices[k].unit);
        EXPECT_EQ(std::make_pair(choices[k].unit->id(), choices[k].evolution.category), expected[k]);
        EXPECT_EQ(choices[k].evolution.id, expected[k].first);
        // A target is a new object with an identity of its own, not the member itself changed.
        EXPECT_NE(choices[k].unit->uniqId(), member->uniqId());
        EXPECT_TRUE(std::find(fs::list("spacesuits").begin(), fs::list("spacesuits").end(), choices[k].unit) ==
                    fs::list("spacesuits").end())
            << "a preview is stored nowhere";
    }
    EXPECT_EQ(model->_selectedUnit, member);

    // a target the catalogue lacks offers nothing; no evolution data offers nothing
    setEvolution(*member, {{"improve", Record::array({entry("999", Record::array())})}});
    EXPECT_TRUE(model->itemsView_2(member).empty());
    setEvolution(*member, Record::object());
    EXPECT_TRUE(model->itemsView_2(member).empty());
}

// A component is matched by both id and typeId. The four pieces of 3/1 do not help the need for
// 3/2, which stays at 1 of 2, and the three pieces of 9/1 count as 0 because their id is outside
// one to six.
TEST_F(CitadelModel, NeedsCountedAgainstTheStockOfClassesOneToSixOnly)
{
    const GameObjectPtr member = addCrew("4", "spacesuit_name_1");
    // Price amounts are negative because they are changes to the balance: -100 takes 100 metals.
    setEvolution(*member, {{"improve", Record::array({entry("5", Record::array({need("3", "2", 2), need("9", "1", 1)}),
                                                            {{"metals", -100}, {"science", -10}})})}});
    fs::addComponents("3", "2", 1);
    fs::addComponents("9", "1", 3);
    fs::addComponents("3", "1", 4);
    choose(member);
    std::vector<ComponentNeed> needs = model->componentsForUpdate();
    ASSERT_EQ(needs.size(), 2u);
    ASSERT_TRUE(needs[0].unit);
    EXPECT_EQ(needs[0].unit->id() + "/" + needs[0].unit->typeId().value_or(""), "3/2");
    EXPECT_EQ(needs[0].currentCount, 1);
    EXPECT_EQ(needs[0].needCount, 2);
    EXPECT_EQ(needs[1].currentCount, 0) << "class 9 is never counted";
    EXPECT_EQ(needs[1].needCount, 1);
    EXPECT_FALSE(model->canImprove());
    EXPECT_EQ(countOf(model->getComponentsCounts(), "9", "1"), 0);

    // every need met but one the catalogue lacks: red 0, never enabled
    setEvolution(*member,
                 {{"improve", Record::array({entry("5", Record::array({need("3", "1", 2), need("7", "1", 1)}))})}});
    choose(member);
    needs = model->componentsForUpdate();
    ASSERT_EQ(needs.size(), 2u);
    EXPECT_TRUE(needs[0].met());
    EXPECT_FALSE(needs[1].unit);
    EXPECT_EQ(needs[1].currentCount, 0);
    EXPECT_FALSE(model->canImprove());
    // Starting from true proves that the callback really ran and reported false.
    bool completed = true;
    model->doImprove([&](bool done) { completed = done; });
    EXPECT_FALSE(completed);
    EXPECT_EQ(fs::list("spacesuits").front(), member) << "nothing is evolved";
    // A refused evolution takes no components either, not even those whose need was met.
    EXPECT_EQ(fs::components("3", "1"), 4);
}

TEST_F(CitadelModel, TheActionTitleAndTheFactoryRecipeOfANeed)
{
    const GameObjectPtr member = addCrew("4", "spacesuit_name_1");
    // Before a choice is made the title falls back to the improving one.
    EXPECT_EQ(model->buttonConvertTitle(), "t.citadel.improve");
    setEvolution(*member, {{"improve", Record::array({entry("5", Record::array())})},
                           {"retrain", Record::array({entry("3", Record::array())})}});
    // Index 1 is the retraining, because improvements are listed before it.
    choose(member, 1);
    EXPECT_EQ(model->buttonConvertTitle(), "t.citadel.retrain");
    choose(member, 0);
    EXPECT_EQ(model->buttonConvertTitle(), "t.citadel.improve");

    // The recipe keeps the id and lowers typeId by one, so 2/3 is made from 2/2, and 5/1 from 5/0.
    // Both fields stay strings, as in the catalogue.
    const std::vector<std::pair<Record, Record>> cases{
        {{{"id", "2"}, {"typeId", "3"}}, {{"id", "2"}, {"typeId", "2"}}},
        {{{"id", "1"}, {"typeId", "2"}}, {{"id", "1"}, {"typeId", "1"}}},
        {{{"id", "5"}, {"typeId", "1"}}, {{"id", "5"}, {"typeId", "0"}}},
    };
    for (const auto& [component, expected] : cases) {
        const GameObjectPtr built = fs::build("components", component);
        ASSERT_TRUE(built) << component.dump();
        EXPECT_EQ(CitadelViewModel::componentDataToFactory(*built), expected) << component.dump();
    }
}

TEST_F(CitadelModel, AnEvolutionKeepsNameRankMissionsAndCurrentValuesAndIsSaved)
{
    // A second crew member shows that the evolution replaces only the chosen one and leaves its
    // neighbour in place.
    const GameObjectPtr other = addCrew("2", "spacesuit_name_4");
    const GameObjectPtr member = addCrew("4", "spacesuit_name_1");
    member->customParams()["planetId"] = "3";
    member->customParams()["houseUniqId"] = "house-7";
    // A life of 30 and a medal value of 7 are set by hand, so they can be told from the values a
    // new unit starts with.
    member->setCurrentValueForOption(30, feature("life"));
    member->setCurrentValueForOption(7, feature("medal"));
    auto* crew = dynamic_cast<GameUnitSpacesuit*>(member.get());
    ASSERT_TRUE(crew);
    // The map is a copy, but it holds pointers to the missions, so the changes below reach the
    // crew member itself.
    auto missions = crew->missions();
    ASSERT_FALSE(missions.empty());
    const std::string missionName = missions.begin()->first;
    missions.begin()->second->index = 2;
    missions.begin()->second->resource.setValue(12);
    // Read before the evolution, as the value that the target must take over.
    const double response = current(*member, "response");

    setEvolution(*member,
                 {{"improve", Record::array({entry("5", Record::array({need("1", "2", 2)}), {{"metals", -100}})})}});
    // The stock becomes 1/2, 2/2, 1/2, 1/2. Two pieces of 1/2 are needed, so the first and third
    // go, leaving the 2/2 in between and the last 1/2.
    fs::addComponents("1", "2", 1);
    fs::addComponents("2", "2", 1);
    fs::addComponents("1", "2", 2);
    const GameObjectPtr kept = fs::list("components").back();
    const GameObjectPtr between = fs::list("components")[1];
    choose(member);
    // The target is held before doImprove so that the stock can be checked for this very object:
    // the unit previewed is the unit stored.
    const GameObjectPtr target = model->_newUnit;
    ASSERT_TRUE(target && model->canImprove());
    const std::string oldId = member->uniqId();

    bool completed = false;
    model->doImprove([&](bool done) { completed = done; });
    ASSERT_TRUE(completed);
    EXPECT_EQ(fs::list("spacesuits"), (ObjectList{other, target}));
    EXPECT_EQ(model->_selectedUnit, target);
    EXPECT_EQ(fs::list("components"), (ObjectList{between, kept})) << "the first two of the kind in stock order go";

    // An untouched unit of the target's id supplies the values expected to come from the new
    // level: armor and the standard weapon. Response, medal, rank and life are compared with the
    // old member's instead.
    const GameObjectPtr fresh = fs::build("spacesuits", {{"id", "5"}});
    EXPECT_EQ(target->id(), "5");
    EXPECT_NE(target->uniqId(), oldId);
    for (const char* key : {"name", "planetId", "houseUniqId"}) {
        EXPECT_EQ(target->customParams()[key], member->customParams()[key]) << key;
    }
    EXPECT_EQ(current(*target, "medal"), 7);
    EXPECT_EQ(dynamic_cast<GameUnitSpacesuit&>(*target).rankData().rankKey, crew->rankData().rankKey);
    EXPECT_EQ(current(*target, "life"), 30);
    // The maximum is checked as well as the current value: both are 30 after the evolution, not
    // the maximum of a new unit.
    const Resource* maxLife = target->getMaxObjectForOption(feature("life"));
    ASSERT_TRUE(maxLife);
    EXPECT_EQ(engine::asNumber(maxLife->getValue()), 30) << "a wounded crew member passes its current life on";
    EXPECT_EQ(current(*target, "response"), response);
    EXPECT_EQ(current(*target, "armor"), current(*fresh, "armor"));
    auto& targetUnit = dynamic_cast<GameUnit&>(*target);
    ASSERT_TRUE(targetUnit.weaponStandart(1));
    EXPECT_EQ(targetUnit.weaponStandart(1)->id(), dynamic_cast<GameUnit&>(*fresh).weaponStandart(1)->id());
    // The missions are matched by name, and both the index and the resource value must carry over,
    // not just the entry.
    const auto taken = dynamic_cast<GameUnitSpacesuit&>(*target).missions();
    ASSERT_TRUE(taken.count(missionName));
    EXPECT_EQ(taken.at(missionName)->index, 2);
    EXPECT_EQ(engine::asNumber(taken.at(missionName)->resource.getValue()), 12);

    // The saved document is read back, so this checks what was written and not only the stock in
    // memory. The record is searched for by uniqId, and a null result means that it was not found.
    const std::optional<Record> ships = loadObject(LoadObjectParams("GameShips"));
    ASSERT_TRUE(ships);
    auto savedWith = [&](const std::string& uniqId) {
        return !planetgame::findRecord(*ships, [&](const Record& r) {
                    return engine::getString(r, "uniqId") == uniqId;
                }).is_null();
    };
    EXPECT_TRUE(savedWith(target->uniqId()));
    // The old identity must be gone from the save, or loading it would bring back both units.
    EXPECT_FALSE(savedWith(oldId));
}

} // namespace
