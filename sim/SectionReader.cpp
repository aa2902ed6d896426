/*
 * Typed reads of one INI section. Each getter checks the key, parses its text and falls back to
 * the caller's default when the key is absent or the value is bad. fail() writes an error message
 * only while the caller's string is empty, so the first failing key is the one reported, and it
 * sets a flag that stays set. Callers can read many keys and check failed() once at the end.
 */
#include "sim/SectionReader.h"

namespace vesk::sim {

SectionReader::SectionReader(const IniFile& ini, QString section, QString* error)
    : ini_(ini), section_(std::move(section)), error_(error) {}

bool SectionReader::has(const QString& key) const {
    return ini_.valueExists(section_, key);
}

QString SectionReader::text(const QString& key, const QString& def) const {
    return ini_.readString(section_, key, def);
}

int SectionReader::integer(const QString& key, int def, int64_t min, int64_t max) {
    if (!has(key))
        return def;
    int64_t v = 0;
    // The range check runs on the 64-bit value before narrowing, so with min 0 and max 255 the
    // text "300" fails and returns def instead of wrapping.
    if (!IniFile::parseInteger(text(key), v) || v < min || v > max) {
        fail(key, QStringLiteral("a number %1..%2").arg(min).arg(max));
        return def;
    }
    return static_cast<int>(v);
}

bool SectionReader::flag(const QString& key, bool def) {
    return has(key) ? ini_.readBool(section_, key, def) : def;
}

// Unlike integer(), this records no failure and checks no range: the result is whatever readFloat
// gives with def.
double SectionReader::number(const QString& key, double def) {
    return ini_.readFloat(section_, key, def);
}

std::optional<QDate> SectionReader::date(const QString& key, std::optional<QDate> def) {
    if (!has(key))
        return def;
    const QString t = text(key);
    // "none", in any letter case, gives an empty optional even when def holds a date, so a key can
    // clear a default; a missing key still returns def.
    if (t.compare(QStringLiteral("none"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    const QDate d = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
    if (!d.isValid() || d.year() < 2000 || d.year() > 2255) {
        fail(key, QStringLiteral("a date d.m.yyyy (2000-2255) or \"none\""));
        return def;
    }
    return d;
}

std::optional<Bytes> SectionReader::hex(const QString& key) {
    if (!has(key))
        return std::nullopt;
    QString t = text(key);
    // Blanks are removed before pairing digits, so "0A 1b" and "0a1B" both give the bytes 0x0A,
    // 0x1B; an odd digit count fails before any parsing.
    t.remove(u' ');
    t.remove(u'\t');
    if (t.size() % 2 != 0) {
        fail(key, QStringLiteral("hexadecimal bytes"));
        return std::nullopt;
    }
    Bytes out;
    for (qsizetype i = 0; i < t.size(); i += 2) {
        bool ok = false;
        const uint v = t.mid(i, 2).toUInt(&ok, 16);
        if (!ok) {
            fail(key, QStringLiteral("hexadecimal bytes"));
            return std::nullopt;
        }
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

void SectionReader::fail(const QString& key, const QString& expected) {
    // A null error pointer is allowed; then only the flag records the failure.
    if (error_ && error_->isEmpty())
        *error_ = QStringLiteral("[%1] %2: expected %3").arg(section_, key, expected);
    failed_ = true;
}

} // namespace vesk::sim
