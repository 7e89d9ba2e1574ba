/*
 * Builds components and containers from small JSON catalogues and checks their look, their price
 * and what survives a save. A record with an id and a type goes through the build helper, which
 * asks the shared object factory for one unit of a given family. Components save their identity
 * alone and get their values from the catalogue again, while containers save their features and
 * custom parameters as well. The last test replaces the global event finder, which the fixture
 * clears afterwards so that it cannot leak into another test.
 */
#include "BusinessLayer/BaseObjects/BaseComponent.hpp"
#include "BusinessLayer/GameObjects/ActiveEvents.hpp"
#include "BusinessLayer/GameObjects/GameComponent.hpp"
#include "BusinessLayer/GameObjects/GameContainer.hpp"
#include "GameModel/ModelFixture.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Record;
using fixture::feature;

// Component 4 has an image on both the entry and its type, with different texts, so a test can
// tell which one was used. Component 9 has one on the type alone, which must not be picked up as a
// fallback.
const Record kComponents = Record::parse(R"({
    "objects": {
        "4": {"title": "armorplate", "percent": true, "viewParams": {"image": "entry"},
              "types": {"2": {"features": {"armor": 10, "medal": 1}, "price": {"metals": 30},
                              "viewParams": {"image": "type"}}}},
        "9": {"title": "scope", "types": {"1": {"features": {"accuracy": 5}, "viewParams": {"image": "type"}}}}}})");

// Metals is a plain number that the tests change, while minerals is a text that must come back
// from a save exactly as written.
const Record kContainers = Record::parse(R"({
    "objects": {"3": {"types": {"1": {"features": {"metals": 40, "minerals": "2:4", "capacity": 1, "fullness": 1},
                                      "price": {"energy": 5}}}}}})");

// A handle that stands in for a game event; the object model never looks inside one.
std::shared_ptr<GameEvent> eventHandle()
{
    // The returned pointer shares ownership of the int, so its address stays valid and distinct
    // while a copy exists. It may be compared but never dereferenced, because no GameEvent lives
    // there.
    auto token = std::make_shared<int>(0);
    return std::shared_ptr<GameEvent>(token, reinterpret_cast<GameEvent*>(token.get()));
}

class ItemsTest : public fixture::ModelTest {
protected:
    void SetUp() override
    {
        fixture::ModelTest::SetUp();
        res = std::make_unique<fixture::ScopedResourceDir>();
        res->write("initData/Resources/Components_v4.json", kComponents);
        res->write("initData/Resources/Containers.json", kContainers);
    }
    // The finder goes first because the lambda installed by a test captures that test's locals by
    // reference, and they are gone by now. The rest is undone in the reverse order of SetUp.
    void TearDown() override
    {
        infoViewEventFinder() = nullptr;
        res.reset();
        fixture::ModelTest::TearDown();
    }
    // Sends a single record through the same call that builds whole lists. An empty result becomes
    // null, which is how the tests see that an unknown type builds nothing.
    GameObjectPtr build(const Record& record, const char* family)
    {
        GameUnitsParams params;
        params.objectsData = Record::array({record});
        params.className = family;
        auto built = objects().gameUnits(params);
        return built.empty() ? nullptr : built.front();
    }
    std::unique_ptr<fixture::ScopedResourceDir> res;
};

TEST_F(ItemsTest, ComponentIsBuiltFromItsTypeWithTheEntrysLook)
{
    auto component = std::dynamic_pointer_cast<GameComponent>(build(Record{{"id", 4}, {"typeId", 2}}, "components"));
    ASSERT_TRUE(component);
    EXPECT_EQ(component->name(), "component.armorplate");
    EXPECT_EQ(component->avatarPath(), "GameResources/units/components/4/2/avatar@2x.png");
    EXPECT_TRUE(component->calculateWithPercent());
    EXPECT_EQ(component->viewParams()["image"], "entry");
    // The price comes from type 2, whereas the title, the percent flag and the view parameters
    // come from the entry around it.
    EXPECT_EQ(engine::asNumber(component->price().at("metals").getValue()), 30);
    EXPECT_EQ(component->getCurrentObjectForOption(feature("armor"))->getValue(), 10);
    EXPECT_FALSE(component->hasSpineObject());
    EXPECT_EQ(component->unitType(), ResourceTypes::type("stock", "components"));
    EXPECT_FALSE(component->checkActiveEvents());

    const ConverterViewParams look = component->converterViewParams();
    EXPECT_EQ(look.avatarPath, component->avatarPath());
    EXPECT_EQ(look.avatarSize, (ContentSize{100, 100}));
    EXPECT_EQ(look.avatarConvertSize, (ContentSize{100, 100}));
    EXPECT_EQ(look.showCheckOptions, false);

    // An entry without view parameters has none, whatever its type holds.
    auto scope = build(Record{{"id", 9}, {"typeId", 1}}, "components");
    ASSERT_TRUE(scope);
    EXPECT_TRUE(scope->viewParams().is_null());
    EXPECT_FALSE(std::dynamic_pointer_cast<GameComponent>(scope)->calculateWithPercent());

    // A type the entry lacks builds nothing; reagents are built with the component classes.
    EXPECT_FALSE(build(Record{{"id", 4}, {"typeId", 7}}, "components"));
    // The same catalogue is reused under the reagents file name, so just the family differs from
    // the builds above.
    res->write("initData/Resources/Reagents.json", kComponents);
    EXPECT_TRUE(std::dynamic_pointer_cast<GameComponent>(build(Record{{"id", 9}, {"typeId", 1}}, "reagents")));
}

