#include "base/NumberText.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/DeviceRun.h"
#include "cli/FieldCommands.h"
#include "cli/Session.h"
#include "link/UnitTypes.h"
#include "readers/readerinterface/ReaderInterfaceFields.h"
#include "readers/readerinterface/ReaderInterfaceOperations.h"
#include "readers/readerinterface/ReaderInterfaceService.h"
#include "session/DeviceContext.h"
#include "session/PrepareUnit.h"

namespace vesk::cli {

namespace {

constexpr int kRestartWaitMs = 500;
const QString kUsage =
    QStringLiteral("Použití: veskctl reader-interface show ID | set ID POLOŽKA=HODNOTA... | "
                   "test pins|serial1|serial2|piezo|relay|restart ID");

// The words of "set": a new ID and the name apart, the settings onto the record. The password is
// not set here: a command line is seen by every user of the machine.
bool takeSetWords(Session& s, const QStringList& words, TRozhraniCtecky& record, std::optional<int>& newId) {
    QStringList settings;
    for (const QString& word : words) {
        if (word.startsWith(QLatin1String("Popis="), Qt::CaseInsensitive)) {
            record.Popis = word.mid(6);
        } else if (word.startsWith(QLatin1String("ID="), Qt::CaseInsensitive)) {
            newId = ParseUnitId(word.mid(3));
            if (!newId) {
                s.printError(QStringLiteral("Chybně zadané ID (1-254)"));
                return false;
            }
        } else {
            settings << word;
        }
    }
    return ApplyFieldWords(s, ReaderInterfaceFields(), settings, record,
                           {QStringLiteral("ID"), QStringLiteral("Popis")});
}

void printInterface(Session& s, int id, const TRozhraniCtecky& record) {
    s.print(QStringLiteral("ID=%1").arg(id));
    s.print(QStringLiteral("Popis=") + record.Popis);
    PrintFields(s, ReaderInterfaceFields(), record);
}

int showOrSet(Session& s, const QStringList& args, bool set) {
    const std::optional<int> id = ParseUnitId(args.value(1));
    if (!id) {
        s.printError(kUsage);
        return ExitUsage;
    }
    // The words are checked before anything is sent.
    TRozhraniCtecky wanted;
    std::optional<int> newId;
    if (set && !takeSetWords(s, args.mid(2), wanted, newId))
        return ExitUsage;
    if (!PrepareDeviceRun(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    const std::optional<size_t> index = UnitIndex(s, *id);
    if (!index)
        return ExitFailed;
    if (ctx.units[*index].type != UnitReaderInterface) {
        s.printError(QStringLiteral("Zařízení není typ ") + UnitTypeName(UnitReaderInterface));
        return FinishRun(s, false);
    }
    const QString password = ReaderPassword(s, ctx.units[*index]);
    ctx.units[*index].password = password;
    TRozhraniCtecky current;
    if (!ReadInterface(ctx, *index, password, current))
        return FinishRun(s, false);
    if (!set) {
        printInterface(s, *id, current);
        return FinishRun(s, true);
    }
    // Fields not named keep what the unit holds.
    TRozhraniCtecky written = current;
    takeSetWords(s, args.mid(2), written, newId);
    if (newId && ctx.units.findId(*newId, *index)) {
        s.printError(QStringLiteral("Zařízení s tímto číslem již existuje"));
        return FinishRun(s, false);
    }
    // The record holds the new values only while they are being written; a failed write leaves the
    // unit as it was in the list. The password the unit knows now is also the one it keeps.
    TSeznamZarizeni& unit = ctx.units[*index];
    const TSeznamZarizeni before = unit;
    unit.settings = std::make_unique<TRozhraniCtecky>(written);
    unit.password = written.Heslo;
    unit.name = written.Popis;
    if (newId)
        unit.id = *newId;
    ctx.unitListChanged();
    if (!WriteInterface(ctx, *index, before.id, password)) {
        ctx.units[*index] = before;
        ctx.unitListChanged();
        return FinishRun(s, false);
    }
    // The unit restarts after the write and does not listen meanwhile.
    ctx.clock.sleepMs(kRestartWaitMs);
    TRozhraniCtecky back;
    if (!ReadInterface(ctx, *index, written.Heslo, back))
        return FinishRun(s, false);
    printInterface(s, ctx.units[*index].id, back);
    if (!(back == written)) {
        s.printError(QStringLiteral("Přečtené nastavení se liší od zapsaného"));
        return FinishRun(s, false);
    }
    return FinishRun(s, true);
}

// "test CHECK ID": the service window's checks. All but the relay need configuration mode, which
// the unit gives after its password; the relay goes without.
int test(Session& s, const QStringList& args) {
    static const QStringList checks = {QStringLiteral("pins"),    QStringLiteral("serial1"),
                                       QStringLiteral("serial2"), QStringLiteral("piezo"),
                                       QStringLiteral("relay"),   QStringLiteral("restart")};
    const std::optional<int> id = args.size() == 3 ? ParseUnitId(args[2]) : std::nullopt;
    const qsizetype check = checks.indexOf(args.value(1));
    if (!id || check < 0) {
        s.printError(kUsage);
        return ExitUsage;
    }
    if (!PrepareDeviceRun(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    const std::optional<size_t> index = UnitIndex(s, *id);
    if (!index)
        return ExitFailed;
    const QString name = checks[check];
    if (name == QLatin1String("relay"))
        return FinishRun(s, SwitchRelay(ctx, *id));
    QString password = ReaderPassword(s, ctx.units[*index]);
    if (!PrepareUnit(ctx, *id, UnitReaderInterface, password))
        return FinishRun(s, false);
    ctx.units[*index].password = password;
    ctx.ui.progress().hide();
    std::optional<QString> result;
    if (name == QLatin1String("pins"))
        result = RunPinTest(ctx, *id);
    else if (name == QLatin1String("serial1"))
        result = RunSerialTest(ctx, *id, SerialPort::FiveVolt);
    else if (name == QLatin1String("serial2"))
        result = RunSerialTest(ctx, *id, SerialPort::RS232);
    else if (name == QLatin1String("piezo"))
        result = RunPiezoTest(ctx, *id) ? std::optional<QString>(QStringLiteral("OK")) : std::nullopt;
    else
        result = ResetInterface(ctx, *id) ? std::optional<QString>(QStringLiteral("OK")) : std::nullopt;
    if (result)
        s.print(*result);
    // A check that found a fault fails the command, so that scripts see it.
    const bool passed = result && (*result == QLatin1String("OK") ||
                                   (name == QLatin1String("pins") && *result == PinTestText(0, 0, 0)));
    return FinishRun(s, passed);
}

int readerInterface(Session& s, const QStringList& args) {
    const QString sub = args.value(0);
    if (sub == QLatin1String("show") && args.size() == 2)
        return showOrSet(s, args, false);
    if (sub == QLatin1String("set") && args.size() >= 3)
        return showOrSet(s, args, true);
    if (sub == QLatin1String("test"))
        return test(s, args);
    s.printError(kUsage);
    return ExitUsage;
}

constexpr Command kCommands[] = {
    {"reader-interface",
     "show ID | set ID POLOŽKA=HODNOTA... | test pins|serial1|serial2|piezo|relay|restart ID",
     "vypíše nebo nastaví rozhraní čtečky (položky a hodnoty jako v souboru .seznam, časy v desetinách\n"
     "      sekundy, Bitrate v bit/s, dále ID a Popis; set zapíše a přečte zpět) nebo spustí jeho\n"
     "      servisní test (nalezená závada vrátí chybu)",
     readerInterface},
};

} // namespace

std::span<const Command> ReaderInterfaceCommands() {
    return kCommands;
}

} // namespace vesk::cli
