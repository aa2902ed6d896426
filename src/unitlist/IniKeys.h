#pragma once

#include "base/CodeTable.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace vesk {

class IniFile;

// The value kinds of the unit-list file. A record's keys are described once, as a function template
// that calls integer()/text()/hex()/... on a visitor with each key, field and default in file
// order; IniKeyWriter and IniKeyReader are the two visitors, so the writer and the reader of a
// record can never disagree about keys, order or kinds.

// hex(n): 2n upper-case hexadecimal digits, byte 0 first.
QString hexText(std::span<const uint8_t> bytes);
// Reading hex(n): a text shorter than the default text takes the missing tail from the default,
// is padded with "0" to 2n digits, and each pair gives a byte (a pair that is not hexadecimal gives
// 0). Digits beyond 2n are ignored.
void parseHexText(const QString& text, const QString& defaultText, std::span<uint8_t> out);

// list8: the numbers joined by ","; read by the stored-text rule of parseByteList (a missing, empty,
// non-numeric or out-of-range field gives 0).
QString byteListText(std::span<const int8_t> values);
void readByteList(const QString& text, std::span<int8_t> out);

// table: the 256-byte code table as 512 upper-case hexadecimal digits; read padded with "0".
QString codeTableText(const CodeTable& table);
CodeTable parseCodeTable(const QString& text);

inline const QString kByteListDefault = QStringLiteral("1,2,3,4,5,6,7,8");

class IniKeyWriter {
public:
    IniKeyWriter(IniFile& ini, QString section) : ini_(ini), section_(std::move(section)) {}

    // Room for that many more keys (see IniFile::reserveKeys).
    void reserve(qsizetype keys);

    void integer(const QString& key, int32_t value, int32_t def = 0);
    void text(const QString& key, const QString& value, const QString& def = {});
    void hex(const QString& key, std::span<const uint8_t> bytes, const QString& defaultText = {});
    void list8(const QString& key, std::span<const int8_t> values);
    void real(const QString& key, double value, double def = 0);
    void table(const QString& key, const CodeTable& value);

private:
    IniFile& ini_;
    QString section_;
};

class IniKeyReader {
public:
    IniKeyReader(const IniFile& ini, QString section) : ini_(ini), section_(std::move(section)) {}

    void integer(const QString& key, int32_t& value, int32_t def);
    void text(const QString& key, QString& value, const QString& def);
    void hex(const QString& key, std::span<uint8_t> bytes, const QString& defaultText);
    void list8(const QString& key, std::span<int8_t> values);
    void real(const QString& key, double& value, double def);
    void table(const QString& key, CodeTable& value);

private:
    const IniFile& ini_;
    QString section_;
};

} // namespace vesk
