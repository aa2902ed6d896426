#include "base/IniFile.h"

#include "base/NumberText.h"
#include "base/Utf8KeepingBytes.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

namespace vesk {

namespace {
// Blanks, control characters and byte-order marks around names and values are not part of them.
// A mark is only expected at the start of a file, but one trimmed anywhere can never turn up at
// the start of a written file and be dropped from its first key when read again.
QByteArrayView trimmed(QByteArrayView s) {
    constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");
    while (!s.isEmpty()) {
        const auto first = static_cast<uint8_t>(s.front());
        const auto last = static_cast<uint8_t>(s.back());
        if (first <= ' ')
            s = s.sliced(1);
        else if (last <= ' ')
            s.chop(1);
        else if (first == 0xEF && s.startsWith(kByteOrderMark))
            s = s.sliced(kByteOrderMark.size());
        else if (last == 0xBF && s.endsWith(kByteOrderMark))
            s.chop(kByteOrderMark.size());
        else
            break;
    }
    return s;
}

// An upper bound of the keys that follow a section line, up to the next one. Counting them first
// costs a quick pass over the bytes and spares growing a large section step by step. Repeated
// keys take no room, so a made-up file of one key on millions of lines reserves no more than a
// section of a few hundred thousand keys, as a controller full of cards has.
size_t linesOfSection(QByteArrayView rest) {
    constexpr size_t kMostReserved = size_t{1} << 20;
    size_t lines = 0;
    for (qsizetype at = 0; at < rest.size() && lines < kMostReserved;) {
        const qsizetype eol = rest.indexOf('\n', at);
        if (eol < 0)
            return lines + 1;
        ++lines;
        at = eol + 1;
        if (at < rest.size() && rest[at] == '[')
            break;
    }
    return lines;
}
} // namespace

bool IniFile::load(const QString& path) {
    clear();
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    parse(f.readAll());
    return true;
}

void IniFile::parse(const QByteArray& whole) {
    clear();
    // The slices of what is read point into these bytes, shared with the caller's.
    bytes_ = whole.size() > kMaxParsedBytes ? whole.first(kMaxParsedBytes) : whole;
    const QByteArrayView text = QByteArrayView(whole).first(bytes_.size());
    undecodedBytes_ = !isUtf8WithoutKeptBytes(text);
    Section* current = nullptr;
    const char* p = text.data();
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype eol = pos;
        while (eol < n && p[eol] != '\n' && p[eol] != '\r')
            ++eol;
        parseLine(text, pos, eol, current);
        pos = eol + 1;
        if (eol < n && p[eol] == '\r' && pos < n && p[pos] == '\n')
            ++pos;
    }
    // The first occurrence of a key wins, as in the settings files' readers.
    for (const Section& s : sections_)
        indexWritten(s, true);
}

void IniFile::parseLine(QByteArrayView text, qsizetype begin, qsizetype end, Section*& current) {
    QByteArrayView raw = text.sliced(begin, end - begin);
    qsizetype base = begin; // where `raw` lies in bytes_
    if (raw.contains('\0')) {
        QByteArray clean = raw.toByteArray();
        clean.replace(QByteArrayView("\0", 1), QByteArrayView());
        base = bytes_.size();
        bytes_ += clean;
        raw = QByteArrayView(bytes_).sliced(base, clean.size());
    }
    const QByteArrayView line = trimmed(raw);
    if (line.isEmpty())
        return;
    const auto sliceOf = [&](QByteArrayView part) {
        return sliceAt(base + (part.data() - raw.data()), part.size());
    };
    if (line.startsWith('[') && line.endsWith(']') && line.size() >= 2) {
        const QString name = decodeUtf8KeepingBytes(trimmed(line.sliced(1, line.size() - 2)));
        // The unnamed section is that of the keys before the first header, and it is written
        // without one: made by an empty header and left without keys, it would not come back
        // from a save. Like the keys before any header, it is made when its first line comes.
        if (name.isEmpty() && !findSection(name)) {
            current = nullptr;
            return;
        }
        current = &sectionFor(name);
        current->entries.reserve(current->entries.size() + linesOfSection(text.sliced(end)));
        return;
    }
    if (!current)
        current = &sectionFor(QString());
    if (line.startsWith(';') || line.startsWith('#')) {
        current->entries.push_back({{}, sliceOf(line), true});
        return;
    }
    // Indexed once the whole text is read (indexWritten).
    const qsizetype eq = line.indexOf('=');
    current->entries.push_back({sliceOf(eq < 0 ? line : trimmed(line.first(eq))),
                                eq < 0 ? Slice{} : sliceOf(trimmed(line.sliced(eq + 1))), false});
}

