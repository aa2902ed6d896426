/*
 * Helpers shared by commands: parsing a unit ID within the unit list's bounds, asking before an
 * existing file is replaced, and getting a password from the options, a file, or standard input.
 */
#include "cli/CommandSupport.h"

#include "base/NumberText.h"
#include "cli/Session.h"
#include "unitlist/UnitList.h"

#include <QFile>
#include <QFileInfo>

namespace vesk::cli {

std::optional<int> ParseUnitId(const QString& text) {
    return parseInt(text, UnitList::kMinId, UnitList::kMaxId);
}

bool ConfirmOverwrite(Session& s, const QString& path) {
    // A missing file needs no question.
    if (!QFileInfo::exists(path))
        return true;
    // Any answer other than Yes, including none, keeps the file and makes the caller fail.
    return s.ui.ask(QStringLiteral("Soubor %1 již existuje. Přepsat?").arg(path), Buttons::YesNo) ==
           Answer::Yes;
}

std::optional<QString> ReadPasswordFile(Session& s, const QString& path) {
    // For "-", one line is read through the terminal UI; when there is none, an error is printed
    // and nothing is returned.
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
    // Only the first line is used, with trailing CR and LF characters removed, so "abc\r\n" gives
    // "abc". An empty file gives an empty password rather than a failure.
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

bool GivenPassword(Session& s, std::optional<QString>& out) {
    const Options& o = s.options;
    // --password takes precedence, and the password file is then never read.
    if (!o.password.isEmpty()) {
        out = o.password;
        return true;
    }
    if (o.passwordFile.isEmpty())
        return true;
    out = ReadPasswordFile(s, o.passwordFile);
    return out.has_value();
}

} // namespace vesk::cli
