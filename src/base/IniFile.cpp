#include "base/IniFile.h"

#include "base/NumberText.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

namespace vesk {

namespace {
QString lower(const QString& s) {
    return s.toLower();
}

bool isComment(const QString& line) {
    return line.startsWith(u';') || line.startsWith(u'#');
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

void IniFile::parse(const QByteArray& utf8) {
    clear();
    QString text = QString::fromUtf8(utf8);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Section* current = nullptr;
    const auto lines = text.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = &sectionFor(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        if (!current)
            current = &sectionFor(QString());
        if (isComment(line)) {
            current->entries.push_back({QString(), line});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        QString key = eq < 0 ? line : line.left(eq).trimmed();
        QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        const QString k = lower(key);
        if (current->index.contains(k))
            continue; // the first occurrence wins, as in the settings files' readers
        current->index.insert(k, static_cast<int>(current->entries.size()));
        current->entries.push_back({key, value});
    }
}

QByteArray IniFile::serialize(LineEnding lineEnding) const {
    const QString eol = lineEnding == LineEnding::CrLf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString out;
    for (size_t i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        if (!s.name.isEmpty() || i > 0)
            out += u'[' + s.name + u']' + eol;
        for (const Entry& e : s.entries)
            out += (e.key.isEmpty() ? e.value : e.key + u'=' + e.value) + eol;
        if (i + 1 < sections_.size())
            out += eol;
    }
    return out.toUtf8();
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

const IniFile::Section* IniFile::findSection(const QString& name) const {
    auto it = sectionIndex_.constFind(lower(name));
    return it == sectionIndex_.constEnd() ? nullptr : &sections_[static_cast<size_t>(*it)];
}

IniFile::Section& IniFile::sectionFor(const QString& name) {
    const QString k = lower(name);
    auto it = sectionIndex_.constFind(k);
    if (it != sectionIndex_.constEnd())
        return sections_[static_cast<size_t>(*it)];
    sectionIndex_.insert(k, static_cast<int>(sections_.size()));
    sections_.push_back(Section{name, {}, {}});
    return sections_.back();
}

const IniFile::Entry* IniFile::findEntry(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    auto it = s->index.constFind(lower(key));
    return it == s->index.constEnd() ? nullptr : &s->entries[static_cast<size_t>(*it)];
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

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (!e.key.isEmpty())
                out << e.key;
    return out;
}

void IniFile::eraseSection(const QString& section) {
    auto it = sectionIndex_.constFind(lower(section));
    if (it == sectionIndex_.constEnd())
        return;
    sections_.erase(sections_.begin() + *it);
    sectionIndex_.clear();
    for (size_t i = 0; i < sections_.size(); ++i)
        sectionIndex_.insert(lower(sections_[i].name), static_cast<int>(i));
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    auto sit = sectionIndex_.constFind(lower(section));
    if (sit == sectionIndex_.constEnd())
        return;
    Section& s = sections_[static_cast<size_t>(*sit)];
    auto it = s.index.constFind(lower(key));
    if (it == s.index.constEnd())
        return;
    s.entries.erase(s.entries.begin() + *it);
    s.index.clear();
    for (size_t i = 0; i < s.entries.size(); ++i)
        if (!s.entries[i].key.isEmpty() && !s.index.contains(lower(s.entries[i].key)))
            s.index.insert(lower(s.entries[i].key), static_cast<int>(i));
}

void IniFile::clear() {
    sections_.clear();
    sectionIndex_.clear();
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const Entry* e = findEntry(section, key);
    return e ? e->value : def;
}

bool IniFile::parseInteger(const QString& text, int64_t& out) {
    const std::optional<int64_t> v = parseNumber(text);
    if (!v)
        return false;
    out = *v;
    return true;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    int64_t v = 0;
    const Entry* e = findEntry(section, key);
    if (!e || !parseInteger(e->value, v) || v < INT32_MIN || v > INT32_MAX)
        return def;
    return static_cast<int>(v);
}

int64_t IniFile::readInt64(const QString& section, const QString& key, int64_t def) const {
    int64_t v = 0;
    const Entry* e = findEntry(section, key);
    if (!e || !parseInteger(e->value, v))
        return def;
    return v;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    const Entry* e = findEntry(section, key);
    if (!e || e->value.isEmpty())
        return def;
    return e->value[0] == u'1';
}

double IniFile::readFloat(const QString& section, const QString& key, double def) const {
    const Entry* e = findEntry(section, key);
    if (!e)
        return def;
    QString t = e->value;
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : def;
}

QString IniFile::sanitize(QString text) {
    text.remove(u'\r');
    text.remove(u'\n');
    text.remove(QChar(0));
    return text;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    Section& s = sectionFor(sanitize(section));
    const QString k = sanitize(key);
    const QString v = sanitize(value);
    auto it = s.index.constFind(lower(k));
    if (it != s.index.constEnd()) {
        s.entries[static_cast<size_t>(*it)].value = v;
        return;
    }
    s.index.insert(lower(k), static_cast<int>(s.entries.size()));
    s.entries.push_back({k, v});
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeInt64(const QString& section, const QString& key, int64_t value) {
    writeString(section, key, QString::number(static_cast<qlonglong>(value)));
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
