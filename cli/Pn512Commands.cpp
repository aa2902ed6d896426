#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/DeviceRun.h"
#include "cli/FieldCommands.h"
#include "cli/Session.h"
#include "link/UnitTypes.h"
#include "readers/pn512/Pn512Fields.h"
#include "readers/pn512/Pn512Operations.h"
#include "readers/pn512/Pn512Service.h"
#include "session/DeviceContext.h"
#include "session/PrepareUnit.h"

namespace vesk::cli {

namespace {

constexpr int kRestartWaitMs = 500;
const QString kUsage =
    QStringLiteral("Použití: veskctl pn512 show ID | set ID POLOŽKA=HODNOTA... | selftest ID");
const QString kPasswordKey = QStringLiteral("Heslo");

// The words of "set": a new ID apart, the settings onto the record. The password is not set here:
// a command line is seen by every user of the machine.
bool takeSetWords(Session& s, const QStringList& words, TCteckaPN512& record, std::optional<int>& newId) {
    QStringList settings;
    for (const QString& word : words) {
        if (word.startsWith(kPasswordKey + u'=', Qt::CaseInsensitive)) {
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
    if (!ApplyFieldWords(s, Pn512Fields(), settings, record, {QStringLiteral("ID")}))
        return false;
    // A value set here is the one to write, whatever the unit held.
    for (const QString& word : settings) {
        if (word.startsWith(QLatin1String("AutoOpen="), Qt::CaseInsensitive))
            record.autoOpenKnown = true;
        if (word.startsWith(QLatin1String("ZmenaLED="), Qt::CaseInsensitive))
            record.zmenaLedKnown = true;
    }
    return true;
}

// The settings without the password, which is not shown.
void printPn512(Session& s, int id, const TCteckaPN512& record) {
    s.print(QStringLiteral("ID=%1").arg(id));
    for (const auto& f : Pn512Fields().fields())
        if (f.key != kPasswordKey)
            s.print(f.key + u'=' + Pn512Fields().storedText(f, record));
}

std::optional<size_t> pn512Unit(Session& s, int id) {
    const std::optional<size_t> index = UnitIndex(s, id);
    if (index && s.context.units[*index].type != UnitPN512) {
        s.printError(QStringLiteral("Zařízení není typ ") + UnitTypeName(UnitPN512));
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
    TCteckaPN512 wanted;
    std::optional<int> newId;
    if (set && !takeSetWords(s, args.mid(2), wanted, newId))
        return ExitUsage;
    if (!PrepareDeviceRun(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    const std::optional<size_t> index = pn512Unit(s, *id);
    if (!index)
        return FinishRun(s, false);
    const QString password = ReaderPassword(s, ctx.units[*index]);
    ctx.units[*index].password = password;
    TCteckaPN512 current;
    if (!ReadPN512(ctx, *index, password, current))
        return FinishRun(s, false);
    if (!set) {
        printPn512(s, *id, current);
        return FinishRun(s, true);
    }
    // Fields not named keep what the unit holds.
    TCteckaPN512 written = current;
    takeSetWords(s, args.mid(2), written, newId);
    if (newId && ctx.units.findId(*newId, *index)) {
        s.printError(QStringLiteral("Zařízení s tímto číslem již existuje"));
        return FinishRun(s, false);
    }
    // The record holds the new values only while they are being written; a failed write leaves the
    // unit as it was in the list.
    TSeznamZarizeni& unit = ctx.units[*index];
    const TSeznamZarizeni before = unit;
    unit.settings = std::make_unique<TCteckaPN512>(written);
    unit.password = written.Heslo;
    unit.name = written.Popis;
    unit.codeTable = written.CodeTable;
    if (newId)
        unit.id = *newId;
    ctx.unitListChanged();
    if (!WritePN512(ctx, *index, before.id, password)) {
        ctx.units[*index] = before;
        ctx.unitListChanged();
        return FinishRun(s, false);
    }
    if (newId)
        ctx.clock.sleepMs(kRestartWaitMs); // the reader restarts to take its new ID
    TCteckaPN512 back;
    if (!ReadPN512(ctx, *index, written.Heslo, back))
        return FinishRun(s, false);
    printPn512(s, ctx.units[*index].id, back);
    if (!(back == written)) {
        s.printError(QStringLiteral("Přečtené nastavení se liší od zapsaného"));
        return FinishRun(s, false);
    }
    return FinishRun(s, true);
}

// "selftest ID": the service window's guided test, its lines as they come. A step that failed fails
// the command, so that scripts see it.
int selfTest(Session& s, const QStringList& args) {
    const std::optional<int> id = args.size() == 2 ? ParseUnitId(args[1]) : std::nullopt;
    if (!id) {
        s.printError(kUsage);
        return ExitUsage;
    }
    if (!PrepareDeviceRun(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    const std::optional<size_t> index = pn512Unit(s, *id);
    if (!index)
        return FinishRun(s, false);
    QString password = ReaderPassword(s, ctx.units[*index]);
    if (!PrepareUnit(ctx, *id, UnitPN512, password))
        return FinishRun(s, false);
    ctx.units[*index].password = password;
    ctx.ui.progress().hide();
    QString line;
    bool failed = false;
    Pn512TestLog log;
    log.append = [&](const QString& text, Pn512LogFormat f) {
        line += text;
        failed = failed || f == Pn512LogFormat::Selhalo || f == Pn512LogFormat::Chyba ||
                 text == QLatin1String("[Chyba]");
    };
    bool started = false; // the first step's new line comes before anything was written
    log.newLine = [&] {
        if (started || !line.isEmpty())
            s.print(line);
        started = true;
        line.clear();
    };
    const bool ran = RunPn512SelfTest(ctx, *id, log);
    if (!line.isEmpty())
        s.print(line);
    return FinishRun(s, ran && !failed);
}

int pn512(Session& s, const QStringList& args) {
    const QString sub = args.value(0);
    if (sub == QLatin1String("show") && args.size() == 2)
        return showOrSet(s, args, false);
    if (sub == QLatin1String("set") && args.size() >= 3)
        return showOrSet(s, args, true);
    if (sub == QLatin1String("selftest"))
        return selfTest(s, args);
    s.printError(kUsage);
    return ExitUsage;
}

constexpr Command kCommands[] = {
    {"pn512", "show ID | set ID POLOŽKA=HODNOTA... | selftest ID",
     "vypíše nebo nastaví čtečku PN512 (položky a hodnoty jako v souboru .seznam, bez hesla, dále ID,\n"
     "      ZmenaLED a AutoOpen; set zapíše a přečte zpět) nebo spustí její servisní test (selhaný krok\n"
     "      vrátí chybu)",
     pn512},
};

} // namespace

std::span<const Command> Pn512Commands() {
    return kCommands;
}

} // namespace vesk::cli
