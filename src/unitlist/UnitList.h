#pragma once

#include "unitlist/SeznamZarizeni.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

namespace vesk {

class Interaction;
class UnitTypeRegistry;

// The program's model of the installation: one record per known unit, in the order of the main
// window's list. Unit IDs are meant to be unique: adding by hand and changing an ID check it,
// searching and loading do not (saveUnitList() warns about duplicates).
class UnitList {
public:
    static constexpr int kMinId = 1;
    static constexpr int kMaxId = 254;

    size_t size() const { return units_.size(); }
    bool empty() const { return units_.empty(); }
    TSeznamZarizeni& operator[](size_t index) { return units_[index]; }
    const TSeznamZarizeni& operator[](size_t index) const { return units_[index]; }
    auto begin() { return units_.begin(); }
    auto end() { return units_.end(); }
    auto begin() const { return units_.begin(); }
    auto end() const { return units_.end(); }

    void clear() { units_.clear(); }
    TSeznamZarizeni& append(TSeznamZarizeni unit);

    // A unit found on the bus: named after its type, the default password and code table, no
    // settings record yet (reading the unit attaches one).
    TSeznamZarizeni& appendFoundUnit(int id, int type);

    // Smallest ID 1..254 that no unit uses; 0 when all are taken.
    int smallestFreeId() const;

    // A unit added by hand from the add dialog: the typed ID must be an integer 1..254 not in the
    // list, else nothing is added. Reader types get a new settings record with their defaults.
    // Returns the new unit's index.
    std::optional<size_t> addByHand(const QString& idText, const QString& name, int addItemIndex,
                                    const UnitTypeRegistry& registry);

    // Removes the unit and its settings record; later units move up. False for a bad index.
    bool remove(size_t index);

    // Index of the first unit with the ID other than `except`.
    std::optional<size_t> findId(int id, std::optional<size_t> except = std::nullopt) const;
    // True, after telling the user "Zařízení s tímto číslem již existuje", when a unit other than
    // the one at `index` has the ID.
    bool checkDuplicate(size_t index, int id, Interaction& ui) const;
    // IDs used by more than one unit, ascending.
    std::vector<int> duplicateIds() const;

    QStringList lines() const;

private:
    std::vector<TSeznamZarizeni> units_;
};

} // namespace vesk
