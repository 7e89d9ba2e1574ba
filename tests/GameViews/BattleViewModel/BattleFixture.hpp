#pragma once
// A battle on the shipped catalogue with the recording presenter, on the headless clock; units are placed by
// hand with the stats a test needs.

#include "support/BattleGame.hpp"
#include "support/RecordingBattleView.hpp"

#include "BusinessLayer/GameObjects/GameWeapon.hpp"

#include <engine/random.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class BattleFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        battletest::clearDocuments();
        battletest::loadGame();
        battletest::moveHome();
        engine::seedRandom(31);
    }
    void TearDown() override
    {
        battle.reset();
        GameModel::resetInstance();
        battletest::clearDocuments();
    }

    BattleViewModel& open(engine::Record setUp = engine::Record::object(),
                          engine::Record initParams = engine::Record::object())
    {
        event = battletest::battleEvent(std::move(setUp), std::move(initParams));
        battle = std::make_unique<BattleViewModel>(event);
        view = battletest::RecordingBattleView::installOn(*battle);
        battle->createTileMap();
        return *battle;
    }

    // A unit of the family at a position, with the response given (and the other stats of its catalogue entry).
    std::shared_ptr<TileUnit> add(int owner, const std::string& family, const std::string& id, GridPosition at,
                                  std::optional<double> response = std::nullopt)
    {
        GameObjectPtr live = battletest::liveUnit(family, id);
        EXPECT_TRUE(live) << family << " " << id;
        if (!live) {
            return nullptr;
        }
        if (response) {
            battletest::setFeature(*live, "response", *response);
        }
        auto unit = battle->createTileUnit(owner, live);
        unit->setPosition(at.x, at.y);
        (owner == battle::UnitOwners::unittiles ? battle->_unittiles : battle->_units).push_back(unit);
        return unit;
    }

    // A catalogue weapon of the type.
    static std::shared_ptr<GameWeapon> weapon(const std::string& id, const std::string& type = "1")
    {
        const auto built = GameModel::instance().objects->gameUnits(
            GameUnitsParams{engine::Record::array({{{"id", id}, {"typeId", type}}}), "weapons"});
        EXPECT_EQ(built.size(), 1u) << "weapon " << id;
        return built.empty() ? nullptr : std::dynamic_pointer_cast<GameWeapon>(built.front());
    }
    // The unit's standard slots become these weapons (slot 1 current); its specials are kept.
    static void arm(TileUnit& unit, const std::vector<std::string>& ids)
    {
        unit.tileWeaponStandarts.clear();
        for (const std::string& id : ids) {
            unit.tileWeaponStandarts.push_back(std::make_unique<TileWeapon>(TileWeapon{&unit, weapon(id), 0}));
        }
        unit.setCurrentWeapon(unit.tileWeaponStandarts.empty() ? nullptr : unit.tileWeaponStandarts.front().get());
    }
    static TileWeapon& addSpecial(TileUnit& unit, const std::string& id, const std::string& type = "1")
    {
        unit.tileWeaponSpecials.push_back(std::make_unique<TileWeapon>(TileWeapon{&unit, weapon(id, type), 0}));
        return *unit.tileWeaponSpecials.back();
    }
    static void setPools(TileUnit& unit, std::optional<double> armor, std::optional<double> life)
    {
        HpValues hp;
        hp.kHpArmor = armor;
        hp.kHpLife = life;
        unit.setHp(hp);
    }

    // Lets the automatic turns and the presenter's waits run.
    void run(double ms) { driver.advanceMs(ms); }

    engine::testing::TestDriver driver;
    std::shared_ptr<GameEvent> event;
    std::unique_ptr<BattleViewModel> battle;
    std::shared_ptr<battletest::RecordingBattleView> view;
};
