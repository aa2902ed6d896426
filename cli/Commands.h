#pragma once

#include <QStringList>

#include <span>

namespace vesk::cli {

class Session;

// One veskctl command. A command group is one file that defines its commands and one entry in
// the group table (CommandTable.cpp).
struct Command {
    const char* name;
    const char* usage;                                     // arguments (UTF-8), e.g. "ID TYPECODE"
    const char* summary;                                   // one line of help (UTF-8)
    int (*run)(Session& session, const QStringList& args); // an ExitCode
};

// The groups; each returns its commands.
std::span<const Command> AdapterCommands();
std::span<const Command> UnitCommands();
std::span<const Command> DeviceCommands();
std::span<const Command> Rt37Commands();
std::span<const Command> ReaderInterfaceCommands();
std::span<const Command> Pn512Commands();
std::span<const Command> RfidCommands();
std::span<const Command> Zl9Commands();
std::span<const Command> Ardel1Commands();
std::span<const Command> CodeTableCommands();
std::span<const Command> V1Commands();
std::span<const Command> SeznamCommands();
std::span<const Command> FirmwareCommands();
std::span<const Command> LineCommands();
std::span<const Command> BluetoothCommands();
std::span<const Command> Ardel2015Commands();
std::span<const Command> RecordsCommands();

// Every command of every group, in help order.
const std::vector<Command>& AllCommands();
const Command* FindCommand(const QString& name);

} // namespace vesk::cli
