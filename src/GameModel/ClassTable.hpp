#pragma once
// The family tables of the object factory: for each family key, its catalogue file and the catalogue and live
// classes that build its objects. The families of every later class register here (ClassRegistrations.cpp).

#include "BusinessLayer/BaseObjects/BaseObject.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "BusinessLayer/Ports.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

using BaseClassFactory = std::function<std::unique_ptr<BaseObject>(const BaseData&)>;
using GameClassFactory = std::function<GameObjectPtr(GameObjectInit)>;

struct FamilyRow : DataFileRef {
    BaseClassFactory baseClass;
    GameClassFactory gameClass;
    // A family without classes of its own is built with the classes of this one ("reagents" are components).
    std::string classesOf;
};

class ClassTable {
public:
    // CatalogueClassTable (units, ships, the galaxy, items), BuildingClassTable, and the planets of the
    // planet-system files (no catalogue file of their own: the row "planet").
    enum class Table { catalogue, building, spaceBody };

    // The rows of the game's families, with the classes registered so far.
    static ClassTable defaults();

    template <class B> static BaseClassFactory baseClass()
    {
        return [](const BaseData& data) -> std::unique_ptr<BaseObject> { return std::make_unique<B>(data); };
    }
    template <class G> static GameClassFactory gameClass()
    {
        return [](GameObjectInit init) -> GameObjectPtr { return std::make_shared<G>(std::move(init)); };
    }

    // The row of a family, or nullptr.
    const FamilyRow* row(Table table, const std::string& family) const;
    // The catalogue and live classes that build the family's objects (its own, or those of `classesOf`);
    // nullptr when none are registered.
    const FamilyRow* classesFor(Table table, const std::string& family) const;

    // Adds or replaces a row; gives back the row it replaced.
    std::optional<FamilyRow> setRow(Table table, const std::string& family, FamilyRow row);
    void removeRow(Table table, const std::string& family);
    // Registers the classes of an existing row (a row is made when missing).
    void setClasses(Table table, const std::string& family, BaseClassFactory baseClass, GameClassFactory gameClass);

private:
    std::map<std::string, FamilyRow>& rows(Table table);
    const std::map<std::string, FamilyRow>& rows(Table table) const;

    std::map<std::string, FamilyRow> catalogue_;
    std::map<std::string, FamilyRow> building_;
    std::map<std::string, FamilyRow> spaceBody_;
};

// Registers the catalogue and live classes of the game's families into the default rows.
void registerFamilyClasses(ClassTable& table);
