/*
 * Builds the factory defaults. builtIn fills in the values compiled into the program, and fromFile
 * starts from those and replaces each one that the INI file's [Factory] section supplies. current
 * loads the file named by overridePath once per process and hands the same result to every later
 * call.
 */
#include "cipher/FactorySettings.h"

#include "base/IniFile.h"
#include "cipher/DefaultCodeTable.h"

#include <QDir>
#include <QFileInfo>

namespace vesk {

namespace {
const QString kSection = QStringLiteral("Factory");
}

FactorySettings FactorySettings::builtIn() {
    FactorySettings s;
    s.password = QStringLiteral("tamprel");
    s.codeTable = builtInDefaultCodeTable();
    s.btPin = QStringLiteral("1234");
    return s;
}

FactorySettings FactorySettings::fromFile(const QString& path) {
    FactorySettings s = builtIn();
    IniFile ini;
    if (path.isEmpty() || !QFileInfo::exists(path) || !ini.load(path))
        return s;
    s.password = ini.readString(kSection, QStringLiteral("DefaultPassword"), s.password);
    s.btPin = ini.readString(kSection, QStringLiteral("DefaultBTPin"), s.btPin);
    const QString hex = ini.readString(kSection, QStringLiteral("DefaultCodeTable"));
    // Only a value of exactly 512 characters is tried, and the table is replaced only when every
    // pair parses as hexadecimal. One bad pair keeps the whole built-in table instead of a partly
    // filled one.
    if (hex.size() == 512) {
        CodeTable t{};
        bool ok = true;
        for (int i = 0; i < 256 && ok; ++i)
            t[static_cast<size_t>(i)] = static_cast<uint8_t>(hex.mid(2 * i, 2).toUInt(&ok, 16));
        if (ok)
            s.codeTable = t;
    }
    return s;
}

QString FactorySettings::overridePath() {
    const QByteArray env = qgetenv("VESK_FACTORY_SETTINGS");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir::homePath() + QStringLiteral("/.config/veskconf/factory.ini");
}

const FactorySettings& FactorySettings::current() {
    // A function-local static is initialised once, so later changes to the file or to the
    // environment variable are not seen by this process.
    static const FactorySettings s = fromFile(overridePath());
    return s;
}

} // namespace vesk
