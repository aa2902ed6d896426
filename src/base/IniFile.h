#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace vesk {

// INI text as the user files of this tool keep it (".seznam", ".cfg", ".Ctecka", ...): UTF-8,
// sections and keys in the order they were read or first written, values raw (no quoting or
// escaping), look-up of sections and keys without regard to case, keys and values trimmed on
// reading. Written with "key=value" lines and one blank line between sections, like the files
// the tool has always written. Not QSettings: that reorders and escapes.
class IniFile {
public:
    enum class LineEnding { Lf, CrLf };

    struct SaveOptions {
        LineEnding lineEnding = LineEnding::CrLf;
        // The file holds passwords or keys: create it readable by the owner only (0600).
        bool ownerOnly = false;
    };

    IniFile() = default;

    // Replaces the contents with the parsed text. A missing file gives an empty IniFile and true;
    // false when an existing file cannot be read.
    bool load(const QString& path);
    void parse(const QByteArray& utf8);
    QByteArray serialize(LineEnding lineEnding = LineEnding::CrLf) const;
    // Atomic: written to a temporary file beside the target, then renamed over it.
    bool save(const QString& path, const SaveOptions& options, QString* error = nullptr) const;

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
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

    static QString sanitize(QString text);
    // A number in the syntax of parseNumber (base/NumberText.h).
    static bool parseInteger(const QString& text, int64_t& out);

private:
    struct Entry {
        QString key;   // empty for a comment line kept as is
        QString value; // the whole line for comments
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
        QHash<QString, int> index; // lower-case key -> entry
    };

    const Section* findSection(const QString& name) const;
    Section& sectionFor(const QString& name);
    const Entry* findEntry(const QString& section, const QString& key) const;

    std::vector<Section> sections_;
    QHash<QString, int> sectionIndex_; // lower-case name -> section
};

} // namespace vesk
