#include "session/DeviceContext.h"
#include "base/IniFile.h"
#include "session/Login.h"
#include "shell/ShellOperations.h"
#include "unitlist/UnitListFile.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "link/AdapterKinds.h"
#include "link/ArdelDirectLink.h"
#include "link/UnitTypes.h"
#include "cipher/CodeTableFile.h"
#include "units/rt37/Rt37Operations.h"
#include "units/rt37/Rt37UnitType.h"
#include "controllers/ControllerAccess.h"
#include "session/PrepareUnit.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace vesk::cli {

namespace {

constexpr int kDefaultLevel = 5;
constexpr int kRestartWaitMs = 500;

// Decimal, or hexadecimal with "0x" or "$"; a leading zero is no octal.
bool parseNumber(const QString& text, int& value) {
    int64_t v = 0;
    if (!IniFile::parseInteger(text.trimmed(), v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool parseId(const QString& text, int& id) {
    return parseNumber(text, id) && id >= UnitList::kMinId && id <= UnitList::kMaxId;
}

// The run's settings from the options, the saved list, then the adapter.
bool prepare(Session& s) {
    DeviceContext& ctx = s.context;
    const Options& o = s.options;
    if (o.partsGiven) {
        ctx.options.config = o.config;
        ctx.options.cards = o.cards;
        ctx.options.records = o.records;
    }
    ctx.options.autoEnd = o.autoEnd;
    ctx.options.stopOnError = !o.noStop;
    if (!o.passwordFile.isEmpty()) {
        QFile f(o.passwordFile);
        if (!f.open(QIODevice::ReadOnly)) {
            s.printError(QStringLiteral("Soubor %1 nelze číst: %2").arg(o.passwordFile, f.errorString()));
            return false;
        }
        ctx.currentPassword =
            QString::fromUtf8(f.readLine(1024)).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    }
    if (!o.password.isEmpty())
        ctx.currentPassword = o.password;
    if (!o.codeTablePath.isEmpty()) {
        QString error;
        if (!LoadCodeTableFile(o.codeTablePath, ctx.currentCodeTable, &error)) {
            s.printError(error);
            return false;
        }
    }
    if (!o.listPath.isEmpty() && loadUnitList(ctx.units, o.listPath, ctx.ui) != FileOutcome::Done)
        return false;
    if (!s.openAdapter()) {
        if (!s.devices.infoText().isEmpty())
            s.printError(s.devices.infoText());
        return false;
    }
    return true;
}

bool passwordGiven(const Session& s) {
    return !s.options.password.isEmpty() || !s.options.passwordFile.isEmpty();
}

// Saves the list when -o asked for it; false when that failed.
bool saveIfAsked(Session& s) {
    if (s.options.outputPath.isEmpty())
        return true;
    return saveUnitList(s.context.units, s.options.outputPath, s.context.ui) == FileOutcome::Done;
}

int finish(Session& s, bool ok) {
    const bool saved = saveIfAsked(s);
    return ok && saved ? ExitOk : ExitFailed;
}

void printList(Session& s) {
    for (const QString& line : s.context.units.lines())
        s.print(line);
}

void printOutcomes(Session& s, const std::vector<UnitOutcome>& outcomes, const char* done,
                   const char* notDone) {
    for (const UnitOutcome& o : outcomes) {
        const QString line =
            o.index < s.context.units.size() ? unitListLine(s.context.units[o.index]) : QString::number(o.id);
        s.print(line + QStringLiteral(": ") + QString::fromUtf8(o.done ? done : notDone));
    }
}

std::vector<size_t> allIndexes(const UnitList& units) {
    std::vector<size_t> v(units.size());
    std::iota(v.begin(), v.end(), size_t{0});
    return v;
}

// The list indexes of the IDs named, all when none is; false when an ID is bad or not listed.
bool indexesOf(Session& s, const QStringList& ids, std::vector<size_t>& out) {
    if (ids.isEmpty()) {
        out = allIndexes(s.context.units);
        return true;
    }
    for (const QString& text : ids) {
        int id = 0;
        if (!parseId(text, id)) {
            s.printError(QStringLiteral("Chybné ID %1 (1-254)").arg(text));
            return false;
        }
        const auto index = s.context.units.findId(id);
        if (!index) {
            s.printError(QStringLiteral("Jednotka %1 není v seznamu").arg(id));
            return false;
        }
        out.push_back(*index);
    }
    return true;
}

// "Prohledat" as the main window runs it, with the result of the search and of every read.
bool searchAndRead(Session& s) {
    DeviceContext& ctx = s.context;
    if (ctx.link.adapterKind() != AdapterConfigurator) {
        return StepSearchAndRead(ctx);
    }
    if (!FastSearch(ctx, 1, 255))
        return false;
    ctx.clock.sleepMs(500);
    const auto all = allIndexes(ctx.units);
    const auto outcomes = ReadUnits(ctx, false, all);
    return std::all_of(outcomes.begin(), outcomes.end(), [](const UnitOutcome& o) { return o.done; });
}

int search(Session& s, const QStringList& args) {
    if (!args.isEmpty()) {
        s.printError(QStringLiteral("Použití: veskctl search [--fast|--step] [-o SOUBOR.seznam]"));
        return ExitUsage;
    }
    if (!prepare(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    bool ok = false;
    if (s.options.fast) {
        ok = FastSearch(ctx, 1, 255);
    } else if (s.options.step) {
        ok = StepSearchAndRead(ctx);
    } else {
        ok = searchAndRead(s);
    }
    printList(s);
    return finish(s, ok);
}

bool allDone(const std::vector<UnitOutcome>& outcomes) {
    return std::all_of(outcomes.begin(), outcomes.end(), [](const UnitOutcome& o) { return o.done; });
}

int read(Session& s, const QStringList& args) {
    if (!prepare(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    const bool listed = !ctx.units.empty();
    if (!listed) {
        // Nothing listed yet: the bus is searched first, as "Prohledat" does.
        if (ctx.link.adapterKind() != AdapterConfigurator) {
            const bool ok = StepSearchAndRead(ctx);
            printList(s);
            return finish(s, ok);
        }
        if (!FastSearch(ctx, 1, 255))
            return finish(s, false);
        ctx.clock.sleepMs(500);
    }
    std::vector<size_t> indexes;
    if (!indexesOf(s, args, indexes))
        return ExitUsage;
    const auto outcomes = ReadUnits(ctx, listed, indexes);
    printOutcomes(s, outcomes, "přečteno", "nepřečteno");
    return finish(s, allDone(outcomes));
}

int write(Session& s, const QStringList& args) {
    if (!prepare(s))
        return ExitFailed;
    if (s.context.units.empty()) {
        s.printError(QStringLiteral("Zápis potřebuje seznam jednotek: --list SOUBOR.seznam"));
        return ExitUsage;
    }
    std::vector<size_t> indexes;
    if (!indexesOf(s, args, indexes))
        return ExitUsage;
    const auto outcomes = WriteUnits(s.context, indexes);
    printOutcomes(s, outcomes, "zapsáno", "nezapsáno");
    return finish(s, allDone(outcomes));
}

// The list index of a unit: listed, or asked for its type and listed now.
std::optional<size_t> unitIndex(Session& s, int id) {
    DeviceContext& ctx = s.context;
    if (const auto index = ctx.units.findId(id))
        return index;
    ctx.link.purge();
    // A controller reached directly answers for itself, not through the configurator.
    const int kind = ctx.link.adapterKind();
    const bool direct = kind == AdapterArdel2015Usb || kind == AdapterBluetooth;
    const int type =
        direct ? ArdelLink(ctx.link, ctx.bus, ctx.ui).ArdelQueryType(id) : ctx.bus.QueryUnitType(id);
    if (type < 0) {
        s.printError(type == BusShortOnLineD ? QStringLiteral("Zkrat na lince D")
                                             : QStringLiteral("Zařízení s číslem %1 neodpovídá").arg(id));
        return std::nullopt;
    }
    if (!IsHandledUnitType(type)) {
        s.printError(QStringLiteral("Zařízení s číslem %1 je typu %2, ten program neupravuje")
                         .arg(id)
                         .arg(UnitTypeName(type)));
        return std::nullopt;
    }
    TSeznamZarizeni& unit = ctx.units.appendFoundUnit(id, type);
    if (kind == AdapterBluetooth)
        unit.btAddress = s.bluetoothAddress();
    return ctx.units.size() - 1;
}

int login(Session& s, const QStringList& args) {
    int id = 0;
    if (args.size() != 1 || !parseId(args[0], id)) {
        s.printError(QStringLiteral("Použití: veskctl login ID [--level R] (ID 1-254)"));
        return ExitUsage;
    }
    if (!prepare(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    const std::optional<size_t> index = unitIndex(s, id);
    if (!index)
        return ExitFailed;
    TSeznamZarizeni& unit = ctx.units[*index];
    if (passwordGiven(s))
        unit.password = ctx.currentPassword;
    const int required = s.options.level.value_or(kDefaultLevel);
    Progress& progress = ctx.ui.progress();
    bool granted = false;
    int level = 0;
    if (unit.type == UnitArdelV1 || unit.type == UnitArdel2015) {
        progress.show();
        granted = GetRights(ctx, *index, required);
        level = ctx.accessLevel();
    } else {
        QString password = unit.password.isEmpty() ? ctx.currentPassword : unit.password;
        if (PrepareUnit(ctx, id, unit.type, password)) {
            ctx.units[*index].password = password;
            level = ReaderLogin(ctx, id, password, true);
            granted = level > 0;
        }
    }
    progress.hide();
    s.print(DeviceContext::accessLevelText(level));
    return finish(s, granted);
}

int endConfig(Session& s, const QStringList& args) {
    if (!args.isEmpty()) {
        s.printError(QStringLiteral("Příkaz end-config nemá argumenty"));
        return ExitUsage;
    }
    if (!prepare(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    // Without a saved list the configurator finds the units first.
    if (ctx.units.empty() && ctx.link.adapterKind() == AdapterConfigurator && !FastSearch(ctx, 1, 255))
        return finish(s, false);
    const bool ok = EndConfigAllUnits(ctx);
    s.print(DeviceContext::accessLevelText(ctx.accessLevel()));
    return finish(s, ok);
}

// --- RT37 -----------------------------------------------------------------------------------

struct FieldPrinter {
    Session& s;
    void integer(const QString& key, int32_t value, int32_t) {
        s.print(QStringLiteral("%1=%2").arg(key).arg(value));
    }
};

struct FieldRange {
    const char* key;
    int32_t TCteckaRT37::*field;
    int min;
    int max;
};

// The window's ranges, in the record's own units (times in tenths of a second).
constexpr FieldRange kRt37Fields[] = {
    {"TargetID", &TCteckaRT37::TargetID, 0, 255}, {"CasZakmitu", &TCteckaRT37::CasZakmitu, 1, 255},
    {"Config1", &TCteckaRT37::Config1, 0, 31},    {"AutoOpen", &TCteckaRT37::AutoOpen, 0, 255},
    {"CasRele", &TCteckaRT37::CasRele, 0, 255},   {"sndAutoOpen", &TCteckaRT37::sndAutoOpen, 0, 255},
    {"sndOpen", &TCteckaRT37::sndOpen, 0, 255},   {"DefaultLED", &TCteckaRT37::DefaultLED, 0, 255},
};

// FIELD=VALUE words onto the record (and a new ID); false after saying what is wrong.
bool applyFields(Session& s, const QStringList& words, TCteckaRT37& record, std::optional<int>& newId) {
    for (const QString& word : words) {
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        const QString key = word.left(eq);
        int value = 0;
        const bool ok = eq > 0 && parseNumber(word.mid(eq + 1), value);
        if (key.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) {
            if (!ok || !Rt37IdValid(value)) {
                s.printError(Rt37BadIdText());
                return false;
            }
            newId = value;
            continue;
        }
        const FieldRange* range = nullptr;
        for (const FieldRange& f : kRt37Fields)
            if (key.compare(QLatin1String(f.key), Qt::CaseInsensitive) == 0)
                range = &f;
        if (!range) {
            s.printError(QStringLiteral("Neznámá položka %1 (ID, TargetID, CasZakmitu, Config1, AutoOpen, "
                                        "CasRele, sndAutoOpen, sndOpen, DefaultLED)")
                             .arg(word));
            return false;
        }
        if (!ok || value < range->min || value > range->max) {
            s.printError(QStringLiteral("Chyba - %1 (%2-%3)")
                             .arg(QLatin1String(range->key))
                             .arg(range->min)
                             .arg(range->max));
            return false;
        }
        record.*(range->field) = value;
    }
    return true;
}

void printRt37(Session& s, int id, const TCteckaRT37& record) {
    s.print(QStringLiteral("ID=%1").arg(id));
    FieldPrinter printer{s};
    visitRt37Keys(printer, record);
}

int rt37(Session& s, const QStringList& args) {
    const QString usage = QStringLiteral("Použití: veskctl rt37 show ID | rt37 set ID POLOŽKA=HODNOTA...");
    int id = 0;
    const bool show = args.size() == 2 && args[0] == QLatin1String("show");
    const bool set = args.size() >= 3 && args[0] == QLatin1String("set");
    if ((!show && !set) || !parseId(args[1], id)) {
        s.printError(usage);
        return ExitUsage;
    }
    TCteckaRT37 wanted;
    std::optional<int> newId;
    if (set && !applyFields(s, args.mid(2), wanted, newId))
        return ExitUsage;
    if (!prepare(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    const std::optional<size_t> index = unitIndex(s, id);
    if (!index)
        return ExitFailed;
    TCteckaRT37 current;
    if (!ReadRt37(ctx, *index, current))
        return finish(s, false);
    if (show) {
        printRt37(s, id, current);
        return finish(s, true);
    }
    // Fields not named keep what the unit holds.
    std::optional<int> ignored;
    applyFields(s, args.mid(2), current, ignored);
    if (newId && ctx.units.findId(*newId, *index)) {
        s.printError(QStringLiteral("Zařízení s tímto číslem již existuje"));
        return finish(s, false);
    }
    TSeznamZarizeni& unit = ctx.units[*index];
    const int oldId = unit.id;
    unit.settings = std::make_unique<TCteckaRT37>(current);
    if (newId)
        unit.id = *newId;
    ctx.unitListChanged();
    if (!WriteRt37(ctx, *index, oldId))
        return finish(s, false);
    // The unit restarts after the write and does not listen meanwhile.
    ctx.clock.sleepMs(kRestartWaitMs);
    TCteckaRT37 back;
    if (!ReadRt37(ctx, *index, back))
        return finish(s, false);
    printRt37(s, ctx.units[*index].id, back);
    if (!(back == current)) {
        s.printError(QStringLiteral("Přečtené nastavení se liší od zapsaného"));
        return finish(s, false);
    }
    return finish(s, true);
}

constexpr Command kCommands[] = {
    {"search", "[--fast|--step] [-o SOUBOR.seznam]", "prohledá sběrnici (a přečte nalezené jednotky)",
     search},
    {"read", "[ID...] [-o SOUBOR.seznam]", "přečte jednotky ze seznamu (bez --list nejdřív hledá)", read},
    {"write", "[ID...] --list SOUBOR.seznam", "zapíše jednotky ze seznamu", write},
    {"login", "ID [--level R]", "přihlásí se k jednotce a vypíše úroveň přístupu", login},
    {"end-config", "", "ukončí konfigurační režim všech jednotek", endConfig},
    {"rt37", "show ID | set ID POLOŽKA=HODNOTA...", "vypíše nebo nastaví čtečku RT37", rt37},
};

} // namespace

std::span<const Command> DeviceCommands() {
    return kCommands;
}

} // namespace vesk::cli
