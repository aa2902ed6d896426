#pragma once

#include "unitlist/SeznamZarizeni.h"
#include "unitlist/TypeSettings.h"
#include "link/UnitTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace vesk {

class IniFile;
class UnitList;

// What a device operation works with: the link, the user, the program's current password and code
// table and the main window's option boxes. Defined by the application shell; the registry only
// passes it through.
struct DeviceContext;

// Reads or writes the unit at the given list index; true when it succeeded (the operation result
// flag that the batch operations test). The batch actions show the progress window around these
// and take a hidden window for the user's Stop, so an operation leaves it shown (messages are fine).
using UnitOperation = std::function<bool(DeviceContext&, UnitList&, size_t index)>;

// Parts of a door controller that are read and written on their own, as the option boxes ask.
enum class UnitPart { Records, Cards, Config, CodeTable };
using UnitPartOperation = std::function<bool(DeviceContext&, UnitList&, size_t index, UnitPart part)>;

// How "Konec konfig." takes a unit of the type out of configuration mode.
enum class EndConfiguration {
    Nothing,      // the unit has no configuration mode to leave
    ShortCommand, // short command 5 with level 0, asked again after a failure
    LeaveConfig,  // bus command 2, asked again after a failure
    Restart,      // bus command 11; a unit that restarts is not asked twice
};

// Everything the program knows about one handled unit type. A type plugs in with one registration
// call (program/UnitTypeList.cpp) that fills its record factory, file keys and device operations;
// the window list marks hasWindow.
struct UnitTypeEntry {
    int code = 0;
    QString addItemText;       // item of the add dialog's type list
    int controllerVersion = 0; // 1 or 2 for the door controllers, 0 for reader types
    // The type's own unit-list keys carry "Heslo" and "Popis" (the per-type record keeps them), so a
    // section without them takes the type's name and the default password instead of empty texts.
    bool typeKeysHoldNameAndPassword = false;
    EndConfiguration endConfiguration = EndConfiguration::Nothing;

    // New settings record with the type's defaults; empty for controllers and for types whose
    // record is not built yet.
    std::function<std::unique_ptr<TypeSettings>()> makeSettings;
    // Unit-list keys of the settings record, after the common and controller keys of the section.
    // The record handed over is always of this type. Writing a key the section already has (a
    // type's own "Heslo" and "Popis") replaces its value where it stands: the later value is the
    // one in the file.
    std::function<void(const TSeznamZarizeni&, const TypeSettings&, IniFile&, const QString& section)>
        writeKeys;
    std::function<void(TSeznamZarizeni&, TypeSettings&, const IniFile&, const QString& section)> readKeys;

    UnitOperation readUnit;  // read the unit into its record (search and "read all units")
    UnitOperation writeUnit; // write the record into the unit ("write all units")
    // Door controllers: read one part into the unit's record (access records, cards, configuration,
    // the controller's code table) or write one (configuration, cards), over whichever adapter is
    // open; true when it succeeded. The shell makes the common steps (name, version, capacity,
    // super mode) and asks for the parts the option boxes name.
    UnitPartOperation readPart;
    // Door controllers: the access records into the unit's record. Both versions read them with one
    // routine, so this slot is filled apart from the other parts, which each version reads its own way.
    UnitOperation readRecords;
    UnitPartOperation writePart;
    // Door controllers: the unit's cards as the type's card-list file (CSV), and such a file read
    // in place of the unit's cards. The read changes nothing and returns the message to show when
    // a line cannot be stored; empty when every card went in.
    std::function<QByteArray(const TSeznamZarizeni&)> cardListFile;
    std::function<QString(TSeznamZarizeni&, const QByteArray&)> readCardListFile;
    bool hasWindow = false; // the type's own window exists and can show the unit

    QString name() const { return UnitTypeName(code); }
    bool isController() const { return controllerVersion != 0; }
    // A settings record with the type's defaults; nullptr for controllers and types without one.
    std::unique_ptr<TypeSettings> newSettings() const { return makeSettings ? makeSettings() : nullptr; }
};

// Plugs a settings record type T (a TypeSettingsOf<T, code>) into an entry: factory with T's
// defaults, and key functions that receive the record as T.
template <class T, class Write, class Read>
void plugSettingsRecord(UnitTypeEntry& entry, Write write, Read read) {
    entry.makeSettings = [] { return std::unique_ptr<TypeSettings>(std::make_unique<T>()); };
    entry.writeKeys = [write](const TSeznamZarizeni& unit, const TypeSettings& s, IniFile& ini,
                              const QString& section) {
        write(unit, static_cast<const T&>(s), ini, section);
    };
    entry.readKeys = [read](TSeznamZarizeni& unit, TypeSettings& s, const IniFile& ini,
                            const QString& section) { read(unit, static_cast<T&>(s), ini, section); };
}

// The door controllers' keys of a unit-list section (configuration, Bluetooth address, groups,
// cards, records). They belong to the unit record itself rather than to a settings record, so they
// are one pair for the whole list: read for every section (with the file defaults), written for
// controllers with their version (1 or 2).
struct ControllerSectionKeys {
    std::function<void(const TSeznamZarizeni&, int version, IniFile&, const QString& section)> write;
    std::function<void(TSeznamZarizeni&, const IniFile&, const QString& section)> read;
};

class UnitTypeRegistry {
public:
    // The catalogue of handled type codes, in the order of the add dialog; the types fill their
    // entries when they register.
    UnitTypeRegistry();

    // The program's registry. Types plug in at start-up (RegisterUnitTypes), before the link thread
    // runs; afterwards it is only read.
    static UnitTypeRegistry& instance();

    const std::vector<UnitTypeEntry>& entries() const { return entries_; }
    const UnitTypeEntry* find(int code) const;
    UnitTypeEntry* find(int code);
    bool isController(int code) const;
    // The entry a registering type fills; the code must be in the catalogue.
    UnitTypeEntry& entry(int code);

    ControllerSectionKeys controllerKeys;

    QStringList addItems() const;
    // Unit type of an add-dialog item; 0 for an index outside the list.
    int typeOfAddItem(int index) const;

private:
    std::vector<UnitTypeEntry> entries_;
};

} // namespace vesk