TEST_F(ItemsTest, ComponentSavesItsIdentityOnly)
{
    auto component = build(Record{{"id", 4}, {"typeId", 2}}, "components");
    ASSERT_TRUE(component);
    // A value unlike the catalogue's 10 shows that the change is dropped: the save has no
    // features, and the restored component is back at 10 on level 1.
    component->setCurrentValueForOption(99, feature("armor"));
    const Record saved = component->dataForSave();
    // The ids went in as numbers but are saved as texts, and the restore below has to accept that
    // form.
    EXPECT_EQ(saved, (Record{{"id", "4"}, {"typeId", "2"}, {"uniqId", component->uniqId()}}));

    const std::string uniqId = component->uniqId();
    // The test lets go of the first object before it builds another one with the same unique id.
    component.reset();
    auto restored = build(saved, "components");
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->uniqId(), uniqId);
    EXPECT_EQ(restored->defaultOptionsIndexForOption(feature("armor")), 1);
    EXPECT_EQ(restored->getCurrentObjectForOption(feature("armor"))->getValue(), 10);
}

TEST_F(ItemsTest, ContainerRoundTripAndLook)
{
    auto container = std::dynamic_pointer_cast<GameContainer>(build(Record{{"id", 3}, {"typeId", 1}}, "containers"));
    ASSERT_TRUE(container);
    EXPECT_EQ(container->typeId(), "1");
    EXPECT_EQ(container->name(), "");
    EXPECT_EQ(container->description(), "container description");
    EXPECT_EQ(container->avatarPath(), "GameResources/units/containers/3/avatar.png");
    EXPECT_EQ(engine::asNumber(container->price().at("energy").getValue()), 5);
    EXPECT_FALSE(container->hasSpineObject());

    // Unlike a component's changed value, this 25 must survive the save, although the catalogue
    // says 40.
    container->setCurrentValueForOption(25, feature("metals"));
    // Custom parameters are written directly here to check that nested data passes through the
    // save unchanged.
    container->_customParams["componentsData"] = {{"id", "4"}, {"typeId", "2"}};
    const Record saved = container->dataForSave();
    EXPECT_EQ(saved["class"], "containers");
    EXPECT_EQ(saved["typeId"], "1");
    EXPECT_EQ(saved["params"]["features"]["minerals"], "2:4");

    // Restored by its own class, whatever family the caller names.
    auto restored = build(saved, "components");
    ASSERT_TRUE(std::dynamic_pointer_cast<GameContainer>(restored));
    EXPECT_EQ(restored->getCurrentObjectForOption(feature("metals"))->getValue(), 25);
    EXPECT_EQ(restored->_customParams["componentsData"]["id"], "4");
    EXPECT_EQ(restored->uniqId(), container->uniqId());
    // Saving the restored container must give an identical record, so repeated save and load
    // cycles neither lose nor add data.
    EXPECT_EQ(restored->dataForSave(), saved);

    const InfoViewParams info = container->infoViewParams();
    EXPECT_FALSE(info.enterButtonTitle);
    EXPECT_EQ(info.showRepairButton, false);
    ASSERT_TRUE(info.descriptionView);
    EXPECT_EQ(info.descriptionView->description, "container description");
    EXPECT_EQ(info.descriptionView->avatarSize, (ContentSize{104, 109.125}));
    EXPECT_EQ(info.descriptionView->offsetY, 18);
    const ConverterViewParams look = container->converterViewParams();
    EXPECT_EQ(look.avatarSize, (ContentSize{73.6, 77.6}));
    ASSERT_TRUE(look.avatarConvertSize);
    // The width keeps the proportions of the description picture at height 97: 97 * 104 / 109.125
    // is about 92.4444. The fraction does not end, hence the tolerance.
    EXPECT_NEAR(look.avatarConvertSize->width, 92.4444, 1e-3);
    EXPECT_EQ(look.avatarConvertSize->height, 97);
    EXPECT_EQ(look.showCheckOptions, true);
}

TEST_F(ItemsTest, ContainerFindsItsRunningOpeningJob)
{
    auto container = build(Record{{"id", 3}, {"typeId", 1}}, "containers");
    ASSERT_TRUE(container);
    // No finder is installed at this point, and the container must answer with nothing instead of
    // failing.
    EXPECT_FALSE(container->checkActiveEvents()) << "no events manager";

    auto job = eventHandle();
    std::string jobUniqId = container->uniqId();
    std::vector<std::string> asked;
    // The id is captured by reference, so changing jobUniqId later turns the same finder from a
    // hit into a miss. The names of the lists it is asked for are recorded to prove that one list
    // is searched, and just once.
    infoViewEventFinder() = [&](const std::string& list, const std::string& uniqId) -> std::shared_ptr<GameEvent> {
        asked.push_back(list);
        return uniqId == jobUniqId ? job : nullptr;
    };
    const auto events = container->checkActiveEvents();
    ASSERT_TRUE(events);
    EXPECT_EQ(events->containerConverterEvent, job);
    EXPECT_EQ(asked, std::vector<std::string>{"containerConverterEvents"});

    // The finder still runs but now returns null, which must give no events object at all rather
    // than one with an empty job.
    jobUniqId = "someone else";
    EXPECT_FALSE(container->checkActiveEvents());
}

} // namespace
