// ".CodeTable" files as they come from disk, through every reader the program has for them (the
// file routines, the controller window's "Otevřít" and the credentials window's import), then
// saved and loaded again: the table must come back byte for byte. The text form the settings
// files keep the table in is read, written and read again the same way.
#include "base/CodeTableImport.h"
#include "cipher/CodeTableFile.h"
#include "controllers/ControllerCodeTable.h"
#include "unitlist/IniKeys.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>

namespace {

using namespace vesk;

void require(bool ok) {
    if (!ok)
        std::abort();
}

struct Files {
    QTemporaryDir dir;
    QString input = dir.filePath(QStringLiteral("input.CodeTable"));
    QString saved = dir.filePath(QStringLiteral("saved.CodeTable"));
};

const Files& files() {
    static const Files f;
    return f;
}

void textRoundTrip(const QString& text) {
    const CodeTable first = CodeTableFromText(text);
    require(CodeTableFromText(CodeTableToText(first)) == first);
    require(parseCodeTable(text) == first); // the unit-list file reads the same text the same way
    require(parseCodeTable(codeTableText(first)) == first);
    require(codeTableText(first) == CodeTableToText(first));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Files& f = files();
    {
        QFile out(f.input);
        require(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        require(out.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    const CodeTable untouched = CodeTableFromText(QStringLiteral("5A"));
    CodeTable first = untouched;
    const bool loaded = LoadCodeTableFile(f.input, first);
    require(loaded == (size >= first.size()));
    if (!loaded) {
        require(first == untouched); // a refused file leaves the table as it was
    } else {
        require(std::memcmp(first.data(), data, first.size()) == 0);
        require(SaveCodeTableFile(f.saved, first));
        CodeTable second = untouched;
        require(LoadCodeTableFile(f.saved, second) && second == first);
        require(QFile(f.saved).size() == qint64(first.size()));
    }

    CodeTable opened = untouched;
    require(OpenControllerCodeTable(f.input, opened) == loaded && opened == (loaded ? first : untouched));
    const CodeTableImport imported = importCodeTable(f.input);
    require((imported.status == CodeTableImport::Status::Loaded) == loaded);
    if (loaded)
        require(imported.table == first);

    textRoundTrip(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    textRoundTrip(QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
