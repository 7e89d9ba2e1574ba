/*
 * Builds a random planet system out of the data tables. newWithData wraps the tables and the army
 * level callback in one context, which every generated planet shares. generate then draws a sun
 * and a layout, runs over the planet type rules until the layout's slots are full, and adds a
 * black hole at the layout's jump point. Planets are collected in a local list and reach the
 * public map only at the end, keyed by id.
 */
#include "GenGalaxy/GenGalaxy.hpp"

#include "GenGalaxy/GenPicks.hpp"
#include "Utils/Globals.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

#include <vector>

// Null tables become an empty record, so generate can dereference them. It then finds no slots and
// produces just the black hole, with id "1".
std::unique_ptr<GenGalaxy> GenGalaxy::newWithData(std::shared_ptr<const Record> tables,
                                                  std::function<std::string()> armyLevel)
{
    auto context = std::make_shared<GenGalaxyContext>();
    context->tables = tables ? std::move(tables) : std::make_shared<const Record>(Record::object());
    context->armyLevel = std::move(armyLevel);
    return std::make_unique<GenGalaxy>(std::move(context));
}

// generate dereferences the context and its tables without a check; newWithData guarantees both,
// and a direct caller must do the same.
GenGalaxy::GenGalaxy(std::shared_ptr<const GenGalaxyContext> context) : _context(std::move(context)) {}

std::shared_ptr<GeneratedPlanetSystem> GenGalaxy::generatePlanetSystem(const Record& color)
{
    return std::make_shared<GeneratedPlanetSystem>(color);
}

std::shared_ptr<GeneratedHole> GenGalaxy::generateHole()
{
    return std::make_shared<GeneratedHole>();
}

// The landing place depends on the planet's enemy, so "enemy" has to be in the record before this
// call; adding it later would leave the planet without a hole.
std::shared_ptr<GeneratedPlanet> GenGalaxy::generatePlanet(const Record& record)
{
    auto planet = std::make_shared<GeneratedPlanet>(record, _context);
    if (planet->enemy()) {
        planet->setHole(generateHole());
    }
    return planet;
}

void GenGalaxy::generate()
{
    const Record& tables = *_context->tables;
    const Record& params = engine::field(tables, "randomTestParams");
    Record color = Record::object();
    // The draw gives a key, which is then looked up in the table of stars; with nothing to draw
    // the colour stays an empty record. The layout below is found the same way.
    if (const Record* star = genPick(engine::field(params, "stars"))) {
        color = engine::field(engine::field(tables, "stars"), engine::asString(*star));
    }
    Record layout = Record::object();
    if (const Record* key = genPick(engine::field(params, "structuries"))) {
        layout = engine::field(engine::field(tables, "structuries"), engine::asString(*key));
    }
    planetSystem = generatePlanetSystem(color);

    const Record& slots = engine::field(layout, "planets");
    const size_t slotCount = slots.is_array() ? slots.size() : 0;
    const Record& rules = engine::field(params, "planetTypes");
    const Record& views = engine::field(tables, "planets");
    std::vector<std::shared_ptr<GeneratedPlanet>> placed;
    int terra = 0;
    int passes = 0;
    while (placed.size() < slotCount && rules.is_array() && !rules.empty()) {
        // A pass tries each rule once and may place nothing. Rules whose chances are all 0 would
        // loop forever, so after kMaxPasses full passes the system is left partly filled.
        if (++passes > kMaxPasses) {
            engine::logLine("gen_galaxy: the planet rules filled " + std::to_string(placed.size()) + " of " +
                            std::to_string(slotCount) + " slots in " + std::to_string(kMaxPasses) +
                            " passes; the system keeps what was placed");
            break;
        }
        for (const Record& rule : rules) {
            const std::string type = engine::getString(rule, "type");
            const bool isTerra = type == "terraPlanets";
            const int64_t roll = engine::random(1, 99);
            // The roll lies in 1..99, so a "randIs" of 30 succeeds on 30 of 99 rolls, 0 never does
            // and 99 always does.
            bool places = roll <= engine::getInt(rule, "randIs");
            // The first terra planet needs only its rule's chance. A second also needs a roll of
            // at most 50: with "randIs" 80 a roll of 60 places the first but not the second. After
            // two there are no more.
            if (isTerra && (terra > 1 || (terra == 1 && roll > 50))) {
                places = false;
            }
            if (!places) {
                continue;
            }
            std::string viewKey;
            if (const Record* key = genPick(engine::field(rule, "planets"))) {
                viewKey = engine::asString(*key);
            }
            Record record = Record::object();
            record["planetView"] = engine::field(views, viewKey);
            if (engine::random(1, 99) <= engine::getInt(rule, "randEnemy")) {
                if (const Record* kind = genPick(engine::field(rule, "enemies"))) {
                    record["enemy"] = *kind;
                }
            }
            // Slots count from 1 and double as ids: the first planet has id "1" and takes
            // slots[0].
            const size_t slot = placed.size() + 1;
            record["planetPosition"] = slots[slot - 1];
            record["planetType"] = type;
            record["_id"] = std::to_string(slot);
            if (isTerra) {
                ++terra;
                // This view has a fixed enemy, which replaces whatever was drawn above. It is set
                // before generatePlanet so that the planet also gets its hole.
                if (viewKey == "terrapuzir") {
                    record["enemy"] = "hodun";
                }
            }
            auto planet = generatePlanet(record);
            if (GLOBALS.debugMode) {
                engine::logLine(std::to_string(slot) + " " + type + " " + planet->enemy().value_or("0enemy") + " " +
                                viewKey);
            }
            placed.push_back(std::move(planet));
            // The layout can fill up in the middle of a pass; going on would read a slot past the
            // end of the array.
            if (slot == slotCount) {
                break;
            }
        }
    }
    // The black hole is an ordinary generated planet without an enemy, so it gets no landing
    // place. Its id follows the last one placed: after 7 planets it is "8".
    Record hole = Record::object();
    hole["planetView"] = engine::field(views, "blackhole");
    hole["planetPosition"] = engine::field(layout, "jump");
    hole["planetType"] = "blackhole";
    hole["_id"] = std::to_string(placed.size() + 1);
    placed.push_back(generatePlanet(hole));

    planets.clear();
    for (auto& planet : placed) {
        // The keys are strings, so iteration follows text order, with "10" before "2".
        planets[planet->id()] = std::move(planet);
    }
}
