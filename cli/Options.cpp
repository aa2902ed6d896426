/*
 * Turns the command line into Options and builds the help text. ParseOptions walks the words once.
 * Each known option sets a field, or reads its value through takeValue from the same word after
 * '=' or from the next word. The first other word becomes the command and the rest its arguments,
 * wherever options stand between them. A few options belong to single commands and are passed on
 * among the arguments. UsageText appends each registered command's name, usage and summary to a
 * fixed list of options.
 */
#include "cli/Options.h"

#include "base/NumberText.h"
#include "cli/Commands.h"
#include "link/BluetoothAddress.h"
#include "link/UserPortOption.h"

namespace vesk::cli {

namespace {

// "--name VALUE" or "--name=VALUE"; advances i past what it used.
bool takeValue(const QStringList& args, qsizetype& i, const QString& name, QString& value, QString& error) {
    // Example: "--port=x" yields "x" and leaves i unchanged; "--port x" yields "x" and leaves i on
    // the value, so the caller's loop continues after it.
    const QString& arg = args[i];
    if (arg.startsWith(name + QLatin1Char('='))) {
        value = arg.mid(name.size() + 1);
        return true;
    }
    // A bare option as the last word has no value and fails.
    if (i + 1 >= args.size()) {
        error = QStringLiteral("Volba %1 vyžaduje hodnotu").arg(name);
        return false;
    }
    value = args[++i];
    return true;
}

bool takeNonEmpty(const QStringList& args, qsizetype& i, const QString& name, QString& value,
                  QString& error) {
    // This is takeValue plus a check that refuses an empty value such as "--list=", because these
    // options name files.
    if (!takeValue(args, i, name, value, error))
        return false;
    if (value.isEmpty()) {
        error = QStringLiteral("Volba %1 vyžaduje jméno souboru").arg(name);
        return false;
    }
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
    // The '=' keeps a shorter name from matching a longer option, so "--trace-unmasked" is not
    // "--trace" and "--password-file" is not "--password".
    return arg == name || arg.startsWith(name + QLatin1Char('='));
}

} // namespace

// Stops at the first bad word with error set; options may already be partly filled by then.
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
            UserPortSource::Port port;
            if (!ParseUserPortOption(value, port, error))
                return false;
            // Each --port adds one port, so the option may be repeated.
            options.ports.push_back(port);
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
            // The address is stored in normalized form once it parses.
            options.bluetooth = NormalizeBluetoothAddress(value);
        } else if (isOption(arg, QStringLiteral("--trace"))) {
            if (!takeValue(args, i, QStringLiteral("--trace"), value, error))
                return false;
            if (value.isEmpty()) {
                error = QStringLiteral("Volba --trace vyžaduje jméno souboru");
                return false;
            }
            options.tracePath = value;
        } else if (isOption(arg, QStringLiteral("--password"))) {
            // --password may be empty, unlike the options that name files.
            if (!takeValue(args, i, QStringLiteral("--password"), options.password, error))
                return false;
        } else if (isOption(arg, QStringLiteral("--password-file"))) {
            if (!takeNonEmpty(args, i, QStringLiteral("--password-file"), options.passwordFile, error))
                return false;
        } else if (isOption(arg, QStringLiteral("--code-table"))) {
            if (!takeNonEmpty(args, i, QStringLiteral("--code-table"), options.codeTablePath, error))
                return false;
        } else if (isOption(arg, QStringLiteral("--list"))) {
            if (!takeNonEmpty(args, i, QStringLiteral("--list"), options.listPath, error))
                return false;
        } else if (isOption(arg, QStringLiteral("-o")) || isOption(arg, QStringLiteral("--output"))) {
            // The option's own spelling is passed on, so messages name the form the user typed.
            const QString name =
                arg.startsWith(QLatin1String("--")) ? QStringLiteral("--output") : QStringLiteral("-o");
            if (!takeNonEmpty(args, i, name, options.outputPath, error))
                return false;
        } else if (isOption(arg, QStringLiteral("--level"))) {
            if (!takeValue(args, i, QStringLiteral("--level"), value, error))
                return false;
            // parseInt gets the bounds 0 and 127, and a result that tests false is refused with
            // the range message.
            options.level = parseInt(value, 0, 127);
            if (!options.level) {
                error = QStringLiteral("Volba --level čeká úroveň 0-127");
                return false;
            }
        } else if (arg == QLatin1String("--fast")) {
            options.fast = true;
        } else if (arg == QLatin1String("--step")) {
            options.step = true;
        } else if (arg == QLatin1String("--partial-ok")) {
            options.partialOk = true;
        } else if (arg == QLatin1String("--config")) {
            // Any of --config, --cards or --records sets partsGiven, so PrepareDeviceRun replaces
            // all three part flags together.
            options.partsGiven = options.config = true;
        } else if (arg == QLatin1String("--cards")) {
            options.partsGiven = options.cards = true;
        } else if (arg == QLatin1String("--records")) {
            options.partsGiven = options.records = true;
        } else if (arg == QLatin1String("--trace-unmasked")) {
            options.traceUnmasked = true;
        } else if (arg == QLatin1String("--auto-end")) {
            options.autoEnd = true;
        } else if (arg == QLatin1String("--no-stop")) {
            options.noStop = true;
        } else if (isOption(arg, QStringLiteral("--supermode-key"))) {
            if (!takeNonEmpty(args, i, QStringLiteral("--supermode-key"), options.superModeKeyPath, error))
                return false;
        } else if (arg == QLatin1String("--yes")) {
            // The firmware command's own options: they go to it with its arguments.
            options.arguments << arg;
        } else if (isOption(arg, QStringLiteral("--target"))) {
            if (!takeValue(args, i, QStringLiteral("--target"), value, error))
                return false;
            // --target is passed on as "--target=VALUE", so the firmware command's parser sees one
            // word whichever form was typed.
            options.arguments << QStringLiteral("--target=") + value;
        } else if (isOption(arg, QStringLiteral("--mode"))) {
            // The card import's mode: it goes to the command with its arguments.
            if (!takeValue(args, i, QStringLiteral("--mode"), value, error))
                return false;
            // --mode is passed on in the same one-word form.
            options.arguments << QStringLiteral("--mode=") + value;
        } else if (arg == QLatin1String("--")) {
            // After "--" every word is the command or an argument, even one that starts with '-'.
            for (++i; i < args.size(); ++i)
                addWord(options, args[i]);
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            // Any other word that starts with '-' and is longer than one character is an unknown
            // option; a lone "-" stays a word.
            error = QStringLiteral("Neznámá volba %1").arg(arg);
            return false;
        } else {
            addWord(options, arg);
        }
    }
    // Both options choose how the search runs, so only one of them may be given.
    if (options.fast && options.step) {
        error = QStringLiteral("Volby --fast a --step nelze použít zároveň");
        return false;
    }
    // Help may stand without a command; every other call needs one.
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
                                  "  --trace-unmasked       stopa včetně hesel a klíčů (jen k ladění)\n"
                                  "  --password HESLO       aktuální heslo (viditelné v seznamu procesů;\n"
                                  "                         bezpečněji --password-file)\n"
                                  "  --password-file SOUBOR aktuální heslo z prvního řádku souboru\n"
                                  "                         (- je standardní vstup)\n"
                                  "  --code-table SOUBOR    aktuální šifrovací tabulka (.CodeTable)\n"
                                  "  --list SOUBOR.seznam   začít seznamem jednotek ze souboru\n"
                                  "  -o SOUBOR.seznam       uložit seznam jednotek po akci (přepíše jej;\n"
                                  "                         po neúspěchu zůstane beze změny, u více\n"
                                  "                         jednotek uloží úspěšné a vypíše neaktuální)\n"
                                  "  --partial-ok           s -o uložit i seznam z hledání, které\n"
                                  "                         neproběhlo celé (např. odpojený adaptér)\n"
                                  "  --config --cards --records\n"
                                  "                         číst/zapisovat právě tyto části řadičů\n"
                                  "                         (bez nich konfigurace a karty)\n"
                                  "  --auto-end             ukončit konfiguraci po každé akci\n"
                                  "  --no-stop              při chybě se neptat a pokračovat\n"
                                  "  --fast, --step         způsob hledání (search)\n"
                                  "  --level R              požadovaná úroveň přístupu (login, výchozí 5)\n"
                                  "  -h, --help             tato nápověda\n"
                                  "\n"
                                  "Čísla: desítková (010 je deset) nebo šestnáctková s 0x nebo $.\n"
                                  "\n"
                                  "Volby jednotlivých příkazů:\n"
                                  "  seznam: -o SOUBOR      načtený seznam uložit do souboru\n"
                                  "  v1 unlock: bez hesla se ptá na terminálu (bez opisu)\n"
                                  "  v1 supermode: --supermode-key SOUBOR\n"
                                  "                         klíč místo SuperMode.txt v pracovním adresáři\n"
                                  "  firmware: --target configurator|ardel1|ardel2015\n"
                                  "                         jen tento druh zařízení\n"
                                  "            --yes        bez otázky před nahráním\n"
                                  "  codetable read/write: --list, --code-table, --password(-file)\n"
                                  "                         heslo a dosavadní tabulka jednotky\n"
                                  "                         (bez nich výchozí)\n"
                                  "\n"
                                  "Příkazy:\n");
    // The command list comes from AllCommands, so a newly registered command appears here without
    // any change to the text.
    for (const Command& c : AllCommands())
        text += QStringLiteral("  %1 %2\n      %3\n")
                    .arg(QLatin1String(c.name), QString::fromUtf8(c.usage), QString::fromUtf8(c.summary));
    return text;
}

} // namespace vesk::cli
