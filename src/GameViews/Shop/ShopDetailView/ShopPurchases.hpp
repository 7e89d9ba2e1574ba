#pragma once
// What the shop's buying pages do to the game: read a price, take it, and grant main resources or stock units.
// Every step is refused with one console line when no ship is loaded.

#include "BusinessLayer/Resource.hpp"

#include <engine/record.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

using engine::Record;

// A price record {resource name: amount} as amounts of the features group; nothing, with a console line, when
// an amount is no number or a name no resource (the page then sells nothing).
std::optional<std::map<std::string, Resource>> shopPriceOf(const Record& price, const std::string& what);
// The price's parts in name order, as the price button shows them.
std::vector<Resource> shopPriceList(const std::map<std::string, Resource>& price);

struct ShopPriceCheck {
    bool covered = false;
    // Refused by a balance: the resource that fell short (the pop-up's icon).
    const ResourceType* lacking = nullptr;
};
// Whether every main balance covers the price, nothing taken; refused otherwise or without a ship, the lacking
// resource then shown in the "main.notEnoughtResource" pop-up. A purchase checks, grants and saves what it
// gives, and only then takes the price: a kill in between costs the game, never the player.
ShopPriceCheck checkShopPrice(const std::map<std::string, Resource>& price);
// Takes a price that checkShopPrice accepted.
void payShopPrice(const std::map<std::string, Resource>& price);

// Adds each main resource of a features record once, a pattern drawn once (the balance clamped to its
// capacity); the drawn amounts, for the pop-up. Other resources are skipped.
std::vector<Resource> grantShopFeatures(const Record& features);
// Builds every reference of a stock record {group: {family: [{id, typeId?, count?}]}} `count` times and puts
// each unit into the ship's stock under its own type; a reference that does not build is named on the console
// and skipped. The units the stock took.
int grantShopStock(const Record& stock);
