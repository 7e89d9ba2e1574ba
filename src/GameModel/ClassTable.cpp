/*
 * Holds three maps of family rows, one per Table value, and answers which file and which factories
 * belong to a family key. Lookups and changes pick their map through rows(), while defaults()
 * fills the maps directly and then hands the table to registerFamilyClasses for the factories. Row
 * pointers given out point into the maps, so they last only while that row is not removed and the
 * table itself lives.
 */
#include "GameModel/ClassTable.hpp"

namespace {

FamilyRow fileRow(const std::string& jsonPath, const std::string& classesOf = {})
{
    FamilyRow row;
    row.jsonPath = jsonPath;
    row.classesOf = classesOf;
    return row;
}

} // namespace

ClassTable ClassTable::defaults()
{
    ClassTable table;
    auto& catalogue = table.catalogue_;
    catalogue["ships"] = fileRow("Units/Ships_v3");
    catalogue["shopships"] = fileRow("Units/Ships_v3");
    catalogue["galaxy"] = fileRow("Galaxy/Galaxy");
    catalogue["workers"] = fileRow("Units/Workers_v3");
    catalogue["soldiers"] = fileRow("Units/Soldiers_v3");
    catalogue["spacesuits"] = fileRow("Units/Spacesuits_v4");
    catalogue["gray"] = fileRow("Units/Gray_v3");
    catalogue["beast"] = fileRow("Units/Beast_v3");
    catalogue["flora"] = fileRow("Units/Flora_v3");
    catalogue["containers"] = fileRow("Resources/Containers");
    catalogue["weapons"] = fileRow("Resources/Weapons_v3");
    catalogue["components"] = fileRow("Resources/Components_v4");
    // The stock keeps reagents and the robbers drop them: without a row they would vanish on load.
    catalogue["reagents"] = fileRow("Resources/Reagents", "components");
    catalogue["bears"] = fileRow("Units/Bears");
    catalogue["tiles"] = fileRow("Units/Tiles");
    catalogue["anubis"] = fileRow("Units/Anubis");
    catalogue["iglun"] = fileRow("Units/Iglun");
    catalogue["polzun"] = fileRow("Units/Polzun");
    catalogue["hodun"] = fileRow("Units/Hodun");
    catalogue["embrions"] = fileRow("Units/Embrions");
    catalogue["slug"] = fileRow("Units/Slug");
    catalogue["zavr"] = fileRow("Units/Zavr");
    catalogue["pandalorec"] = fileRow("Units/Pandalorec");

    table.building_["human"] = fileRow("Buildings/Human");
    table.building_["kseno"] = fileRow("Buildings/Kseno");

    table.spaceBody_["planet"] = fileRow("Galaxy/PlanetSystem_");

    // Must come after the assignments above: each of them replaces a whole row, so factories
    // registered earlier would be wiped out, while setClasses leaves jsonPath and classesOf as
    // they are.
    registerFamilyClasses(table);
    return table;
}

std::map<std::string, FamilyRow>& ClassTable::rows(Table table)
{
    // Casting away const is legal because this overload runs only on a non-const table; it keeps
    // the choice of map in one place.
    return const_cast<std::map<std::string, FamilyRow>&>(std::as_const(*this).rows(table));
}

const std::map<std::string, FamilyRow>& ClassTable::rows(Table table) const
{
    switch (table) {
    case Table::building:
        return building_;
    case Table::spaceBody:
        return spaceBody_;
    case Table::catalogue:
        break;
    }
    return catalogue_;
}

const FamilyRow* ClassTable::row(Table table, const std::string& family) const
{
    const auto& all = rows(table);
    auto found = all.find(family);
    return found == all.end() ? nullptr : &found->second;
}

// "reagents" has no factories of its own, so the answer is the "components" row, whose jsonPath
// names the components file; take the family's own file from row() instead. Only one step is
// followed: a lender that itself borrows gives nullptr.
const FamilyRow* ClassTable::classesFor(Table table, const std::string& family) const
{
    const FamilyRow* own = row(table, family);
    if (!own) {
        return nullptr;
    }
    if (own->baseClass && own->gameClass) {
        return own;
    }
    if (!own->classesOf.empty() && own->classesOf != family) {
        const FamilyRow* lender = row(table, own->classesOf);
        if (lender && lender->baseClass && lender->gameClass) {
            return lender;
        }
    }
    return nullptr;
}

std::optional<FamilyRow> ClassTable::setRow(Table table, const std::string& family, FamilyRow row)
{
    auto& all = rows(table);
    std::optional<FamilyRow> previous;
    if (auto found = all.find(family); found != all.end()) {
        // The emptied entry stays in the map and the assignment below refills it in place, so
        // pointers to this row stay valid and see the new content.
        previous = std::move(found->second);
    }
    all[family] = std::move(row);
    return previous;
}

void ClassTable::removeRow(Table table, const std::string& family)
{
    rows(table).erase(family);
}

void ClassTable::setClasses(Table table, const std::string& family, BaseClassFactory baseClass,
                            GameClassFactory gameClass)
{
    FamilyRow& row = rows(table)[family];
    row.baseClass = std::move(baseClass);
    row.gameClass = std::move(gameClass);
}
