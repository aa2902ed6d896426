#include "unitlist/UnitList.h"

#include "cipher/FactorySettings.h"
#include "base/IniFile.h"
#include "base/Interaction.h"
#include "unitlist/UnitTypeRegistry.h"
#include "link/UnitTypes.h"

#include <map>

namespace vesk {

// Returns a reference into the vector; the next append may reallocate it.
TSeznamZarizeni& UnitList::append(TSeznamZarizeni unit) {
    units_.push_back(std::move(unit));
    return units_.back();
}

TSeznamZarizeni& UnitList::appendFoundUnit(int id, int type) {
    const FactorySettings& factory = FactorySettings::current();
    TSeznamZarizeni unit;
    unit.id = id;
    unit.type = type;
    unit.name = UnitTypeName(type);
    unit.password = factory.password;
    unit.codeTable = factory.codeTable;
    return append(std::move(unit));
}

int UnitList::smallestFreeId() const {
    // Indexed directly by ID, so slot 0 stays unused and IDs outside 1..254 are ignored. With IDs
    // 1, 2 and 4 in use, the result is 3.
    std::vector<bool> used(kMaxId + 1, false);
    for (const TSeznamZarizeni& u : units_)
        if (u.id >= kMinId && u.id <= kMaxId)
            used[static_cast<size_t>(u.id)] = true;
    for (int id = kMinId; id <= kMaxId; ++id)
        if (!used[static_cast<size_t>(id)])
            return id;
    return 0;
}

std::optional<size_t> UnitList::addByHand(const QString& idText, const QString& name, int addItemIndex,
                                          const UnitTypeRegistry& registry) {
    int64_t id = 0;
    // Parsed as 64 bits, so huge text fails the range check instead of wrapping. An ID already in
    // the list is refused like a bad one.
    if (!IniFile::parseInteger(idText, id) || id < kMinId || id > kMaxId || findId(static_cast<int>(id)))
        return std::nullopt;
    const int type = registry.typeOfAddItem(addItemIndex);
    const UnitTypeEntry* entry = registry.find(type);
    // An add-dialog item whose type the registry cannot find adds nothing.
    if (!entry)
        return std::nullopt;
    TSeznamZarizeni unit;
    unit.id = static_cast<int32_t>(id);
    unit.type = type;
    unit.name = name;
    unit.settings = entry->newSettings();
    append(std::move(unit));
    // append pushed to the back, so the new unit is the last index.
    return units_.size() - 1;
}

bool UnitList::remove(size_t index) {
    if (index >= units_.size())
        return false;
    units_.erase(units_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

std::optional<size_t> UnitList::findId(int id, std::optional<size_t> except) const {
    for (size_t i = 0; i < units_.size(); ++i)
        if (units_[i].id == id && i != except)
            return i;
    return std::nullopt;
}

bool UnitList::checkDuplicate(size_t index, int id, Interaction& ui) const {
    if (!findId(id, index))
        return false;
    ui.showWarning(QStringLiteral("Zařízení s tímto číslem již existuje"));
    return true;
}

std::vector<int> UnitList::duplicateIds() const {
    // std::map keeps IDs ordered, which makes the result ascending.
    std::map<int, int> counts;
    for (const TSeznamZarizeni& u : units_)
        ++counts[u.id];
    std::vector<int> out;
    for (const auto& [id, count] : counts)
        if (count > 1)
            out.push_back(id);
    return out;
}

QStringList UnitList::lines() const {
    QStringList out;
    for (const TSeznamZarizeni& u : units_)
        out << unitListLine(u);
    return out;
}

} // namespace vesk
