#include "cli/Options.h"

#include "cli/Commands.h"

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

bool requireFile(const QString& name, const QString& value, QString& error) {
    if (!value.isEmpty())
        return true;
    error = QStringLiteral("Volba %1 vyžaduje jméno souboru").arg(name);
    return false;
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
        } else if (isOption(arg, QStringLiteral("--trace"))) {
            if (!takeValue(args, i, QStringLiteral("--trace"), value, error))
                return false;
            if (value.isEmpty()) {
                error = QStringLiteral("Volba --trace vyžaduje jméno souboru");
                return false;
            }
            options.tracePath = value;
        } else if (arg == QLatin1String("-o") || isOption(arg, QStringLiteral("--output"))) {
            if (!takeValue(args, i, arg == QLatin1String("-o") ? arg : QStringLiteral("--output"),
                           options.outputPath, error) ||
                !requireFile(QStringLiteral("-o"), options.outputPath, error))
                return false;
        } else if (isOption(arg, QStringLiteral("--password-file"))) {
            if (!takeValue(args, i, QStringLiteral("--password-file"), options.passwordFile, error) ||
                !requireFile(QStringLiteral("--password-file"), options.passwordFile, error))
                return false;
        } else if (isOption(arg, QStringLiteral("--password"))) {
            // A password among the arguments is readable by every user of the machine (ps, /proc).
            error = QStringLiteral("Heslo se na příkazové řádce nezadává: použijte --password-file SOUBOR "
                                   "(nebo - pro standardní vstup), nebo je zadejte na terminálu");
            return false;
        } else if (isOption(arg, QStringLiteral("--supermode-key"))) {
            if (!takeValue(args, i, QStringLiteral("--supermode-key"), options.superModeKeyPath, error) ||
                !requireFile(QStringLiteral("--supermode-key"), options.superModeKeyPath, error))
                return false;
        } else if (isOption(arg, QStringLiteral("--seznam"))) {
            if (!takeValue(args, i, QStringLiteral("--seznam"), options.seznamPath, error) ||
                !requireFile(QStringLiteral("--seznam"), options.seznamPath, error))
                return false;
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
                                  "  --trace SOUBOR         zapisovat komunikaci (hesla a klíče skryté)\n"
                                  "  -h, --help             tato nápověda\n"
                                  "\n"
                                  "Volby jednotlivých příkazů:\n"
                                  "  -o, --output SOUBOR    seznam: načtený seznam uložit do souboru\n"
                                  "  --password-file SOUBOR v1 unlock: heslo z prvního řádku souboru\n"
                                  "                         (- = standardní vstup); bez volby se heslo\n"
                                  "                         zadává na terminálu\n"
                                  "  --supermode-key SOUBOR v1 supermode: klíč místo SuperMode.txt\n"
                                  "                         v pracovním adresáři\n"
                                  "  --seznam SOUBOR        codetable read/write: heslo, šifrovací tabulka\n"
                                  "                         a nastavení jednotky podle seznamu jednotek\n"
                                  "\n"
                                  "Příkazy:\n");
    for (const Command& c : AllCommands())
        text += QStringLiteral("  %1 %2\n      %3\n")
                    .arg(QLatin1String(c.name), QLatin1String(c.usage), QString::fromUtf8(c.summary));
    return text;
}

} // namespace vesk::cli
