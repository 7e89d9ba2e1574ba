#pragma once
// How the generator draws from the lists of its tables.

#include <engine/record.hpp>

#include <string_view>

using engine::Record;

// The element at random(1, length) of a list; nothing (and no draw) for an empty list or no list.
const Record* genPick(const Record& list);
