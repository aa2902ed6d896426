#include "cli/Options.h"

#include "cli/Commands.h"
#include "link/BluetoothAddress.h"

namespace vesk::cli {

namespace {

// "--name VALUE" or "--name=VALUE"; advances i past what it used.
bool takeValue(const QStringList& args, qsizetype& i, const QString& name, QString& value, QString& error) {
    const QString& arg = args[i];
    if (arg.startsWith(name + QLatin1Char('='))) {
        value = arg.mid(name.size() + 1);
        return true;
    }
    if (i + 1 >= args.size()) {
        error = QStringLiteral("Volba %1 vyžaduje hodnotu").arg(name);
        return false;
    }
    value = args[++i];
    return true;
}

// The first word is the command, the others its arguments; options may stand anywhere.
void addWord(Options& options, const QString& word) {
    if (options.command.isEmpty())
        options.command = word;
    else
        options.arguments << word;
}

bool isOption(const QString& arg, const QString& name) {
    return arg == name || arg.startsWith(name + QLatin1Char('='));
}

} // namespace

bool ParseOptions(const QStringList& args, Options& options, QString& error) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        QString value;
        if (arg == QLatin1String("--demo")) {
            options.demo = true;
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            options.help = true;
        } else if (isOption(arg, QStringLiteral("--port"))) {
            if (!takeValue(args, i, QStringLiteral("--port"), value, error))
                return false;
            const qsizetype eq = value.indexOf(QLatin1Char('='));
            if (eq <= 0 || eq == value.size() - 1) {
                error =
                    QStringLiteral("Volba --port čeká CESTA=POPIS, např. /dev/pts/3=Vesk configurator v2");
                return false;
            }
            options.ports.push_back({value.left(eq), value.mid(eq + 1)});
        } else if (isOption(arg, QStringLiteral("--adapter"))) {
            if (!takeValue(args, i, QStringLiteral("--adapter"), value, error))
                return false;
            options.adapter = value;
        } else if (isOption(arg, QStringLiteral("--bluetooth"))) {
            if (!takeValue(args, i, QStringLiteral("--bluetooth"), value, error))
                return false;
            if (!ParseBluetoothAddress(value)) {
                error = QStringLiteral("Volba --bluetooth čeká adresu zařízení, např. 00:1A:7D:DA:71:13");
                return false;
            }
            options.bluetooth = NormalizeBluetoothAddress(value);
        } else if (isOption(arg, QStringLiteral("--trace"))) {
            if (!takeValue(args, i, QStringLiteral("--trace"), value, error))
                return false;
            if (value.isEmpty()) {
                error = QStringLiteral("Volba --trace vyžaduje jméno souboru");
                return false;
            }
            options.tracePath = value;
        } else if (arg == QLatin1String("--")) {
            for (++i; i < args.size(); ++i)
                addWord(options, args[i]);
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            error = QStringLiteral("Neznámá volba %1").arg(arg);
            return false;
        } else {
            addWord(options, arg);
        }
    }
    if (options.command.isEmpty() && !options.help) {
        error = QStringLiteral("Chybí příkaz");
        return false;
    }
    return true;
}

QString UsageText() {
    QString text = QStringLiteral("Použití: veskctl [volby] PŘÍKAZ [argumenty]\n"
                                  "\n"
                                  "Volby:\n"
                                  "  --demo                 simulovaná instalace místo skutečných adaptérů\n"
                                  "  --port CESTA=POPIS     sériový port s popisem adaptéru (lze opakovat)\n"
                                  "  --adapter TEXT|INDEX   adaptér podle popisu nebo pořadí v seznamu\n"
                                  "  --bluetooth ADRESA     řadič Ardel 2015 přes bluetooth\n"
                                  "  --trace SOUBOR         zapisovat komunikaci (hesla a klíče skryté)\n"
                                  "  -h, --help             tato nápověda\n"
                                  "\n"
                                  "Příkazy:\n");
    for (const Command& c : AllCommands())
        text += QStringLiteral("  %1 %2\n      %3\n")
                    .arg(QLatin1String(c.name), QLatin1String(c.usage), QString::fromUtf8(c.summary));
    return text;
}

} // namespace vesk::cli
