#pragma once
// A catalogue implant component: its type record stands in for the entry (options, price, workshop data),
// while its view parameters, title and percent flag are the entry's.

#include "BusinessLayer/BaseObjects/BaseObject.hpp"

class BaseComponent : public BaseObject {
public:
    explicit BaseComponent(const BaseData& data);

    // The feature's amount is a percentage of the option's value.
    bool calculateWithPercent = false;
    std::string _title;
};
