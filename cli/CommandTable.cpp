/*
 * Joins the commands of every group, once, into one static vector in kGroups order, which is the
 * help order, and finds commands by exact name.
 */
#include "cli/Commands.h"

#include <vector>

namespace vesk::cli {

namespace {
using Group = std::span<const Command> (*)();

// Add a command group here: the shared ones, then one per unit type.
constexpr Group kGroups[] = {
    AdapterCommands,   UnitCommands,      DeviceCommands,   CodeTableCommands,
    V1Commands,        SeznamCommands,    FirmwareCommands, LineCommands,
    BluetoothCommands, Ardel2015Commands, Rt37Commands,     ReaderInterfaceCommands,
    Ardel1Commands,    Pn512Commands,     RecordsCommands,  RfidCommands,
    Zl9Commands,
};
} // namespace

const std::vector<Command>& AllCommands() {
    // The lambda runs on the first call only; C++ makes this static initialization happen once
    // even when several threads call.
    static const std::vector<Command> all = [] {
        std::vector<Command> v;
        for (Group group : kGroups)
            for (const Command& c : group())
                v.push_back(c);
        return v;
    }();
    return all;
}

const Command* FindCommand(const QString& name) {
    // A linear search: if two groups define the same name, the one earlier in kGroups wins.
    for (const Command& c : AllCommands())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

} // namespace vesk::cli
