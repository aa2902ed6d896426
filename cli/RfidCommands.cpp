/*
 * Implements the "rfid" command. Show and set go through the shared reader-settings template, set
 * up for the RFID record. Recover checks the ID and the unit type, then clears the reader's access
 * data through ClearRfidAccess.
 */
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/DeviceRun.h"
#include "cli/ReaderSettingsCommand.h"
#include "cli/Session.h"
#include "link/UnitTypes.h"
#include "readers/rfid/RfidFields.h"
#include "readers/rfid/RfidOperations.h"
#include "session/DeviceContext.h"

namespace vesk::cli {

namespace {

const QString kUsage =
    QStringLiteral("Použití: veskctl rfid show ID | set ID POLOŽKA=HODNOTA... | recover ID");

const ReaderSettingsCommand<TCteckaRFID>& rfidSettings() {
    // Never with a zero wait, so no pause follows a write. False leaves the unit list's code table
    // untouched, and the empty function means no extra step after the words.
    static const ReaderSettingsCommand<TCteckaRFID> command{
        UnitRfidReader,
        kUsage,
        &RfidFields,
        [](DeviceContext& ctx, size_t index, const QString& password, TCteckaRFID& out) {
            return ReadRfid(ctx, index, password, out);
        },
        [](DeviceContext& ctx, size_t index, int oldId, const QString& password) {
            return WriteRfid(ctx, index, oldId, password);
        },
        ReaderSettingsCommand<TCteckaRFID>::Restart::Never,
        0,
        false,
        {}};
    return command;
}

// Gives no index when UnitIndex finds none or the type differs; only the type mismatch is reported
// here.
std::optional<size_t> rfidUnit(Session& s, int id) {
    const std::optional<size_t> index = UnitIndex(s, id);
    if (index && s.context.units[*index].type != UnitRfidReader) {
        s.printError(QStringLiteral("Zařízení není typ ") + UnitTypeName(UnitRfidReader));
        return std::nullopt;
    }
    return index;
}

// "recover ID": the access recovery; the programming jumper must join pins 3 and 4 of J1.
int recover(Session& s, const QStringList& args) {
    // Exactly the ID must follow "recover", or the usage text is printed before anything is sent.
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
    // No password is taken; the clearing's result alone decides the run.
    return FinishRun(s, ClearRfidAccess(s.context, *index));
}

int rfid(Session& s, const QStringList& args) {
    const QString sub = args.value(0);
    // Show takes exactly the ID, and set needs at least one setting.
    if (sub == QLatin1String("show") && args.size() == 2)
        return RunReaderSettings(s, rfidSettings(), args, false);
    if (sub == QLatin1String("set") && args.size() >= 3)
        return RunReaderSettings(s, rfidSettings(), args, true);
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
