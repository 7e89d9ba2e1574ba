#pragma once
// A catalogue planet system: its title and its suns. Its planets live in their own data file.

#include "BusinessLayer/BaseObjects/BaseSpaceBody.hpp"

class BaseSpaceBodyPlanetSystem : public BaseSpaceBody {
public:
    using BaseSpaceBody::BaseSpaceBody;

    static std::unique_ptr<BaseObject> newWithData(const BaseData& data);

    // The sun colour records {main: [r, g, b], secondary: [r, g, b]}, one sun each; an empty list when none.
    Record colors() const;
};