void IniFile::indexWritten(const Section& s, bool keepFirstValue) const {
    if (s.indexed >= s.entries.size())
        return;
    const auto same = [&](int a, int b) {
        return FoldedNameIndex::equal(bytes(s.entries[static_cast<size_t>(a)].key),
                                      bytes(s.entries[static_cast<size_t>(b)].key));
    };
    const auto named = [&] {
        std::vector<std::pair<uint32_t, int>> names;
        names.reserve(s.entries.size());
        for (size_t i = 0; i < s.entries.size(); ++i)
            if (!s.entries[i].comment)
                names.emplace_back(FoldedNameIndex::hash(bytes(s.entries[i].key)), static_cast<int>(i));
        return names;
    };
    size_t kept = s.indexed;
    if (s.indexed == 0 || s.entries.size() - s.indexed > s.indexed) {
        // Most of the section is new: index it all at once.
        const std::vector<std::pair<int, int>> repeated = s.index.build(named(), same);
        s.indexed = s.entries.size();
        if (repeated.empty())
            return;
        std::vector<bool> drop(s.entries.size(), false);
        for (const auto& [at, first] : repeated) {
            drop[static_cast<size_t>(at)] = true;
            if (!keepFirstValue)
                s.entries[static_cast<size_t>(first)].value = s.entries[static_cast<size_t>(at)].value;
        }
        kept = 0;
        for (size_t i = 0; i < s.entries.size(); ++i)
            if (!drop[i])
                s.entries[kept++] = s.entries[i];
        s.entries.resize(kept);
        s.index.build(named(), same); // positions moved: index the kept entries afresh
        s.indexed = s.entries.size();
        return;
    }
    // A few new keys: each into the index, moved down over the repeated ones dropped before it.
    for (size_t i = s.indexed; i < s.entries.size(); ++i) {
        s.entries[kept] = s.entries[i];
        const Entry& e = s.entries[kept];
        if (!e.comment) {
            const int at = s.index.insert(FoldedNameIndex::hash(bytes(e.key)), static_cast<int>(kept),
                                          [&](int j) { return same(j, static_cast<int>(kept)); });
            if (at != static_cast<int>(kept)) {
                if (!keepFirstValue)
                    s.entries[static_cast<size_t>(at)].value = e.value;
                continue;
            }
        }
        ++kept;
    }
    s.entries.resize(kept);
    s.indexed = kept;
}

QByteArray IniFile::serialize(LineEnding lineEnding) const {
    const QByteArrayView eol = lineEnding == LineEnding::CrLf ? QByteArrayView("\r\n") : QByteArrayView("\n");
    std::vector<QByteArray> names;
    qsizetype size = 0;
    for (const Section& s : sections_) {
        indexWritten(s);
        names.push_back(encodeUtf8KeepingBytes(s.name));
        size += names.back().size() + 2 + 2 * eol.size();
        for (const Entry& e : s.entries)
            size += e.key.size + 1 + e.value.size + eol.size();
    }
    // One allocation and plain copies: a controller full of cards is hundreds of thousands of lines.
    QByteArray out(size, Qt::Uninitialized);
    char* o = out.data();
    const auto put = [&o](QByteArrayView part) {
        std::memcpy(o, part.data(), static_cast<size_t>(part.size()));
        o += part.size();
    };
    for (size_t i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        if (!s.name.isEmpty() || i > 0) {
            put("[");
            put(names[i]);
            put("]");
            put(eol);
        }
        for (const Entry& e : s.entries) {
            if (!e.comment) {
                put(bytes(e.key));
                put("=");
            }
            put(bytes(e.value));
            put(eol);
        }
        if (i + 1 < sections_.size())
            put(eol);
    }
    out.truncate(o - out.constData());
    return out;
}

