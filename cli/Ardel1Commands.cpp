/*
 * Command-line handlers for version 1 access controllers: ardel1 shows a unit's settings, or sets
 * them or applies a preset to them, and cards reads, exports, writes or imports its card list or
 * names the last card presented. Each handler checks its arguments and any input file before
 * PrepareDeviceRun, then finds the unit through controllerIndex. Before a write it keeps a copy of
 * the unit record, which is put back when the write fails. Every path after the unit is found ends
 * in FinishRun with the outcome.
 */
#include "base/Utf8KeepingBytes.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/DeviceRun.h"
#include "cli/FieldCommands.h"
#include "cli/Session.h"
#include "controllers/CardListCsv.h"
#include "controllers/ardel1/ArdelV1Cards.h"
#include "controllers/ardel1/ArdelV1LastMedium.h"
#include "controllers/ardel1/ArdelV1Operations.h"
#include "controllers/ardel1/ArdelV1Presets.h"
#include "controllers/ardel1/ArdelV1Settings.h"
#include "link/UnitTypes.h"
#include "session/DeviceContext.h"

#include <QFile>
#include <QSaveFile>

namespace vesk::cli {

namespace {

// The controller named by its ID: listed, asked on the bus, or the one on the USB port.
std::optional<size_t> controllerIndex(Session& s, int id) {
    DeviceContext& ctx = s.context;
    std::optional<size_t> index = ctx.units.findId(id);
    // A unit not yet listed is added as a version 1 controller when the adapter is the version 1
    // USB link, with no bus lookup; it then takes the last index.
    if (!index && ctx.link.adapterKind() == AdapterArdelV1Usb) {
        ctx.units.appendFoundUnit(id, UnitArdelV1);
        index = ctx.units.size() - 1;
    }
    if (!index) {
        index = UnitIndex(s, id);
        // The description is what an enciphered read is checked against, and what the settings
        // keep as "Popis": a unit listed just now brings it from the bus.
        if (index && ctx.link.adapterKind() == AdapterConfigurator)
            if (const QString name = ctx.bus.ReadUnitName(id); !name.isEmpty())
                ctx.units[*index].name = name;
    }
    // A unit found by any route is refused unless its type is UnitArdelV1.
    if (index && ctx.units[*index].type != UnitArdelV1) {
        s.printError(QStringLiteral("Zařízení s číslem %1 není Přístupový systém v.1").arg(id));
        return std::nullopt;
    }
    return index;
}

void printSettings(Session& s, const TSeznamZarizeni& unit) {
    s.print(QStringLiteral("ID=%1").arg(unit.id));
    PrintFields(s, ArdelV1Fields(), unit.config);
}

// Reads the settings; with the bus the record gets them, with USB too (the unit's ID included).
bool readSettings(Session& s, size_t index) {
    s.ui.progress().show();
    return ReadV1Settings(s.context, index);
}

bool writeAndReport(Session& s, size_t index) {
    const V1SettingsWrite outcome = WriteV1Settings(s.context, index);
    if (const QString note = V1SettingsWriteNote(outcome); !note.isEmpty())
        s.printError(note);
    // NumbersOnly also counts as success; any other outcome, its note already printed, fails the
    // command.
    return outcome == V1SettingsWrite::Written || outcome == V1SettingsWrite::NumbersOnly;
}

int ardel1(Session& s, const QStringList& args) {
    const QString usage = QStringLiteral(
        "Použití: veskctl ardel1 show ID | ardel1 set ID POLOŽKA=HODNOTA... | ardel1 preset ID \"NÁZEV\"");
    const QString verb = args.value(0);
    // The verb fixes the argument count: show takes the ID only, preset exactly the ID and a name,
    // set the ID and at least one word; any other shape leaves id empty and prints the usage.
    const bool show = args.size() == 2 && verb == QLatin1String("show");
    const bool set = args.size() >= 3 && verb == QLatin1String("set");
    const bool preset = args.size() == 3 && verb == QLatin1String("preset");
    const std::optional<int> id = show || set || preset ? ParseUnitId(args[1]) : std::nullopt;
    if (!id) {
        s.printError(usage);
        return ExitUsage;
    }
    // The words and the preset's name are checked before anything is sent.
    TKonfigurace probe = DefaultV1Settings(*id, {}, {});
    // The words are tried on default settings, so a bad word stops the command before any adapter
    // is opened; the real settings take them again after the read.
    if (set && !ApplyFieldWords(s, ArdelV1Fields(), args.mid(2), probe))
        return ExitUsage;
    const V1Preset* chosen = preset ? FindV1Preset(args[2]) : nullptr;
    if (preset && !chosen) {
        s.printError(QStringLiteral("Neznámá rychlá konfigurace \"%1\" (%2)")
                         .arg(args[2], V1PresetNames().join(QStringLiteral(", "))));
        return ExitUsage;
    }
    if (!PrepareDeviceRun(s))
        return ExitFailed;
    const std::optional<size_t> index = controllerIndex(s, *id);
    if (!index)
        return ExitFailed;
    TSeznamZarizeni& unit = s.context.units[*index];
    // The record as it was before the read is kept, to be put back if the write fails.
    const TSeznamZarizeni before = unit;
    if (!readSettings(s, *index))
        return FinishRun(s, false);
    if (show) {
        printSettings(s, unit);
        return FinishRun(s, true);
    }
    // Changes start from the settings just read, so fields not named keep the unit's values.
    TKonfigurace wanted = unit.config;
    if (set) {
        // The words already passed against the defaults, so this call's result is not checked.
        ApplyFieldWords(s, ArdelV1Fields(), args.mid(2), wanted);
    } else {
        const V1PresetPlan plan = ApplyV1Preset(*chosen, wanted);
        // Presets that need a new code table are refused here, before anything has been written.
        if (plan.needsCodeTable) {
            s.printError(QStringLiteral("Zabezpečené rychlé konfigurace vytvářejí novou šifrovací tabulku; "
                                        "proveďte je v okně jednotky"));
            return FinishRun(s, false);
        }
    }
    // A changed DevID is refused when findId, given this unit's index as well, finds it listed.
    if (wanted.DevID != unit.id && s.context.units.findId(wanted.DevID, *index)) {
        s.printError(QStringLiteral("DevID %1 již v systému existuje").arg(wanted.DevID));
        return FinishRun(s, false);
    }
    if (const std::optional<QString> refused = CheckV1SettingsRecord(wanted)) {
        s.printError(*refused);
        return FinishRun(s, false);
    }
    // The record takes the wanted settings before the write, since WriteV1Settings is handed only
    // the context and this index.
    unit.config = wanted;
    if (!writeAndReport(s, *index)) {
        s.context.units[*index] = before;
        return FinishRun(s, false);
    }
    // The settings are read back, so what is printed is what the unit holds after the write.
    if (!readSettings(s, *index))
        return FinishRun(s, false);
    printSettings(s, s.context.units[*index]);
    return FinishRun(s, true);
}

// --- cards ------------------------------------------------------------------------------------

std::vector<CardRow> rowsOf(const std::vector<TKarta>& cards) {
    std::vector<CardRow> rows;
    rows.reserve(cards.size());
    for (const TKarta& c : cards)
        rows.push_back({V1CardTypeName(c.type), c.id, c.name});
    return rows;
}

// Rows into cards; the first row that cannot be a card is named.
std::optional<std::vector<TKarta>> cardsOf(Session& s, const std::vector<CardRow>& rows) {
    std::vector<TKarta> cards;
    cards.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::optional<int> type = V1CardTypeCode(rows[i].type);
        // When both the type and the ID are bad, the type is reported; rows count from 1, so a bad
        // third row is named as Řádek 3.
        if (!type || !V1CardIdValid(rows[i].id)) {
            s.printError(
                QStringLiteral("Řádek %1 (%2;%3): %4")
                    .arg(i + 1)
                    .arg(rows[i].type, rows[i].id,
                         type ? QStringLiteral("Neplatné ID karty") : QStringLiteral("Neplatný typ karty")));
            return std::nullopt;
        }
        TKarta c;
        c.type = *type;
        c.id = rows[i].id;
        c.name = rows[i].name;
        cards.push_back(c);
    }
    return cards;
}

// Only these four words are modes; anything else makes the caller print the usage.
std::optional<CardImportMode> modeOf(const QString& text) {
    if (text == QLatin1String("load"))
        return CardImportMode::Load;
    if (text == QLatin1String("add-keep"))
        return CardImportMode::AddKeep;
    if (text == QLatin1String("add-overwrite"))
        return CardImportMode::AddOverwrite;
    if (text == QLatin1String("import-2011"))
        return CardImportMode::Import2011;
    return std::nullopt;
}

int cards(Session& s, const QStringList& allArgs) {
    const QString usage = QStringLiteral(
        "Použití: veskctl cards read ID | cards export ID SOUBOR.csv | cards write ID SOUBOR.csv |\n"
        "         cards import ID [--mode load|add-keep|add-overwrite|import-2011] SOUBOR.csv | cards last "
        "ID");
    QStringList args;
    CardImportMode mode = CardImportMode::Load;
    // Only the --mode=WORD form is taken out, from any position, and the last one wins; every
    // other word stays positional.
    for (const QString& a : allArgs) {
        if (!a.startsWith(QLatin1String("--mode="))) {
            args << a;
            continue;
        }
        const auto m = modeOf(a.mid(7));
        if (!m) {
            s.printError(usage);
            return ExitUsage;
        }
        mode = *m;
    }
    const QString verb = args.value(0);
    // File verbs need the ID and a file (three words), read and last just the ID (two).
    const bool withFile =
        verb == QLatin1String("export") || verb == QLatin1String("write") || verb == QLatin1String("import");
    const bool plain = verb == QLatin1String("read") || verb == QLatin1String("last");
    const std::optional<int> id =
        (withFile && args.size() == 3) || (plain && args.size() == 2) ? ParseUnitId(args[1]) : std::nullopt;
    if (!id) {
        s.printError(usage);
        return ExitUsage;
    }
    // A file to be written to the unit is read and checked before anything is sent.
    QByteArray file;
    // export writes its file later, so only write and import read one here.
    if (verb == QLatin1String("write") || verb == QLatin1String("import")) {
        QFile f(args[2]);
        if (!f.open(QIODevice::ReadOnly)) {
            s.printError(QStringLiteral("Soubor %1 nelze otevřít").arg(args[2]));
            return ExitFailed;
        }
        file = f.readAll();
    }
    if (!PrepareDeviceRun(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    const std::optional<size_t> index = controllerIndex(s, *id);
    if (!index)
        return ExitFailed;
    s.ui.progress().show();
    if (verb == QLatin1String("last")) {
        // The answer is either the presented medium or an error text.
        const V1MediumRead read = ReadV1LastMedium(ctx, *index, V1CardSource::Controller);
        if (const auto* m = std::get_if<V1PresentedMedium>(&read)) {
            s.print(m->typeName + u';' + m->id);
            return FinishRun(s, true);
        }
        s.printError(std::get<QString>(read));
        return FinishRun(s, false);
    }
    const TSeznamZarizeni before = ctx.units[*index];
    // The unit's cards are read first for read, export, and import in add-keep or add-overwrite
    // mode; write, and import in load or import-2011 mode, start from the cards the record already
    // holds.
    const bool fromUnit = verb != QLatin1String("write") &&
                          !(verb == QLatin1String("import") &&
                            (mode == CardImportMode::Load || mode == CardImportMode::Import2011));
    if (fromUnit && !ReadV1Cards(ctx, *index))
        return FinishRun(s, false);
    if (verb == QLatin1String("read")) {
        for (const CardRow& r : rowsOf(ctx.units[*index].cards))
            s.print(r.type + u';' + r.id + u';' + r.name);
        return FinishRun(s, true);
    }
    if (verb == QLatin1String("export")) {
        QSaveFile out(args[2]);
        // QSaveFile leaves any old file in place unless commit() succeeds.
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(WriteV1CardListCsv(rowsOf(ctx.units[*index].cards))) < 0 || !out.commit()) {
            s.printError(QStringLiteral("Soubor %1 nelze uložit").arg(args[2]));
            return FinishRun(s, false);
        }
        s.print(QStringLiteral("Počet:%1").arg(ctx.units[*index].cards.size()));
        return FinishRun(s, true);
    }
    std::vector<CardRow> rows = rowsOf(ctx.units[*index].cards);
    // write always replaces the list (Load mode), whatever --mode says.
    const CardImportResult imported =
        ImportV1CardListCsv(file, verb == QLatin1String("write") ? CardImportMode::Load : mode, rows);
    // Rows refused by the import are counted and reported, and the rest still go on.
    if (imported.refused > 0)
        s.printError(QStringLiteral("Neplatné ID karty: %1 řádků vynecháno").arg(imported.refused));
    const std::optional<std::vector<TKarta>> wanted = cardsOf(s, rows);
    // A row that cannot become a card stops the command before anything is written.
    if (!wanted)
        return FinishRun(s, false);
    ctx.units[*index].cards = *wanted;
    // The record takes the new cards before the write and gets its earlier copy back when the
    // write fails.
    if (!WriteV1Cards(ctx, *index)) {
        ctx.units[*index] = before;
        return FinishRun(s, false);
    }
    s.print(QStringLiteral("Počet:%1").arg(wanted->size()));
    return FinishRun(s, true);
}

// Each entry gives the command word, its argument text, the help text and the handler.
constexpr Command kCommands[] = {
    {"ardel1", "show ID | set ID POLOŽKA=HODNOTA... | preset ID \"NÁZEV\"",
     "vypíše nebo nastaví Přístupový systém v.1 (položky jako v souboru .seznam, časy v desetinách\n"
     "      sekundy; set a preset zapíší a přečtou zpět)",
     ardel1},
    {"cards", "read|last ID | export|write ID SOUBOR.csv | import ID [--mode ...] SOUBOR.csv",
     "karty Přístupového systému v.1: vypíše, uloží do CSV, zapíše ze CSV (import: load, add-keep,\n"
     "      add-overwrite, import-2011), last: poslední přiložená karta",
     cards},
};

} // namespace

// The table is returned as a span over static storage, valid for the whole run.
std::span<const Command> Ardel1Commands() {
    return kCommands;
}

} // namespace vesk::cli
