#include "sim/BootloaderSetup.h"

#include "base/IniFile.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace vesk::sim {

size_t BootloaderSetup::firstByte() const {
    return wordAddresses() ? size_t{lowest} * 2 : size_t{lowest};
}

size_t BootloaderSetup::endByte() const {
    const size_t end = wordAddresses() ? (size_t{highest} + 1) * 2 : size_t{highest} + 1;
    return std::min(end, flashSize);
}

BootloaderSetup BootloaderSetup::configurator(int hardware) {
    BootloaderSetup s;
    s.kind = BootloaderKind::Configurator;
    s.identification = hardware >= 2 ? QByteArrayLiteral("Vesk configurator v.2")
                                     : QByteArrayLiteral("Vesk configurator v.1");
    // The reset's reply 255 waits for the window to pass, and the PC expects it within 50 ms.
    s.windowMs = 15;
    s.flashSize = hardware >= 2 ? 0x10000 : 0x8000;
    s.pageSize = 64;
    s.blockSize = 64;
    s.lowest = 0;
    s.highest = static_cast<uint32_t>(s.flashSize - 1);
    return s;
}

BootloaderSetup BootloaderSetup::ardelV1() {
    BootloaderSetup s;
    s.kind = BootloaderKind::ArdelV1;
    s.identification = QByteArrayLiteral("Pristupovy system 2011");
    s.windowMs = 100;
    s.flashSize = 0x20000;
    s.pageSize = 1024;
    s.blockSize = 64;
    s.lowest = 0;
    s.highest = 0x1FFFF;
    s.eepromSize = 256;
    return s;
}

BootloaderSetup BootloaderSetup::ardel2015() {
    BootloaderSetup s;
    s.kind = BootloaderKind::Ardel2015;
    s.identification = QByteArrayLiteral("Pristupovy system 2015");
    // The PC waits up to 100 ms for the restart's answer before it sends "BOOTLDR".
    s.windowMs = 250;
    s.writeMs = 3;
    s.flashSize = 0x2B000;
    s.pageSize = 2048; // 1024 words
    s.blockSize = 256;
    // The bootloader keeps the first page; the last one holds the configuration words.
    s.lowest = 0x400;
    s.highest = 0x153FF;
    return s;
}

namespace {

class Keys {
public:
    Keys(const IniFile& ini, QString section, QString* error)
        : ini_(ini), section_(std::move(section)), error_(error) {}

    bool has(const QString& key) const { return ini_.valueExists(section_, key); }
    QString text(const QString& key) const { return ini_.readString(section_, key); }

    template <typename T> void integer(const QString& key, T& out, int64_t min, int64_t max) {
        if (!has(key))
            return;
        int64_t v = 0;
        if (!IniFile::parseInteger(text(key), v) || v < min || v > max)
            return fail(key, QStringLiteral("a number %1..%2").arg(min).arg(max));
        out = static_cast<T>(v);
    }
    void flag(const QString& key, bool& out) {
        if (has(key))
            out = ini_.readBool(section_, key, out);
    }
    void date(const QString& key, std::optional<QDate>& out) {
        if (!has(key))
            return;
        const QString t = text(key);
        if (t.compare(QStringLiteral("none"), Qt::CaseInsensitive) == 0) {
            out.reset();
            return;
        }
        const QDate d = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
        if (!d.isValid() || d.year() < 2000 || d.year() > 2255)
            return fail(key, QStringLiteral("a date d.m.yyyy (2000-2255) or \"none\""));
        out = d;
    }
    void fail(const QString& key, const QString& expected) {
        if (error_ && error_->isEmpty())
            *error_ = QStringLiteral("[%1] %2: expected %3").arg(section_, key, expected);
        failed_ = true;
    }
    bool failed() const { return failed_; }

private:
    const IniFile& ini_;
    QString section_;
    QString* error_;
    bool failed_ = false;
};

} // namespace

bool readBootloaderSection(const IniFile& ini, const QString& section, const QString& baseDir,
                           BootloaderSetup& setup, QString* error) {
    Keys k(ini, section, error);
    k.flag(QStringLiteral("Present"), setup.present);
    if (k.has(QStringLiteral("Identification")))
        setup.identification = k.text(QStringLiteral("Identification")).toLatin1();
    k.integer(QStringLiteral("Answer"), setup.answer, 0, 255);
    k.integer(QStringLiteral("WindowMs"), setup.windowMs, 1, 60000);
    k.integer(QStringLiteral("AnswerMs"), setup.answerMs, 0, 60000);
    k.integer(QStringLiteral("WriteMs"), setup.writeMs, 0, 60000);
    k.integer(QStringLiteral("EepromWriteMs"), setup.eepromWriteMs, 0, 60000);
    k.integer(QStringLiteral("EraseMs"), setup.eraseMs, 0, 600000);
    k.date(QStringLiteral("FirmwareAfterUpdate"), setup.firmwareAfterUpdate);
    k.flag(QStringLiteral("StaysInBootloader"), setup.faults.staysInBootloader);
    k.integer(QStringLiteral("SilentBlock"), setup.faults.silentBlock, 0, 1 << 20);
    k.integer(QStringLiteral("WrongAckBlock"), setup.faults.wrongAckBlock, 0, 1 << 20);
    k.integer(QStringLiteral("WrongAck"), setup.faults.wrongAck, 0, 255);
    k.integer(QStringLiteral("SilentEepromByte"), setup.faults.silentEepromByte, 0, 1 << 20);
    k.integer(QStringLiteral("PullAfterBlocks"), setup.faults.pullAfterBlocks, 0, 1 << 20);
    if (setup.kind == BootloaderKind::Ardel2015) {
        const auto words = static_cast<int64_t>(setup.flashSize / 2 - 1);
        k.integer(QStringLiteral("Lowest"), setup.lowest, 0, words);
        k.integer(QStringLiteral("Highest"), setup.highest, 0, words);
        k.integer(QStringLiteral("BlockSize"), setup.reportedBlockSize, 0, 65535);
        k.integer(QStringLiteral("GeometryBytes"), setup.geometryLength, 0, 13);
        if (setup.lowest > setup.highest)
            k.fail(QStringLiteral("Highest"), QStringLiteral("a word address not below Lowest"));
    }
    if (k.has(QStringLiteral("FlashFile"))) {
        QFile f(QDir(baseDir).filePath(k.text(QStringLiteral("FlashFile"))));
        if (!f.open(QIODevice::ReadOnly) || static_cast<size_t>(f.size()) > setup.flashSize)
            k.fail(QStringLiteral("FlashFile"),
                   QStringLiteral("a readable file of at most %1 bytes").arg(setup.flashSize));
        else {
            const QByteArray bytes = f.readAll();
            setup.initialFlash.assign(bytes.begin(), bytes.end());
        }
    }
    return !k.failed();
}

} // namespace vesk::sim
