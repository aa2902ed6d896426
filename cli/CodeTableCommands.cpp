/*
 * Implements "codetable". Three file-only subcommands create a random table, print a table as
 * text, or save the factory default table. The read and write subcommands move a table between a
 * file and an Ardel controller on the bus. A transfer checks the file side first, opens the
 * adapter, builds a one-record unit list with controllerRecord, and then runs through
 * ControllerCodeTableOverBus with the progress line shown. While it runs, the UI's intercept hook
 * records whether any message was raised, so a failure that raised none gets its own explanation.
 */
#include "cipher/FactorySettings.h"
#include "unitlist/UnitListFile.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "controllers/ControllerCodeTable.h"
#include "controllers/ControllerCodeTableOverBus.h"
#include "link/UnitTypes.h"
#include "cipher/CodeTableFile.h"

namespace vesk::cli {

namespace {

const QString kUsage = QStringLiteral("Použití: veskctl codetable new|show|default SOUBOR\n"
                                      "        veskctl codetable read|write ID SOUBOR");

// The table of a ".CodeTable" file; a file longer than a table is used with a warning first.
bool openTable(Session& s, const QString& path, CodeTable& table) {
    QString error;
    QString notice;
    if (!OpenControllerCodeTable(path, table, &error, &notice)) {
        s.printError(error);
        return false;
    }
    // The notice is printed on the error stream but does not fail the open.
    if (!notice.isEmpty())
        s.printError(notice);
    return true;
}

// The caller has asked whether an existing file may be replaced.
bool saveTable(Session& s, const QString& path, const CodeTable& table) {
    QString error;
    if (!SaveControllerCodeTable(path, table, &error)) {
        // The path is appended so the message says which file could not be saved.
        s.printError(error + QStringLiteral(": ") + path);
        return false;
    }
    return true;
}

int newTable(Session& s, const QString& path) {
    // A declined overwrite fails here without saving and without any further message.
    if (!ConfirmOverwrite(s, path) || !saveTable(s, path, CreateControllerCodeTable()))
        return ExitFailed;
    s.print(QStringLiteral("Nová šifrovací tabulka uložena do %1").arg(path));
    return ExitOk;
}

int showTable(Session& s, const QString& path) {
    CodeTable table{};
    if (!openTable(s, path, table))
        return ExitFailed;
    s.print(CodeTableToText(table));
    return ExitOk;
}

int defaultTable(Session& s, const QString& path) {
    if (!ConfirmOverwrite(s, path) || !saveTable(s, path, FactorySettings::current().codeTable))
        return ExitFailed;
    s.print(QStringLiteral("Výchozí šifrovací tabulka uložena do %1").arg(path));
    return ExitOk;
}

// The controller's record: from --list when given, else as a search would list it (factory
// password and code table) with its type asked on the bus. --code-table names the table the unit
// holds now and --password or --password-file its password.
std::optional<size_t> controllerRecord(Session& s, int id) {
    DeviceContext& ctx = s.context;
    const Options& o = s.options;
    std::optional<TSeznamZarizeni> record;
    // With --list the record is copied from that file, and the ID must be present in it.
    if (!o.listPath.isEmpty()) {
        UnitList list;
        if (loadUnitList(list, o.listPath, s.ui) != FileOutcome::Done)
            return std::nullopt;
        const std::optional<size_t> at = list.findId(id);
        if (!at) {
            s.printError(QStringLiteral("Jednotka %1 v seznamu %2 není").arg(id).arg(o.listPath));
            return std::nullopt;
        }
        record = list[*at];
    } else {
        // Without a list the type defaults to UnitArdelV1. Only the configurator asks the bus, so
        // a direct Ardel V1 USB link is assumed to be V1.
        int type = UnitArdelV1;
        if (s.link.adapterKind() == AdapterConfigurator) {
            type = s.bus.QueryUnitType(id);
            // A negative type is an error: a short on line D is reported apart from a unit that
            // does not answer.
            if (type < 0) {
                s.ui.showError(type == BusShortOnLineD
                                   ? QStringLiteral("Zkrat na lince D")
                                   : QStringLiteral("Zařízení s číslem %1 neodpovídá").arg(id));
                return std::nullopt;
            }
        }
        // This throwaway list only builds a record the way a search would, with the factory
        // password and code table.
        UnitList found;
        record = found.appendFoundUnit(id, type);
    }
    // --code-table replaces the table the record would otherwise use to talk to the unit.
    if (!o.codeTablePath.isEmpty() && !openTable(s, o.codeTablePath, record->codeTable))
        return std::nullopt;
    std::optional<QString> password;
    if (!GivenPassword(s, password))
        return std::nullopt;
    // The record's password is replaced only when a password was given.
    if (password)
        record->password = *password;
    // The list is cleared so the record stands alone at index 0, which is the index returned.
    ctx.units.clear();
    ctx.units.append(*record);
    return 0;
}

// Hides the progress line however the transfer ends; the block loops run while it is shown.
struct ProgressShown {
    // Because the destructor hides the progress line, every return after construction hides it,
    // including those through failed().
    explicit ProgressShown(Progress& p) : progress(p) { progress.show(); }
    ~ProgressShown() { progress.hide(); }
    Progress& progress;
};

int transfer(Session& s, const QString& idText, const QString& path, bool write) {
    // A bad ID is a usage error, reported before any file or adapter is touched.
    const std::optional<int> parsedId = ParseUnitId(idText);
    if (!parsedId) {
        s.printError(QStringLiteral("ID jednotky musí být číslo 1-254"));
        return ExitUsage;
    }
    const int id = *parsedId;
    CodeTable table{};
    // A write loads its source table before the adapter opens, and a read asks about overwriting
    // first, so a bad file or a refusal never reaches the bus.
    if (write) {
        if (!openTable(s, path, table))
            return ExitFailed;
    } else if (!ConfirmOverwrite(s, path)) {
        return ExitFailed;
    }
    if (!s.openAdapter()) {
        if (!s.devices.infoText().isEmpty())
            s.printError(s.devices.infoText());
        return ExitFailed;
    }
    const int kind = s.link.adapterKind();
    // Only the configurator and the Ardel V1 USB adapter can carry this transfer.
    if (kind != AdapterConfigurator && kind != AdapterArdelV1Usb) {
        s.ui.showError(
            QStringLiteral("Vybraný hardware není podporován pro tuto akci.\r\nVyberte správný hardware."));
        return ExitFailed;
    }
    const std::optional<size_t> index = controllerRecord(s, id);
    if (!index)
        return ExitFailed;
    const int type = s.context.units[*index].type;
    // Only the two Ardel controller types pass; UnitArdel2015 selects the V2 protocol and
    // UnitArdelV1 selects V1.
    if (type != UnitArdelV1 && type != UnitArdel2015) {
        s.ui.showError(QStringLiteral("Zařízení není typ %1. DType=%2")
                           .arg(UnitTypeName(UnitArdelV1), UnitTypeIdentifier(type)));
        return ExitFailed;
    }
    const ControllerVersion version = type == UnitArdel2015 ? ControllerVersion::V2 : ControllerVersion::V1;

    // A run leaves no controller in configuration mode behind it.
    s.context.options.autoEnd = true;
    ControllerCodeTableOverBus bus(s.context, *index);
    // Any request to switch encryption off is refused with a hint, and the handler returns false.
    bus.switchOff = [&](bool) {
        s.printError(QStringLiteral("Šifrování jednotky vypněte zápisem konfigurace v okně jednotky"));
        return false;
    };
    // A refused login ends the transfer without a message box; a terminal user is told.
    bool spoke = false;
    // While set, this hook marks that a message was raised, so failed() knows whether the user has
    // already been told something.
    s.ui.intercept = [&](MessageKind, const QString&) {
        spoke = true;
        return false;
    };
    // Clears the hook and prints the generic full-access message only when no other message was
    // raised.
    auto failed = [&] {
        s.ui.intercept = nullptr;
        if (!spoke)
            s.printError(QStringLiteral(
                             "Šifrovací tabulku jednotky %1 se nepodařilo %2: jednotka nedala úplný přístup")
                             .arg(id)
                             .arg(write ? QStringLiteral("zapsat") : QStringLiteral("přečíst")));
        return ExitFailed;
    };
    ProgressShown shown(s.ui.progress());
    if (!write) {
        if (!ReadControllerCodeTable(bus, s.ui, version, kind, true, table))
            return failed();
        // The hook is cleared as soon as the transfer succeeds, so later messages are not counted
        // against it.
        s.ui.intercept = nullptr;
        if (!saveTable(s, path, table))
            return ExitFailed;
        s.print(QStringLiteral("Šifrovací tabulka jednotky %1 uložena do %2").arg(id).arg(path));
        return ExitOk;
    }
    const bool written = version == ControllerVersion::V1
                             ? WriteV1ControllerCodeTable(bus, s.ui, kind, table)
                             : WriteV2ControllerCodeTable(bus, s.ui, false, table);
    // A V2 controller leaves configuration mode after the write whether it succeeded or not, and
    // before any failure is reported.
    if (version == ControllerVersion::V2)
        bus.endConfig();
    if (!written)
        return failed();
    s.ui.intercept = nullptr;
    // From now on the unit answers only to the new table.
    s.context.units[*index].codeTable = table;
    s.context.currentCodeTable = table;
    s.print(QStringLiteral("Šifrovací tabulka ze souboru %1 zapsána do jednotky %2").arg(path).arg(id));
    return ExitOk;
}

int codetable(Session& s, const QStringList& args) {
    const QString sub = args.value(0);
    // Any other shape of arguments falls through to the usage message.
    if (args.size() == 2) {
        if (sub == QLatin1String("new"))
            return newTable(s, args[1]);
        if (sub == QLatin1String("show"))
            return showTable(s, args[1]);
        if (sub == QLatin1String("default"))
            return defaultTable(s, args[1]);
    } else if (args.size() == 3 && (sub == QLatin1String("read") || sub == QLatin1String("write"))) {
        return transfer(s, args[1], args[2], sub == QLatin1String("write"));
    }
    s.printError(kUsage);
    return ExitUsage;
}

constexpr Command kCommands[] = {
    {"codetable", "new|show|default SOUBOR | read|write ID SOUBOR",
     "šifrovací tabulky (soubory .CodeTable, 256 bajtů, čitelné jen pro vlastníka):\n"
     "      new SOUBOR       nová náhodná tabulka\n"
     "      show SOUBOR      vypíše tabulku jako 512 šestnáctkových číslic na jednom řádku\n"
     "                       (hodnota klíče CodeTable v souborech nastavení)\n"
     "      default SOUBOR   uloží výchozí tabulku, se kterou jednotky přicházejí\n"
     "      read ID SOUBOR   přečte tabulku řídicí jednotky Ardel na sběrnici\n"
     "      write ID SOUBOR  zapíše tabulku ze souboru do řídicí jednotky Ardel\n"
     "      Heslo a dosavadní tabulku jednotky bere z --list, --code-table, --password\n"
     "      nebo --password-file, jinak výchozí.",
     codetable},
};

} // namespace

std::span<const Command> CodeTableCommands() {
    return kCommands;
}

} // namespace vesk::cli
