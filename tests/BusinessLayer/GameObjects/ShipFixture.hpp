/*
 * Turns catalogue text into live game objects. The JSON constants are parsed once, ShipTest's
 * SetUp writes them as files into res_, and the helpers then ask objects() for a unit or ship and
 * cast the result to the wanted class. Tests can therefore overwrite a file in res_ or write a
 * save, then build again. FakeSkeleton stands apart from the catalogues: it only answers and
 * records animation calls.
 */
#pragma once
// Small catalogues of ships, units, weapons, containers and components in a private resource folder, with the
// game model's objects manager reading them, for the ship, stock and unit tests.

#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "GameModel/ModelFixture.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace shipfixture {

using engine::Record;

// Type 1 of weapon 1 carries the sound "own", while kShips gives the same weapon "ship" and
// kSoldiers gives it "unit". The three different words let a test tell which record supplied the
// sound.
inline const Record kWeapons = Record::parse(R"({"objects": {
    "1": {"title": "weapon.gun", "info": {"attack": [[100]], "accuracy": [90]},
          "types": {"1": {"features": {"damage": "10~20"}, "soundParams": {"attackHit": "own"},
                          "updates": {"features": {"damage": {"count": 2, "inc": "x2"}}}},
                    "2": {"features": {"damage": "1~2"}}}},
    "2": {"title": "weapon.claw", "info": {"attack": [[100]], "accuracy": [90]},
          "types": {"1": {"features": {"damage": "3~4"}}}}}})");

// Ship 1 has two weapons of one kind but different types, a stock armor with three levels, and leads to ship 2,
// whose art folder is its own id.
inline const Record kShips = Record::parse(R"({"objects": {
    "1": {"nextLevel": "2",
          "capacity": {"stock": {"features": {"armor": 100, "energy": 500, "food": 400, "metals": 300, "bombs": 3},
                                 "updates": {"features": {"armor": {"count": 2, "inc": 50}}}},
                       "buildings": {"features": {}}, "hangar": {"features": {"armor": 1}}},
          "weaponsStandart": [{"id": "1", "typeId": "1", "soundParams": {"attackHit": "ship"}},
                              {"id": "1", "typeId": "2"}],
          "viewParams": {"file": "1", "spineInfoViewScale": 2}},
    "2": {"capacity": {"stock": {"features": {"armor": 200, "energy": 900}}, "buildings": {"features": {}}},
          "weaponsStandart": [{"id": "2", "typeId": "1"}],
          "viewParams": {"spineSlotFirePointNames": ["left", "right"]}}}})");

// Soldier 1 lists the same weapon twice and a special one; soldier 34 names a weapon the catalogue lacks.
inline const Record kSoldiers = Record::parse(R"({"objects": {
    "1": {"generation": 2, "tiles": [2, 5],
          "features": {"armor": 50, "life": 40, "shootsCount": 3},
          "updates": {"features": {"shootsCount": {"count": 1, "inc": 1}, "armor": {"count": 2, "inc": 10}}},
          "weaponsStandart": [{"id": "1", "typeId": "1", "soundParams": {"attackHit": "unit"}},
                              {"id": "1", "typeId": "1"}],
          "weaponsSpecial": [{"id": "2", "typeId": "1"}],
          "drawParams": {"slots": ["head", "body"]},
          "viewParams": {"file": "7", "pngfile": "7b", "spineInfoViewScale": 2,
                         "spineSlotAttackNames": ["slash", "stab"]}},
    "34": {"features": {"armor": 1}, "weaponsStandart": [{"id": "99", "typeId": "1"}, {"id": "2", "typeId": "1"}]},
    "3": {"features": {"armor": 1}, "weaponsSpecial": [{"id": "2", "typeId": "1"}]}}})");

// The two types differ only in fullness, 1 against 0, with the same 30 metals, so a difference
// between the two built containers can only come from that feature.
inline const Record kContainers = Record::parse(R"({"objects": {
    "1": {"types": {"1": {"features": {"metals": 30, "fullness": 1}}, "2": {"features": {"metals": 30, "fullness": 0}}}}}})");

inline const Record kComponents = Record::parse(R"({"objects": {
    "1": {"title": "plate", "types": {"1": {"features": {"armor": 10}}}}}})");

// Key 3 of killedEnemies has a title of its own and key 2 has none, which leaves only the default
// for it. raidTime has nothing but a default, so both ways of finding a title are covered.
inline const Record kMissions = Record::parse(R"({
    "killedEnemies": {"values": {"2": 5, "3": 20}, "titles": {"3": "mission.master", "default": "missions.killedEnemies"}},
    "raidTime": {"values": {"1": 7, "2": 60}, "titles": {"default": "missions.raidTime"}}})");

// SetUp writes this record for the embryos and the gray units as well, so a change here changes id
// 1 of three families.
inline const Record kSpacesuits = Record::parse(R"({"objects": {
    "1": {"generation": 1, "features": {"armor": 30, "hill": 2}}}})");

