#pragma once
// Catalogue class of the crew members: besides the features, a `missions` group of levels read from the shared
// missions table.

#include "BusinessLayer/BaseObjects/BaseUnit.hpp"

class BaseUnitSpacesuit : public BaseUnit {
public:
    explicit BaseUnitSpacesuit(const BaseData& data);

    std::vector<const ResourceType*> shopUnitInfoOptions() const override;

    // The levels of every mission type of a missions table ({type: {values, titles}}) into the group.
    void buildMissions(const Record& table);

protected:
    // Embryos answer as crew members but get no missions group.
    BaseUnitSpacesuit(const BaseData& data, bool withMissions);
};
