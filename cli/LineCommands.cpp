/*
 * Runs the line command for a version 2 configurator's comparator: it shows the stored voltage and
 * divider, measures the line, lets autoset propose a setting and writes it, or writes one given as
 * volts and a divider. line checks its words before it opens the adapter, so a usage error never
 * touches the hardware. Every action then goes through the Session's bus and ui.
 */
#include "configurator/ConfiguratorV2Line.h"
#include "cli/Commands.h"
#include "cli/Session.h"

namespace vesk::cli {

namespace {

const QString kUsage =
    QStringLiteral("Použití: veskctl line show|measure|autoset|set V D "
                   "(V: komparační napětí ve voltech, D: dělička 100%|50%|33%|25% nebo 0-3)");

// Opens the adapter; true when it is a version 2 configurator.
bool openConfiguratorV2(Session& s) {
    if (!s.openAdapter()) {
        if (!s.devices.infoText().isEmpty())
            s.printError(s.devices.infoText());
        return false;
    }
    // Opening succeeds for any adapter kind; only the selected device's text tells a version 2
    // configurator apart.
    if (!IsConfiguratorV2(s.devices.selectedText())) {
        s.printError(QStringLiteral("Vybraný hardware není konfigurátor Vesk v2"));
        return false;
    }
    return true;
}

// Accepts a divider's text or its index, so both "2" and DividerText(2) give 2.
bool parseDivider(const QString& text, int& divider) {
    for (int d = 0; d < kDividerCount; ++d)
        if (text == DividerText(d) || text == QString::number(d)) {
            divider = d;
            return true;
        }
    return false;
}

int show(Session& s) {
    const std::optional<ComparatorSetting> setting = ReadComparatorSetting(s.bus, s.ui);
    if (!setting)
        return ExitFailed;
    s.print(QStringLiteral("Komparační napětí: ") + VoltsText(setting->volts()));
    s.print(QStringLiteral("Vstupní dělička: ") + DividerText(setting->divider));
    return ExitOk;
}

int measure(Session& s) {
    const std::optional<LineMeasurement> m = MeasureConfiguratorLine(s.bus, s.ui);
    if (!m)
        return ExitFailed;
    s.print(QStringLiteral("Napětí linky: ") + VoltsText(m->line));
    s.print(QStringLiteral("Druhá hodnota: ") + VoltsText(m->second));
    s.print(QStringLiteral("Třetí hodnota: ") + VoltsText(m->third));
    return ExitOk;
}

int write(Session& s, double volts, int divider) {
    if (!WriteComparatorSetting(s.bus, s.ui, divider, volts))
        return ExitFailed;
    // The setting is printed only after WriteComparatorSetting reports success.
    s.print(QStringLiteral("Nastaveno: ") + SettingText(volts, divider));
    return ExitOk;
}

int line(Session& s, const QStringList& args) {
    const QString what = args.value(0);
    const bool set = what == QLatin1String("set");
    // set needs exactly V and D after it; the other actions take no further words.
    if ((set && args.size() != 3) || (!set && args.size() != 1) ||
        !QStringList{"show", "measure", "autoset", "set"}.contains(what)) {
        s.printError(kUsage);
        return ExitUsage;
    }
    double volts = 0;
    int divider = 0;
    if (set) {
        bool ok = false;
        // A decimal comma is accepted, so "1,5" reads as 1.5.
        volts = QString(args[1]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || !parseDivider(args[2], divider)) {
            s.printError(kUsage);
            return ExitUsage;
        }
    }
    if (!openConfiguratorV2(s))
        return ExitFailed;
    if (what == QLatin1String("show"))
        return show(s);
    if (what == QLatin1String("measure"))
        return measure(s);
    if (what == QLatin1String("autoset")) {
        const std::optional<LineProposal> proposal = AutosetConfiguratorSetting(s.bus, s.ui);
        if (!proposal)
            return ExitFailed;
        // The proposal is written straight away and printed the same way as a set.
        return write(s, proposal->volts, proposal->divider);
    }
    return write(s, volts, divider);
}

// The command's name, usage, summary and handler, returned by LineCommands.
constexpr Command kCommands[] = {
    {"line", "show|measure|autoset|set V D",
     "komparátor konfigurátoru v2: nastavení, měření linky, automatické nastavení, zápis (V ve voltech, "
     "D dělička 100%|50%|33%|25%)",
     line},
};

} // namespace

std::span<const Command> LineCommands() {
    return kCommands;
}

} // namespace vesk::cli