// The stored damage of a weapon as written (a range is not read as its mean).
inline Record raw(GameObject* weapon)
{
    // Goes to the stored option object instead of asking for a number, so weapon 1 of type 1 gives
    // the text "10~20".
    const Resource* damage = weapon ? weapon->getCurrentObjectForOption(fixture::feature("damage")) : nullptr;
    // A null weapon, a missing damage option, an option without data and data without a value all
    // end in the same empty Record.
    return damage && damage->_data ? damage->_data->value("value", Record()) : Record();
}

// Records what the ship or unit rule did to a skeleton with the given animations (each 1.5 s long).
class FakeSkeleton : public SkeletonAnimationTarget {
public:
    explicit FakeSkeleton(std::set<std::string> names) : names_(std::move(names)) {}
    bool hasAnimationByName(const std::string& name) const override { return names_.count(name) != 0; }
    void setTimeScale(double scale) override { timeScale = scale; }
    void clearTracks() override { ++clears; }
    // The name is not checked against names_, so a rule that plays without asking
    // hasAnimationByName first is recorded with an animation the skeleton lacks. Each call
    // replaces the one before.
    void setAnimationByName(int track, const std::string& name, bool loop) override { played = {track, name, loop}; }
    // The length is the same whatever is playing and is not divided by timeScale. The rule under
    // test has to do that: at a pace of 1.6 it should answer 1.5 / 1.6 * 1000 = 937.5.
    double longestTrackDuration() const override { return 1.5; }

    // Track -1 with an empty name means that nothing has been played yet.
    struct Played {
        int track = -1;
        std::string name;
        bool loop = false;
    } played;
    double timeScale = 0;
    // Counted rather than flagged, so a test can also show that the tracks were left alone, with
    // 0.
    int clears = 0;

private:
    std::set<std::string> names_;
};

class ShipTest : public fixture::ModelTest {
protected:
    // The base fixture is set up first, and the files are all in place before a test body builds
    // anything. A derived fixture that wants other entries writes the same path again after this
    // call.
    void SetUp() override
    {
        fixture::ModelTest::SetUp();
        res_.write("initData/Resources/Weapons_v3.json", kWeapons);
        res_.write("initData/Units/Ships_v3.json", kShips);
        res_.write("initData/Units/Soldiers_v3.json", kSoldiers);
        res_.write("initData/Units/Spacesuits_v4.json", kSpacesuits);
        res_.write("initData/Units/Embrions.json", kSpacesuits);
        res_.write("initData/Units/Gray_v3.json", kSpacesuits);
        // Ids 3 and 34 also exist in kSoldiers with the same armor of 1; id 4 exists only here.
        res_.write("initData/Units/Pandalorec.json", Record{{"objects",
                                                             {{"3", {{"features", {{"armor", 1}}}}},
                                                              {"4", {{"features", {{"armor", 1}}}}},
                                                              {"34", {{"features", {{"armor", 1}}}}}}}});
        res_.write("initData/Resources/Containers.json", kContainers);
        res_.write("initData/Resources/Components_v4.json", kComponents);
        res_.write("initData/Resources/Missions.json", kMissions);
        // The start record holds one ship under the key "1", the key that startShip looks up.
        res_.write("initData/StartShips_v3.json", Record{{"currentId", "1"}, {"ships", {{"1", {{"id", "1"}}}}}});
    }

    // Wraps a single id in a one-entry list, so the front of the result is the only unit asked
    // for. The answer is null when the manager builds nothing from it.
    GameObjectPtr build(const std::string& family, const std::string& id, const std::string& typeId = {})
    {
        Record record{{"id", id}};
        // Without a type the key is left out of the record, not stored as an empty string.
        if (!typeId.empty()) {
            record["typeId"] = typeId;
        }
        auto built = objects().gameUnits(GameUnitsParams{Record::array({record}), family});
        return built.empty() ? nullptr : built.front();
    }
    // The answer is null both when nothing was built and when the object is of another class, so
    // check it before use.
    template <class T>
    std::shared_ptr<T> buildAs(const std::string& family, const std::string& id, const std::string& typeId = {})
    {
        return std::dynamic_pointer_cast<T>(build(family, id, typeId));
    }
    std::shared_ptr<GameShip> startShip()
    {
        GameShipsData data = objects().gameShips();
        // The count comes first because at() throws on a missing key; a lost ship gives null and
        // the test can report it.
        return data.ships.count("1") ? std::dynamic_pointer_cast<GameShip>(data.ships.at("1")) : nullptr;
    }
    // A ship rebuilt from a save record, as the next start reads it.
    std::shared_ptr<GameShip> reloaded(const Record& saved)
    {
        // The save has to be written before startShip asks for the ships. The record goes under
        // "1" and is marked current, whatever id it carries inside, because startShip looks there.
        fixture::writeSave("GameShips", Record{{"currentId", "1"}, {"ships", {{"1", saved}}}});
        return startShip();
    }

    // GoogleTest makes a new fixture object for each test, so each test has its own res_, filled
    // afresh by SetUp.
    fixture::ScopedResourceDir res_;
};

} // namespace shipfixture
