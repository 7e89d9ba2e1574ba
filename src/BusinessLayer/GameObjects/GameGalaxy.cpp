/*
 * Joins the catalogue galaxy with the saved state: the constructor turns each catalogue planet
 * system into a live one with its saved params, and dataForSave writes the live systems back under
 * the same keys. Planet types come from the catalogue, except while the cursor stands in a
 * generated system, whose planets bring their own view records. The cursor is held weakly and may
 * be absent, in which case the catalogue answers alone.
 */
#include "BusinessLayer/GameObjects/GameGalaxy.hpp"

#include "BusinessLayer/BaseObjects/BaseGalaxy.hpp"
#include "BusinessLayer/GameObjects/GalaxyObjects.hpp"
#include "Utils/Locales.hpp"

#include <array>

namespace {

// `view` is the planet view id to match; the other two are keys passed to LOC.
struct TitleRow {
    const char* view;
    const char* type;
    const char* subtype;
};

// The view ids are unique, so the order of the rows does not matter. Id "13", for example, gives
// the texts of p_seraKarlik and p_io.
constexpr std::array<TitleRow, 19> kTitles = {{
    {"1", "p_kamenKarlik", "p_selena"},        {"2", "p_kamenKarlik", "p_mars"},
    {"3", "p_kamenKarlik", "p_mercury"},       {"13", "p_seraKarlik", "p_io"},
    {"7", "p_terraPlanets", "p_terragrib"},    {"8", "p_terraPlanets", "p_terraflower"},
    {"22", "p_terraPlanets", "p_terrajungle"}, {"10", "p_terraPlanets", "p_terrapostapok"},
    {"11", "p_terraPlanets", "p_terrapuzir"},  {"26", "p_technoPlanets", "p_techno"},
    {"23", "p_meatWorld", "p_meat"},           {"15", "p_parnikOkean", "p_venera"},
    {"18", "p_parnikOkean", "p_okeania"},      {"5", "p_ledKarlik", "p_ganimed"},
    {"6", "p_ledKarlik", "p_kallisto"},        {"4", "p_ledKarlik", "p_triton"},
    {"14", "p_gasGigant", "p_upiter"},         {"16", "p_gasGigant", "p_neptun"},
    {"17", "p_gasGigant", "p_tihea"},
}};

} // namespace

// The saved systems are read out before the init is consumed: std::move here only binds a
// reference, and the move itself happens in the delegated constructor.
GameGalaxy::GameGalaxy(GameObjectInit init)
    : GameGalaxy(init.currentParams
                     ? engine::getRecord(engine::getRecord(*init.currentParams, "capacity"), "planetSystems")
                     : Record::object(),
                 std::move(init))
{
}

GameGalaxy::GameGalaxy(Record savedSystems, GameObjectInit&& init) : GameObject(std::move(init))
{
    auto* galaxy = dynamic_cast<BaseGalaxy*>(_baseObject.get());
    if (!galaxy) {
        return;
    }
    // The catalogue decides which systems exist. A saved entry without a catalogue system is
    // ignored and is therefore missing from the next save.
    for (auto& [id, system] : galaxy->takePlanetSystems()) {
        std::optional<Record> saved;
        if (const Record* entry = engine::findField(savedSystems, id)) {
            if (const Record* params = engine::findField(*entry, "params"); params && params->is_object()) {
                saved = *params;
            }
        }
        // The system is moved out of the catalogue galaxy, so the live system takes over the
        // pointer.
        auto live = std::make_shared<GameSpaceBodyPlanetSystem>(
            GameObjectInit{std::move(saved), std::move(system), nullptr, ports()});
        _planetSystems.emplace(id, std::move(live));
    }
}

GameObjectPtr GameGalaxy::newWithData(GameObjectInit init)
{
    return std::make_shared<GameGalaxy>(std::move(init));
}

Record GameGalaxy::dataForSave() const
{
    Record record = gameObjectDataForSave();
    Record systems = Record::object();
    for (const auto& [id, system] : _planetSystems) {
        systems[id] = system->dataForSave();
    }
    // Replaces any capacity in the base record, leaving the planet systems as its only entry.
    record["params"]["capacity"] = Record{{"planetSystems", std::move(systems)}};
    return record;
}

PlanetLocTitles GameGalaxy::planetLocTitles(const std::string& viewId) const
{
    for (const TitleRow& row : kTitles) {
        if (viewId == row.view) {
            return {LOC(row.type), LOC(row.subtype)};
        }
    }
    return {"?", "?"};
}

std::optional<PlanetType> GameGalaxy::planetTypeForId(const std::string& id) const
{
    const std::shared_ptr<GalaxyObjects> cursor = _cursor.lock();
    const auto* galaxy = dynamic_cast<const BaseGalaxy*>(_baseObject.get());
    if (cursor && cursor->planetSystem && cursor->planetSystem->isGenerated()) {
        if (cursor->planets) {
            for (const auto& [planetId, planet] : *cursor->planets) {
                const Record* record = planet ? engine::findField(planet->customParams(), "planetView") : nullptr;
                // A generated planet is matched by the `defaultFile` of its view record, not by
                // its planet id. The first match wins.
                if (record && engine::getString(*record, "defaultFile") == id) {
                    return PlanetType(id, *record);
                }
            }
        }
        // A battle map no planet of the system shows: the catalogue's type of that id keeps its art.
        if (std::optional<PlanetType> catalogue = galaxy ? galaxy->planetTypeForId(id) : std::nullopt) {
            return catalogue;
        }
        return PlanetType(id, Record::object());
    }
    return galaxy ? galaxy->planetTypeForId(id) : std::nullopt;
}
