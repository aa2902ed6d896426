/*
 * Holds the fixed catalogue of unit types in add-dialog order, and the functions that look entries
 * up by code with a linear search. Registering types fill their entries through entry(), which
 * throws std::logic_error for a code outside the catalogue. The add-dialog item texts and the
 * index-to-code mapping both follow the same vector order.
 */
#include "unitlist/UnitTypeRegistry.h"

#include <stdexcept>

namespace vesk {

namespace {
// A non-zero version is what makes isController true for the entry.
UnitTypeEntry controller(int code, const char* addItem, int version) {
    UnitTypeEntry e;
    e.code = code;
    e.addItemText = QString::fromUtf8(addItem);
    e.controllerVersion = version;
    e.endConfiguration = EndConfiguration::ShortCommand;
    return e;
}

// Reader entries keep version 0, so isController is false for them.
UnitTypeEntry reader(int code, bool typeKeysHoldNameAndPassword = false,
                     EndConfiguration end = EndConfiguration::Nothing) {
    UnitTypeEntry e;
    e.code = code;
    e.addItemText = UnitTypeName(code);
    e.typeKeysHoldNameAndPassword = typeKeysHoldNameAndPassword;
    e.endConfiguration = end;
    return e;
}

} // namespace

UnitTypeRegistry::UnitTypeRegistry() {
    // This order is the add dialog's: typeOfAddItem(2) gives UnitReaderInterface.
    entries_ = {
        controller(UnitArdelV1, "Ardel verze 1", 1),
        controller(UnitArdel2015, "Ardel verze 2", 2),
        reader(UnitReaderInterface, false, EndConfiguration::Restart),
        reader(UnitPN512, true, EndConfiguration::ShortCommand),
        reader(UnitBluetoothReader, false, EndConfiguration::LeaveConfig),
        reader(UnitRT37),
        reader(UnitRfidReader, true),
        reader(UnitZL9, true),
    };
}

UnitTypeRegistry& UnitTypeRegistry::instance() {
    // A function-local static, built once on first call; its initialisation is thread-safe in C++.
    static UnitTypeRegistry registry;
    return registry;
}

const UnitTypeEntry* UnitTypeRegistry::find(int code) const {
    for (const UnitTypeEntry& e : entries_)
        if (e.code == code)
            return &e;
    return nullptr;
}

UnitTypeEntry* UnitTypeRegistry::find(int code) {
    // The non-const lookup reuses the const one, so both return the first entry with the code.
    return const_cast<UnitTypeEntry*>(std::as_const(*this).find(code));
}

bool UnitTypeRegistry::isController(int code) const {
    const UnitTypeEntry* e = find(code);
    return e && e->isController();
}

UnitTypeEntry& UnitTypeRegistry::entry(int code) {
    if (UnitTypeEntry* e = find(code))
        return *e;
    // A type registers under a code the catalogue lists; anything else is a programming error.
    throw std::logic_error("unit type " + std::to_string(code) + " is not in the registry's catalogue");
}

QStringList UnitTypeRegistry::addItems() const {
    QStringList items;
    for (const UnitTypeEntry& e : entries_)
        items << e.addItemText;
    return items;
}

// Any index outside the list, including a negative one, gives 0.
int UnitTypeRegistry::typeOfAddItem(int index) const {
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        return 0;
    return entries_[static_cast<size_t>(index)].code;
}

} // namespace vesk