bool IniFile::save(const QString& path, const SaveOptions& options, QString* error) const {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    if (options.ownerOnly)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray data = serialize(options.lineEnding);
    if (f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

IniFile::Slice IniFile::append(QStringView text) {
    const qsizetype at = bytes_.size();
    appendUtf8KeepingBytes(bytes_, text);
    return sliceAt(at, bytes_.size() - at);
}

const IniFile::Section* IniFile::findSection(QStringView name) const {
    if (lastSection_ < sections_.size() && sections_[lastSection_].name == name)
        return &sections_[lastSection_];
    const int at = sectionIndex_.find(FoldedNameIndex::hash(name),
                                      [&](int i) { return FoldedNameIndex::equal(sectionName(i), name); });
    if (at < 0)
        return nullptr;
    lastSection_ = static_cast<size_t>(at);
    return &sections_[lastSection_];
}

IniFile::Section& IniFile::sectionFor(const QString& name) {
    if (const Section* s = findSection(name))
        return sections_[static_cast<size_t>(s - sections_.data())];
    sectionIndex_.insert(FoldedNameIndex::hash(name), static_cast<int>(sections_.size()),
                         [](int) { return false; });
    sections_.push_back(Section{name, {}, {}, 0});
    lastSection_ = sections_.size() - 1;
    return sections_.back();
}

template <class Name> int IniFile::findKey(const Section& s, Name key) const {
    indexWritten(s);
    if (s.nextGuess < s.entries.size()) {
        const Entry& e = s.entries[s.nextGuess];
        if (!e.comment && FoldedNameIndex::equal(bytes(e.key), key))
            return static_cast<int>(s.nextGuess++);
    }
    const int at = s.index.find(FoldedNameIndex::hash(key), [&](int i) {
        return FoldedNameIndex::equal(bytes(s.entries[static_cast<size_t>(i)].key), key);
    });
    if (at >= 0)
        s.nextGuess = static_cast<size_t>(at) + 1;
    return at;
}

void IniFile::reserveKeys(Section& s, size_t keys) {
    s.entries.reserve(s.entries.size() + keys);
    // Keys written to an unindexed section are indexed in one go later, at their final count.
    if (s.indexed > 0)
        s.index.reserve(s.entries.size() + keys);
}

void IniFile::reserveKeys(const QString& section, qsizetype keys) {
    reserveKeys(sectionFor(sanitize(section)), static_cast<size_t>(std::max<qsizetype>(keys, 0)));
}

const IniFile::Entry* IniFile::findEntry(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    const int at = findKey(*s, QStringView(key));
    return at < 0 ? nullptr : &s->entries[static_cast<size_t>(at)];
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    return findEntry(section, key) != nullptr;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Section& s : sections_)
        out << s.name;
    return out;
}

QStringList IniFile::keysMissingFrom(const QString& section, const IniFile& other) const {
    QStringList out;
    const Section* s = findSection(section);
    if (!s)
        return out;
    const Section* o = other.findSection(section);
    indexWritten(*s);
    for (const Entry& e : s->entries) {
        if (e.comment)
            continue;
        const QByteArrayView key = bytes(e.key);
        if (!o || other.findKey(*o, key) < 0)
            out << decodeUtf8KeepingBytes(key);
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    if (const Section* s = findSection(section)) {
        indexWritten(*s);
        for (const Entry& e : s->entries)
            if (!e.comment)
                out << decodeUtf8KeepingBytes(bytes(e.key));
    }
    return out;
}

void IniFile::eraseSection(const QString& section) {
    const Section* s = findSection(section);
    if (!s)
        return;
    sections_.erase(sections_.begin() + (s - sections_.data()));
    sectionIndex_.clear();
    for (size_t i = 0; i < sections_.size(); ++i)
        sectionIndex_.insert(FoldedNameIndex::hash(sections_[i].name), static_cast<int>(i),
                             [](int) { return false; });
    lastSection_ = 0;
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    const Section* found = findSection(section);
    if (!found)
        return;
    Section& s = sections_[static_cast<size_t>(found - sections_.data())];
    const int at = findKey(s, QStringView(key));
    if (at < 0)
        return;
    s.entries.erase(s.entries.begin() + at);
    s.index.clear(); // positions moved: indexed afresh when next read
    s.indexed = 0;
    s.nextGuess = 0;
}

void IniFile::clear() {
    bytes_.clear();
    sections_.clear();
    sectionIndex_.clear();
    lastSection_ = 0;
    undecodedBytes_ = false;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const Entry* e = findEntry(section, key);
    return e ? decodeUtf8KeepingBytes(bytes(e->value)) : def;
}

bool IniFile::parseInteger(const QString& text, int64_t& out) {
    const std::optional<int64_t> v = parseNumber(text);
    if (!v)
        return false;
    out = *v;
    return true;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const int64_t v = readInt64(section, key, int64_t{INT32_MAX} + 1);
    return v < INT32_MIN || v > INT32_MAX ? def : static_cast<int>(v);
}

int64_t IniFile::readInt64(const QString& section, const QString& key, int64_t def) const {
    const Entry* e = findEntry(section, key);
    if (!e)
        return def;
    const QByteArrayView text = bytes(e->value);
    // Plain decimal numbers, which the files are full of, without building a string.
    const bool negative = text.startsWith('-');
    const QByteArrayView digits = negative ? text.sliced(1) : text;
    if (!digits.isEmpty() && digits.size() <= 18 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int64_t v = 0;
        for (const char c : digits)
            v = v * 10 + (c - '0');
        return negative ? -v : v;
    }
    int64_t v = 0;
    return parseInteger(decodeUtf8KeepingBytes(text), v) ? v : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    const Entry* e = findEntry(section, key);
    if (!e || e->value.size == 0)
        return def;
    return bytes(e->value).front() == '1';
}

double IniFile::readFloat(const QString& section, const QString& key, double def) const {
    const Entry* e = findEntry(section, key);
    if (!e)
        return def;
    QString t = decodeUtf8KeepingBytes(bytes(e->value));
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : def;
}

QString IniFile::sanitize(const QString& text) {
    const auto isBreak = [](QChar c) { return c == u'\r' || c == u'\n' || c.unicode() == 0; };
    if (std::none_of(text.cbegin(), text.cend(), isBreak))
        return text;
    QString clean = text;
    clean.removeIf(isBreak);
    return clean;
}

IniFile::Section* IniFile::sectionToWrite(const QString& section, qsizetype bytes) {
    if (bytes_.size() + bytes > qsizetype{UINT32_MAX})
        return nullptr; // gigabytes of settings written in one session: no slice could reach the text
    // The section written last is found again without cleaning its name once more.
    if (lastSection_ < sections_.size() && sections_[lastSection_].name == section)
        return &sections_[lastSection_];
    return &sectionFor(sanitize(section));
}

IniFile::Entry& IniFile::entryToWrite(Section& s, const QString& key) {
    // A section written from scratch is not looked up key by key: a key written twice is found
    // when the section is indexed (indexWritten), and keeps its first place with its last value.
    if (s.indexed > 0) {
        const int at = findKey(s, QStringView(key));
        if (at >= 0)
            return s.entries[static_cast<size_t>(at)];
    }
    s.entries.push_back({append(key), {}, false});
    return s.entries.back();
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const QString k = sanitize(key);
    const QString v = sanitize(value);
    if (Section* s = sectionToWrite(section, 3 * (k.size() + v.size())))
        entryToWrite(*s, k).value = append(v);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeInt64(section, key, value);
}

void IniFile::writeInt64(const QString& section, const QString& key, int64_t value) {
    // Most keys of a file are numbers: their digits go straight into the text.
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    uint64_t n = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (value < 0)
        *--p = '-';
    const QString k = sanitize(key);
    if (Section* s = sectionToWrite(section, 3 * k.size() + (end - p))) {
        Entry& e = entryToWrite(*s, k);
        const qsizetype at = bytes_.size();
        bytes_.resize(at + (end - p));
        std::memcpy(bytes_.data() + at, p, static_cast<size_t>(end - p));
        e.value = sliceAt(at, end - p);
    }
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString& section, const QString& key, double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    const QString point = QLocale::system().decimalPoint();
    if (point != QStringLiteral("."))
        text.replace(u'.', point);
    writeString(section, key, text);
}

} // namespace vesk
