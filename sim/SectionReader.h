#pragma once

#include "base/IniFile.h"
#include "sim/BusMessage.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

namespace vesk::sim {

// Reads the keys of one section of an installation file and keeps the first error, naming the
// section and the key. A missing key leaves the default.
class SectionReader {
public:
    SectionReader(const IniFile& ini, QString section, QString* error);

    bool has(const QString& key) const;
    QString text(const QString& key, const QString& def = {}) const;
    int integer(const QString& key, int def, int64_t min, int64_t max);
    // The same into a field of any integer type, which keeps its value when the key is missing.
    template <typename T> void integerInto(const QString& key, T& out, int64_t min, int64_t max) {
        out = static_cast<T>(integer(key, static_cast<int>(out), min, max));
    }
    bool flag(const QString& key, bool def);
    double number(const QString& key, double def);
    // d.m.yyyy (2000-2255), or "none".
    std::optional<QDate> date(const QString& key, std::optional<QDate> def);
    // Hexadecimal bytes; blanks between them are allowed.
    std::optional<Bytes> hex(const QString& key);

    void fail(const QString& key, const QString& expected);
    bool failed() const { return failed_; }
    const QString& section() const { return section_; }

private:
    const IniFile& ini_;
    QString section_;
    QString* error_;
    bool failed_ = false;
};

} // namespace vesk::sim
