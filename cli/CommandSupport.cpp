#include "cli/CommandSupport.h"

#include "base/IniFile.h"
#include "cli/Session.h"

#include <QFile>
#include <QFileInfo>

namespace vesk::cli {

bool ParseNumber(const QString& text, int min, int max, int& value) {
    int64_t v = 0;
    if (!IniFile::parseInteger(text.trimmed(), v) || v < min || v > max)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool ConfirmOverwrite(Session& s, const QString& path) {
    if (!QFileInfo::exists(path))
        return true;
    return s.ui.ask(QStringLiteral("Soubor %1 již existuje. Přepsat?").arg(path), Buttons::YesNo) ==
           Answer::Yes;
}

std::optional<QString> ReadPasswordFile(Session& s, const QString& path) {
    if (path == QLatin1String("-")) {
        std::optional<QString> line = s.ui.readLine();
        if (!line)
            s.printError(QStringLiteral("Na standardním vstupu chybí heslo"));
        return line;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        s.printError(QStringLiteral("Soubor s heslem %1 nelze otevřít: %2").arg(path, f.errorString()));
        return std::nullopt;
    }
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace vesk::cli
