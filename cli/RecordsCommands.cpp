/*
 * Implements the "records" command for a door controller's access log. Read and erase drop --yes,
 * take the verb and ID, confirm an erase, prepare the device run and find the controller and its
 * log version. Read converts the unit's records into rows, then prints them or saves them as CSV.
 * When -o names a ".csv" file, the exit code comes from the result alone and FinishRun is skipped.
 * Show parses a saved CSV and prints it with the matching column titles.
 */
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/DeviceRun.h"
#include "cli/Session.h"
#include "controllers/AccessLogCsv.h"
#include "controllers/AccessRecordOperations.h"
#include "link/UnitTypes.h"
#include "session/DeviceContext.h"

#include <QFile>
#include <QSaveFile>

namespace vesk::cli {

namespace {

const QString kUsage = QStringLiteral(
    "Použití: veskctl records read ID [-o SOUBOR.csv] | records erase ID [--yes] | records show SOUBOR.csv");

// The controller named by its ID: listed, the one on a controller's own USB port, or asked for its
// type; only door controllers keep a log.
std::optional<size_t> controllerIndex(Session& s, int id) {
    DeviceContext& ctx = s.context;
    // An unlisted ID on a V1 controller's own USB port is appended to the list as a found V1
    // controller and used without asking.
    std::optional<size_t> index = ctx.units.findId(id);
    if (!index && ctx.link.adapterKind() == AdapterArdelV1Usb) {
        ctx.units.appendFoundUnit(id, UnitArdelV1);
        index = ctx.units.size() - 1;
    }
    if (!index)
        index = UnitIndex(s, id);
    // Only the V1 and 2015 controller types pass. A unit of any other type gives no index, even
    // though it is listed.
    if (index && ctx.units[*index].type != UnitArdelV1 && ctx.units[*index].type != UnitArdel2015) {
        s.printError(QStringLiteral("Zařízení s číslem %1 není přístupový systém").arg(id));
        return std::nullopt;
    }
    return index;
}

ControllerVersion versionOf(const TSeznamZarizeni& unit) {
    // ArdelV1 maps to V1. controllerIndex lets only one other type through (Ardel2015), and it
    // maps to V2.
    return unit.type == UnitArdelV1 ? ControllerVersion::V1 : ControllerVersion::V2;
}

QString lineOf(ControllerVersion version, const AccessRow& r) {
    // V1 rows are date;type;id;name. V2 puts the reader between type and id.
    QStringList cells{r.date, r.type};
    if (version == ControllerVersion::V2)
        cells << r.reader;
    cells << r.id << r.name;
    return cells.join(u';');
}

// The log file's version: the title row tells which (version 2 has the reader column).
ControllerVersion fileVersion(const QByteArray& file) {
    // The test is against raw bytes. A file without this title fragment, an empty one included, is
    // read as version 1.
    return file.contains(";\xc4\x8cte\xc4\x8dka") ? ControllerVersion::V2 : ControllerVersion::V1;
}

int show(Session& s, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        s.printError(QStringLiteral("Soubor %1 nelze otevřít").arg(path));
        return ExitFailed;
    }
    const QByteArray file = f.readAll();
    const ControllerVersion version = fileVersion(file);
    std::vector<AccessRow> rows;
    OpenAccessLogCsv(version, file, 1, rows);
    s.print(AccessColumnTitles(version).join(u';'));
    for (const AccessRow& r : rows)
        s.print(lineOf(version, r));
    return ExitOk;
}

int records(Session& s, const QStringList& allArgs) {
    QStringList args;
    bool yes = false;
    // --yes is removed wherever it stands, so "records --yes erase 5" and "records erase 5 --yes"
    // are the same.
    for (const QString& a : allArgs) {
        if (a == QLatin1String("--yes"))
            yes = true;
        else
            args << a;
    }
    const QString verb = args.value(0);
    if (verb == QLatin1String("show") && args.size() == 2)
        return show(s, args[1]);
    const bool known = verb == QLatin1String("read") || verb == QLatin1String("erase");
    // Read and erase need exactly the ID after the verb. An unknown verb or extra word ends with
    // the usage text.
    const std::optional<int> id = known && args.size() == 2 ? ParseUnitId(args[1]) : std::nullopt;
    if (!id) {
        s.printError(kUsage);
        return ExitUsage;
    }
    // "-o" names the log file when it ends in ".csv"; any other name is the unit list, which then
    // keeps the log as ".seznam" does.
    const QString csvPath = s.options.outputPath.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)
                                ? s.options.outputPath
                                : QString();
    const auto finish = [&](bool ok) {
        // Used for the run's outcome after the verb and ID are known.
        return csvPath.isEmpty() ? FinishRun(s, ok) : ok ? ExitOk : ExitFailed;
    };
    // Asked before the device is touched, so declining does not prepare a run.
    if (verb == QLatin1String("erase") && !yes &&
        s.ui.ask(QStringLiteral("Smazat záznamy v zařízení %1?").arg(*id), Buttons::YesNo) != Answer::Yes) {
        s.printError(QStringLiteral("Záznamy nebyly smazány (potvrďte, nebo zadejte --yes)"));
        return ExitFailed;
    }
    if (!PrepareDeviceRun(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    const std::optional<size_t> index = controllerIndex(s, *id);
    if (!index)
        return ExitFailed;
    const ControllerVersion version = versionOf(ctx.units[*index]);
    s.ui.progress().show();
    if (verb == QLatin1String("erase")) {
        const bool ok = EraseAccessRecords(ctx, *index, version);
        if (ok)
            s.print(QStringLiteral("Záznamy smazány"));
        return finish(ok);
    }
    // Rows are built whatever the result, from the records the unit holds after the read.
    const bool ok = ReadAccessRecords(ctx, *index, version);
    s.ui.progress().hide();
    std::vector<AccessRow> rows;
    for (const TPristup& p : ctx.units[*index].records)
        rows.push_back(AccessRowOf(version, p));
    if (csvPath.isEmpty()) {
        s.print(AccessColumnTitles(version).join(u';'));
        for (const AccessRow& r : rows)
            s.print(lineOf(version, r));
    } else {
        // What was read is saved even when the read stopped part-way.
        QSaveFile out(csvPath);
        // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file
        // in place.
        if (!out.open(QIODevice::WriteOnly) || out.write(WriteAccessLogCsv(version, rows)) < 0 ||
            !out.commit()) {
            s.printError(QStringLiteral("Soubor %1 nelze uložit").arg(csvPath));
            return finish(false);
        }
    }
    // The count is printed for both output forms, a partial read included.
    s.print(QStringLiteral("Počet:%1").arg(rows.size()));
    return finish(ok);
}

constexpr Command kCommands[] = {
    {"records", "read ID [-o SOUBOR.csv] | erase ID [--yes] | show SOUBOR.csv",
     "záznamy přístupů řadiče (v.1 i v.2; konfigurátor, USB port řadiče, --bluetooth): read vypíše\n"
     "      nebo uloží do CSV, erase smaže (zeptá se, nebo --yes; potřebuje SuperMode), show vypíše CSV;\n"
     "      velikost paměti v.2 podle MemSize jednotky ze seznamu (--list), jinak 64 KiB",
     records},
};

} // namespace

std::span<const Command> RecordsCommands() {
    return kCommands;
}

} // namespace vesk::cli
