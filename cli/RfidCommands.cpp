#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/DeviceRun.h"
#include "cli/FieldCommands.h"
#include "cli/Session.h"
#include "link/UnitTypes.h"
#include "readers/rfid/RfidFields.h"
#include "readers/rfid/RfidOperations.h"
#include "session/DeviceContext.h"

namespace vesk::cli {

namespace {

const QString kUsage =
    QStringLiteral("Použití: veskctl rfid show ID | set ID POLOŽKA=HODNOTA... | recover ID");

// The words of "set": a new ID apart, the settings onto the record. The password is not set here:
// a command line is seen by every user of the machine.
bool takeRfidSetWords(Session& s, const QStringList& words, TCteckaRFID& record, std::optional<int>& newId) {
    QStringList settings;
    for (const QString& word : words) {
        if (word.startsWith(QLatin1String("Heslo="), Qt::CaseInsensitive)) {
            s.printError(QStringLiteral("Heslo se na příkazové řádce nezadává"));
            return false;
        }
        if (word.startsWith(QLatin1String("ID="), Qt::CaseInsensitive)) {
            newId = ParseUnitId(word.mid(3));
            if (!newId) {
                s.printError(QStringLiteral("Chybně zadané ID (1-254)"));
                return false;
            }
        } else {
            settings << word;
        }
    }
    return ApplyFieldWords(s, RfidFields(), settings, record, {QStringLiteral("ID")});
}

void printRfid(Session& s, int id, const TCteckaRFID& record) {
    s.print(QStringLiteral("ID=%1").arg(id));
    PrintFields(s, RfidFields(), record);
}

std::optional<size_t> rfidUnit(Session& s, int id) {
    const std::optional<size_t> index = UnitIndex(s, id);
    if (index && s.context.units[*index].type != UnitRfidReader) {
        s.printError(QStringLiteral("Zařízení není typ ") + UnitTypeName(UnitRfidReader));
        return std::nullopt;
    }
    return index;
}

int showOrSet(Session& s, const QStringList& args, bool set) {
    const std::optional<int> id = ParseUnitId(args.value(1));
    if (!id) {
        s.printError(kUsage);
        return ExitUsage;
    }
    // The words are checked before anything is sent.
    TCteckaRFID wanted;
    std::optional<int> newId;
    if (set && !takeRfidSetWords(s, args.mid(2), wanted, newId))
        return ExitUsage;
    if (!PrepareDeviceRun(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    const std::optional<size_t> index = rfidUnit(s, *id);
    if (!index)
        return FinishRun(s, false);
    const QString password = ReaderPassword(s, ctx.units[*index]);
    ctx.units[*index].password = password;
    TCteckaRFID current;
    if (!ReadRfid(ctx, *index, password, current))
        return FinishRun(s, false);
    if (!set) {
        printRfid(s, *id, current);
        return FinishRun(s, true);
    }
    // Fields not named keep what the unit holds.
    TCteckaRFID written = current;
    takeRfidSetWords(s, args.mid(2), written, newId);
    if (newId && ctx.units.findId(*newId, *index)) {
        s.printError(QStringLiteral("Zařízení s tímto číslem již existuje"));
        return FinishRun(s, false);
    }
    // The record holds the new values only while they are being written; a failed write leaves the
    // unit as it was in the list.
    TSeznamZarizeni& unit = ctx.units[*index];
    const TSeznamZarizeni before = unit;
    unit.settings = std::make_unique<TCteckaRFID>(written);
    unit.password = written.Heslo;
    unit.name = written.Popis;
    if (newId)
        unit.id = *newId;
    ctx.unitListChanged();
    if (!WriteRfid(ctx, *index, before.id, password)) {
        ctx.units[*index] = before;
        ctx.unitListChanged();
        return FinishRun(s, false);
    }
    TCteckaRFID back;
    if (!ReadRfid(ctx, *index, written.Heslo, back))
        return FinishRun(s, false);
    printRfid(s, ctx.units[*index].id, back);
    if (!(back == written)) {
        s.printError(QStringLiteral("Přečtené nastavení se liší od zapsaného"));
        return FinishRun(s, false);
    }
    return FinishRun(s, true);
}

// "recover ID": the access recovery; the programming jumper must join pins 3 and 4 of J1.
int recover(Session& s, const QStringList& args) {
    const std::optional<int> id = args.size() == 2 ? ParseUnitId(args[1]) : std::nullopt;
    if (!id) {
        s.printError(kUsage);
        return ExitUsage;
    }
    if (!PrepareDeviceRun(s))
        return ExitFailed;
    const std::optional<size_t> index = rfidUnit(s, *id);
    if (!index)
        return FinishRun(s, false);
    return FinishRun(s, ClearRfidAccess(s.context, *index));
}

int rfid(Session& s, const QStringList& args) {
    const QString sub = args.value(0);
    if (sub == QLatin1String("show") && args.size() == 2)
        return showOrSet(s, args, false);
    if (sub == QLatin1String("set") && args.size() >= 3)
        return showOrSet(s, args, true);
    if (sub == QLatin1String("recover"))
        return recover(s, args);
    s.printError(kUsage);
    return ExitUsage;
}

constexpr Command kCommands[] = {
    {"rfid", "show ID | set ID POLOŽKA=HODNOTA... | recover ID",
     "vypíše nebo nastaví čtečku RFID (položky a hodnoty jako v souboru .seznam, časy v desetinách\n"
     "      sekundy, PeriodaCtecky v desítkách ms, dále ID; set zapíše a přečte zpět) nebo s jumperem\n"
     "      na J1 (vývody 3 a 4) vymaže její šifrovací tabulku",
     rfid},
};

} // namespace

std::span<const Command> RfidCommands() {
    return kCommands;
}

} // namespace vesk::cli
