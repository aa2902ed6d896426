/*
 * Parses the window program's arguments in one left-to-right pass. Each argument is matched
 * against the known options, and a value is taken either after '=' or from the following argument.
 * The first unknown or invalid argument stops the pass with a Czech error text. Fields are
 * overwritten as options appear, so a later -d replaces an earlier one, and each --port adds one
 * entry.
 */
#include "program/ProgramOptions.h"

#include "link/UserPortOption.h"

namespace vesk {

namespace {

constexpr int kMinDpi = 48;
constexpr int kMaxDpi = 600;

// "--name=VALUE", or the next argument when it is not itself a long option. nullopt when there is
// no value; advances i past what it used.
std::optional<QString> optionValue(const QStringList& args, qsizetype& i, const QString& name) {
    const QString& arg = args[i];
    if (arg.startsWith(name + QLatin1Char('=')))
        return arg.mid(name.size() + 1);
    // A following argument that starts with -- is left alone, so '--DPI --demo' gives no value and
    // --demo is still read as an option.
    if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
        return args[++i];
    return std::nullopt;
}

bool isOption(const QString& arg, const QString& name) {
    return arg == name || arg.startsWith(name + QLatin1Char('='));
}

} // namespace

std::optional<int> DpiOptionValue(const std::optional<QString>& value) {
    if (value && value->trimmed() == QLatin1String("noset"))
        return std::nullopt;
    bool number = false;
    // trimmed() lets ' 120 ' count as 120. An absent or non-numeric value leaves number false, so
    // '12x' ends at the default 96, and so does an out-of-range '700'.
    const int dpi = value ? value->trimmed().toInt(&number) : 0;
    return number && dpi >= kMinDpi && dpi <= kMaxDpi ? dpi : ProgramOptions::kDefaultDpi;
}

bool ParseProgramOptions(const QStringList& args, ProgramOptions& options, QString& error) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("-d") || isOption(arg, QStringLiteral("--DPI"))) {
            options.dpi = DpiOptionValue(
                optionValue(args, i, arg == QLatin1String("-d") ? arg : QStringLiteral("--DPI")));
        } else if (arg.startsWith(QLatin1String("-d")) && !arg.startsWith(QLatin1String("--"))) {
            // Reached only when the argument is not exactly -d, so the text after -d is the value.
            QString value = arg.mid(2); // -d120, -d=120
            if (value.startsWith(QLatin1Char('=')))
                value.remove(0, 1);
            options.dpi = DpiOptionValue(value);
        } else if (arg == QLatin1String("--demo")) {
            options.demo = true;
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            options.help = true;
        } else if (isOption(arg, QStringLiteral("--port"))) {
            const auto value = optionValue(args, i, QStringLiteral("--port"));
            UserPortSource::Port port;
            // A missing value reaches the port parser as an empty string; that parser decides
            // whether this is an error and fills error itself.
            if (!ParseUserPortOption(value.value_or(QString()), port, error))
                return false;
            options.ports.push_back(port);
        } else if (isOption(arg, QStringLiteral("--screenshots"))) {
            const auto value = optionValue(args, i, QStringLiteral("--screenshots"));
            if (!value || value->isEmpty()) {
                error = QStringLiteral("Volba --screenshots vyžaduje adresář");
                return false;
            }
            options.screenshotsDir = *value;
        } else {
            error = QStringLiteral("Neznámý argument %1").arg(arg);
            return false;
        }
    }
    return true;
}

QString ProgramUsageText() {
    return QStringLiteral(
        "Použití: veskconf [volby]\n"
        "\n"
        "Volby:\n"
        "  -d, --DPI N            hustota bodů, pro kterou jsou okna navržena (48-600),\n"
        "                         \"noset\" ponechá rozvržení beze změny\n"
        "  --demo                 přidá adaptéry simulované instalace\n"
        "  --port CESTA=POPIS     sériový port s popisem adaptéru (lze opakovat)\n"
        "  --screenshots ADRESÁŘ  uloží obrázky všech oken jako ADRESÁŘ/<jméno>.png a skončí\n"
        "  -h, --help             tato nápověda\n");
}

} // namespace vesk
