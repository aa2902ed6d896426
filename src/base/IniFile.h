#pragma once

#include "base/FoldedNameIndex.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace vesk {

// INI text as the user files of this tool keep it (".seznam", ".cfg", ".Ctecka", ...): UTF-8,
// sections and keys in the order they were read or first written, values raw (no quoting or
// escaping), look-up of sections and keys without regard to case. Written with "key=value" lines
// and one blank line between sections, like the files the tool has always written. Not QSettings:
// that reorders and escapes.
//
// Reading ends a line at CR, LF or CR LF, drops NUL bytes, and trims blanks and control characters
// from both ends of lines, keys and values; writing drops CR, LF and NUL. A name or value that
// has been read is therefore written back as it was read, and reads back the same. Bytes that are
// not UTF-8 are kept as they are (see Utf8KeepingBytes.h).
//
// Reading may complete the index of keys written since (see Section), so one IniFile is not read
// from two threads at once.
class IniFile {
public:
    enum class LineEnding { Lf, CrLf };

    struct SaveOptions {
        LineEnding lineEnding = LineEnding::CrLf;
        // The file holds passwords or keys: create it readable by the owner only (0600).
        bool ownerOnly = false;
    };

    IniFile() = default;

    // Replaces the contents with the parsed text (its first GiB: far more than any file of ours). A
    // missing file gives an empty IniFile and true; false when an existing file cannot be read.
    bool load(const QString& path);
    void parse(const QByteArray& text);
    QByteArray serialize(LineEnding lineEnding = LineEnding::CrLf) const;
    // Atomic: written to a temporary file beside the target, then renamed over it.
    bool save(const QString& path, const SaveOptions& options, QString* error = nullptr) const;
    // The last parse met bytes that are not UTF-8 (kept in the names or values that hold them).
    bool hasUndecodedBytes() const { return undecodedBytes_; }

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    // The keys of the section that `other` lacks in its section of the same name, in file order.
    QStringList keysMissingFrom(const QString& section, const IniFile& other) const;
    // Room for that many more keys in the section (a controller's cards), so that writing them
    // does not grow it step by step.
    void reserveKeys(const QString& section, qsizetype keys);
    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);
    void clear();

    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    // Decimal, or hexadecimal with "$" or "0x"; the default when missing or not a number.
    int readInteger(const QString& section, const QString& key, int def) const;
    int64_t readInt64(const QString& section, const QString& key, int64_t def) const;
    // "1" is true, any other non-empty text false, missing gives the default.
    bool readBool(const QString& section, const QString& key, bool def) const;
    // Accepts "." or "," as the decimal separator.
    double readFloat(const QString& section, const QString& key, double def) const;

    // CR, LF and NUL are removed from values (and names), so no text can create keys or sections.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeInt64(const QString& section, const QString& key, int64_t value);
    void writeBool(const QString& section, const QString& key, bool value);
    // In the system's number format (its decimal separator), shortest round-trip digits.
    void writeFloat(const QString& section, const QString& key, double value);

    static QString sanitize(const QString& text);
    // A number in the syntax of parseNumber (base/NumberText.h).
    static bool parseInteger(const QString& text, int64_t& out);

private:
    // Names and values are kept as UTF-8 slices of one buffer: the bytes of the parsed file, then
    // whatever has been written or cleaned since. A file of a controller with tens of thousands of
    // cards is parsed without allocating for each line, and saved by copying.
    struct Slice {
        uint32_t at = 0;
        uint32_t size = 0;
    };
    // Offsets are 32 bits: a text beyond this is not read, and writing stops short of 4 GiB.
    static constexpr qsizetype kMaxParsedBytes = qsizetype{1} << 30;
    struct Entry {
        Slice key;
        Slice value; // the whole line for comments
        bool comment = false;
    };
    struct Section {
        QString name;
        // Keys written one after another are appended unindexed and indexed in one go when the
        // section is next read (indexWritten): a section of a million keys written in a row
        // costs no cache miss a key. Hence mutable: reading completes the index.
        mutable std::vector<Entry> entries;
        mutable FoldedNameIndex index; // key -> entry; the first of equal keys
        mutable size_t indexed = 0;    // entries before this are in the index or comments
        // Records are read in the order they were written, so the entry after the last one found
        // is tried before the index.
        mutable size_t nextGuess = 0;
    };

    QByteArrayView bytes(Slice s) const { return QByteArrayView(bytes_).sliced(s.at, s.size); }
    Slice sliceAt(qsizetype at, qsizetype size) const {
        return {static_cast<uint32_t>(at), static_cast<uint32_t>(size)};
    }
    Slice append(QStringView text);
    Section* sectionToWrite(const QString& section, qsizetype bytes);
    // The entry of the key, made when missing, whose value is about to be written.
    Entry& entryToWrite(Section& s, const QString& key);
    QStringView sectionName(int section) const { return sections_[static_cast<size_t>(section)].name; }
    const Section* findSection(QStringView name) const;
    Section& sectionFor(const QString& name);
    // The entry of the key (UTF-16, or UTF-8 as in the buffer), or -1.
    template <class Name> int findKey(const Section& s, Name key) const;
    static void reserveKeys(Section& s, size_t keys);
    const Entry* findEntry(const QString& section, const QString& key) const;
    void parseLine(QByteArrayView text, qsizetype begin, qsizetype end, Section*& current);
    // Indexes the entries appended since the last look-up; a key written twice keeps its first
    // place and its last value. Parsing uses the same with the first value (keepFirstValue).
    void indexWritten(const Section& s, bool keepFirstValue = false) const;

    QByteArray bytes_;
    std::vector<Section> sections_;
    FoldedNameIndex sectionIndex_;
    // Files are read and written a section at a time: the last section used is found again
    // without hashing its name.
    mutable size_t lastSection_ = 0;
    bool undecodedBytes_ = false;
};

} // namespace vesk
