/*
 * Implements "rt37 show" and "rt37 set" without the shared reader-settings template. The ID range
 * comes from the RT37 code, and no password is used. Set checks its words on a blank record first,
 * then applies them again to the unit's current settings. It writes under the old ID, always waits
 * for the restart, reads the settings back and compares them with what was written.
 */
#include "base/NumberText.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/DeviceRun.h"
#include "cli/FieldCommands.h"
#include "cli/Session.h"
#include "session/DeviceContext.h"
#include "units/rt37/Rt37Fields.h"
#include "units/rt37/Rt37Operations.h"

namespace vesk::cli {

namespace {

// Waited after every successful write, whether or not the ID changed.
constexpr int kRestartWaitMs = 500;

// The words of "set": the new ID apart, the settings onto the record.
bool takeSetWords(Session& s, const QStringList& words, TCteckaRT37& record, std::optional<int>& newId) {
    QStringList settings;
    for (const QString& word : words) {
        if (!word.startsWith(QLatin1String("ID="), Qt::CaseInsensitive)) {
            settings << word;
            continue;
        }
        // parseInt and Rt37IdValid, not ParseUnitId, decide the range. Several ID= words each
        // overwrite newId, but any invalid one fails the set.
        newId = parseInt(QStringView(word).mid(3));
        if (!newId || !Rt37IdValid(*newId)) {
            s.printError(Rt37BadIdText());
            return false;
        }
    }
    return ApplyFieldWords(s, Rt37Fields(), settings, record, {QStringLiteral("ID")});
}

void printRt37(Session& s, int id, const TCteckaRT37& record) {
    s.print(QStringLiteral("ID=%1").arg(id));
    PrintFields(s, Rt37Fields(), record);
}

int rt37(Session& s, const QStringList& args) {
    const QString usage = QStringLiteral("Použití: veskctl rt37 show ID | rt37 set ID POLOŽKA=HODNOTA...");
    // Show takes exactly the ID, and set needs at least one setting after it.
    const bool show = args.size() == 2 && args[0] == QLatin1String("show");
    const bool set = args.size() >= 3 && args[0] == QLatin1String("set");
    // args[1] is read only when show or set has already proved there are at least two words.
    const std::optional<int> id = show || set ? ParseUnitId(args[1]) : std::nullopt;
    if (!id) {
        s.printError(usage);
        return ExitUsage;
    }
    // The words are checked before anything is sent.
    TCteckaRT37 wanted;
    std::optional<int> newId;
    if (set && !takeSetWords(s, args.mid(2), wanted, newId))
        return ExitUsage;
    if (!PrepareDeviceRun(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    const std::optional<size_t> index = UnitIndex(s, *id);
    if (!index)
        return ExitFailed;
    TCteckaRT37 current;
    // The read uses no password, unlike the other reader commands.
    if (!ReadRt37(ctx, *index, current))
        return FinishRun(s, false);
    if (show) {
        printRt37(s, *id, current);
        return FinishRun(s, true);
    }
    // Fields not named keep what the unit holds.
    TCteckaRT37 written = current;
    // The result is ignored because the same words already passed on a blank record.
    takeSetWords(s, args.mid(2), written, newId);
    // A listed unit with the new ID stops the set before anything is sent.
    if (newId && ctx.units.findId(*newId, *index)) {
        s.printError(QStringLiteral("Zařízení s tímto číslem již existuje"));
        return FinishRun(s, false);
    }
    // The record holds the new values only while they are being written; a failed write leaves the
    // unit as it was in the list.
    TSeznamZarizeni& unit = ctx.units[*index];
    // A full copy, so a failed write can restore the list entry exactly.
    const TSeznamZarizeni before = unit;
    unit.settings = std::make_unique<TCteckaRT37>(written);
    if (newId)
        unit.id = *newId;
    ctx.unitListChanged();
    // The unit still answers to its old ID until this write takes effect.
    if (!WriteRt37(ctx, *index, before.id)) {
        ctx.units[*index] = before;
        ctx.unitListChanged();
        return FinishRun(s, false);
    }
    // The unit restarts after the write and does not listen meanwhile.
    ctx.clock.sleepMs(kRestartWaitMs);
    TCteckaRT37 back;
    // The read-back uses the list's ID, which is the new one after a change.
    if (!ReadRt37(ctx, *index, back))
        return FinishRun(s, false);
    printRt37(s, ctx.units[*index].id, back);
    // Written but different on the read-back still fails the command.
    if (!(back == written)) {
        s.printError(QStringLiteral("Přečtené nastavení se liší od zapsaného"));
        return FinishRun(s, false);
    }
    return FinishRun(s, true);
}

constexpr Command kCommands[] = {
    {"rt37", "show ID | set ID POLOŽKA=HODNOTA...",
     "vypíše nebo nastaví čtečku RT37 (položky a hodnoty jako v souboru .seznam, časy v desetinách\n"
     "      sekundy; set zapíše a přečte zpět)",
     rt37},
};

} // namespace

std::span<const Command> Rt37Commands() {
    return kCommands;
}

} // namespace vesk::cli
