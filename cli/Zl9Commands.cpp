#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/DeviceRun.h"
#include "cli/FieldCommands.h"
#include "cli/Session.h"
#include "link/UnitTypes.h"
#include "readers/zl9/Zl9Fields.h"
#include "readers/zl9/Zl9Operations.h"
#include "session/DeviceContext.h"

namespace vesk::cli {

namespace {

constexpr int kRestartWaitMs = 500;
const QString kZl9Usage = QStringLiteral("Použití: veskctl zl9 show ID | zl9 set ID POLOŽKA=HODNOTA...");
const QString kZl9PasswordKey = QStringLiteral("Heslo");

// The words of "set": a new ID apart, the settings onto the record. The password is not set here:
// a command line is seen by every user of the machine.
bool takeZl9Words(Session& s, const QStringList& words, TZL9& record, std::optional<int>& newId) {
    QStringList settings;
    for (const QString& word : words) {
        if (word.startsWith(kZl9PasswordKey + u'=', Qt::CaseInsensitive)) {
            s.printError(QStringLiteral("Heslo se na příkazové řádce nenastavuje"));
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
    return ApplyFieldWords(s, Zl9Fields(), settings, record, {QStringLiteral("ID")});
}

void printZl9(Session& s, int id, const TZL9& record) {
    s.print(QStringLiteral("ID=%1").arg(id));
    PrintFields(s, Zl9Fields(), record);
}

int zl9(Session& s, const QStringList& args) {
    const bool show = args.size() == 2 && args[0] == QLatin1String("show");
    const bool set = args.size() >= 3 && args[0] == QLatin1String("set");
    const std::optional<int> id = show || set ? ParseUnitId(args[1]) : std::nullopt;
    if (!id) {
        s.printError(kZl9Usage);
        return ExitUsage;
    }
    // The words are checked before anything is sent.
    TZL9 wanted;
    std::optional<int> newId;
    if (set && !takeZl9Words(s, args.mid(2), wanted, newId))
        return ExitUsage;
    if (!PrepareDeviceRun(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    const std::optional<size_t> index = UnitIndex(s, *id);
    if (!index)
        return FinishRun(s, false);
    if (ctx.units[*index].type != UnitZL9) {
        s.printError(QStringLiteral("Zařízení není typ ") + UnitTypeName(UnitZL9));
        return FinishRun(s, false);
    }
    const QString password = ReaderPassword(s, ctx.units[*index]);
    ctx.units[*index].password = password;
    TZL9 current;
    if (!ReadZl9(ctx, *index, password, current))
        return FinishRun(s, false);
    if (show) {
        printZl9(s, *id, current);
        return FinishRun(s, true);
    }
    // Fields not named keep what the unit holds.
    TZL9 written = current;
    takeZl9Words(s, args.mid(2), written, newId);
    if (newId && ctx.units.findId(*newId, *index)) {
        s.printError(QStringLiteral("Zařízení s tímto číslem již existuje"));
        return FinishRun(s, false);
    }
    // The record holds the new values only while they are being written; a failed write leaves the
    // unit as it was in the list.
    TSeznamZarizeni& unit = ctx.units[*index];
    const TSeznamZarizeni before = unit;
    unit.settings = std::make_unique<TZL9>(written);
    unit.password = written.Heslo;
    unit.name = written.Popis;
    unit.codeTable = written.CodeTable;
    if (newId)
        unit.id = *newId;
    ctx.unitListChanged();
    if (!WriteZl9(ctx, *index, before.id, password)) {
        ctx.units[*index] = before;
        ctx.unitListChanged();
        return FinishRun(s, false);
    }
    // The unit restarts after the write and does not listen meanwhile.
    ctx.clock.sleepMs(kRestartWaitMs);
    TZL9 back;
    if (!ReadZl9(ctx, *index, written.Heslo, back))
        return FinishRun(s, false);
    printZl9(s, ctx.units[*index].id, back);
    if (!(back == written)) {
        s.printError(QStringLiteral("Přečtené nastavení se liší od zapsaného"));
        return FinishRun(s, false);
    }
    return FinishRun(s, true);
}

constexpr Command kCommands[] = {
    {"zl9", "show ID | set ID POLOŽKA=HODNOTA...",
     "vypíše nebo nastaví jednotku ZL9 (položky a hodnoty jako v souboru .seznam, časy v desetinách\n"
     "      sekundy, dvojice relé jako jeden bajt B*16+A; heslo a číselný kód se nevypisují; set zapíše\n"
     "      a přečte zpět)",
     zl9},
};

} // namespace

std::span<const Command> Zl9Commands() {
    return kCommands;
}

} // namespace vesk::cli
