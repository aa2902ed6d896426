#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace vesk::test {

// The bytes of a file; empty when it cannot be read.
inline QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A command line split at spaces, as a test writes it.
inline QStringList Words(const char* line) {
    return QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace vesk::test
