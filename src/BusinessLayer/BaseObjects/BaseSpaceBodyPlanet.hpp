#pragma once
// A catalogue planet: its holes or pumps, and the 15 cells of its surface. A planet seen for the first time in
// a game gets a new cell layout (quests, battles and walls on shuffled positions, grass elsewhere, the landing
// cell in the middle, the tutorial's cells and a lake on a free cell of the home planet); a saved planet keeps its
// own.

#include "BusinessLayer/BaseObjects/BaseSpaceBody.hpp"

#include <map>
#include <string>
#include <vector>

class BaseSpaceBodyPlanet : public BaseSpaceBody {
public:
    // One cell of a new layout: its tile and its record {position, questData | battleData | wallsData}.
    struct LayoutEntry {
        std::string tile = "grass";
        Record params = Record::object();
    };
    struct LayoutSwitches {
        bool homeplanet = false;
        bool tutorial = false;
        bool video = false;
    };

    static constexpr int kCellCount = 15;

    explicit BaseSpaceBodyPlanet(const BaseData& data);

    static std::unique_ptr<BaseObject> newWithData(const BaseData& data);

    // The 15 cells (index 0 is cell 1) of a new layout for a cells spec; the random draws come in a fixed order.
    static std::vector<LayoutEntry> generateLayout(const Record& cellsData, const LayoutSwitches& switches);
    // The grass cells of the grid in cell-number order: the catalogue cells of a saved planet.
    static std::vector<LayoutEntry> baseLayout();

    bool homeplanet() const { return _homeplanet; }
    bool hasCells() const { return _capacity.count("cells") > 0; }
    // Cell number -> the catalogue's current set-up for a saved battle cell of the same `text`.
    const std::map<std::string, Record>& refreshedBattles() const { return _refreshedBattles; }

    bool _homeplanet = false;

private:
    void buildChildren(const BaseData& data);
    void buildCells(const BaseData& data, const Record& cellsData);

    std::map<std::string, Record> _refreshedBattles;
};
