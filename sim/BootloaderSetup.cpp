/*
 * Works out the programmable byte range from word- or byte-addressed limits, builds stock setups
 * for the three bootloader kinds, and lays one installation-file section over a setup. A caller
 * picks a factory for the defaults, then lets readBootloaderSection refine them. The section
 * reader collects failures in its SectionReader, and the function reports success only when none
 * were recorded.
 */
#include "sim/BootloaderSetup.h"

#include "sim/SectionReader.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace vesk::sim {

size_t BootloaderSetup::firstByte() const {
    // Ardel 2015 limits count 16-bit words, so the byte address is twice the word: lowest 0x400
    // gives byte 0x800.
    return wordAddresses() ? size_t{lowest} * 2 : size_t{lowest};
}

size_t BootloaderSetup::endByte() const {
    // highest is inclusive, hence the +1 before doubling: 0x153FF gives 0x15400 × 2 = 0x2A800,
    // which is below flashSize 0x2B000 and is kept; the min stops a configured Highest from
    // reaching past the flash image.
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
    // Hardware 2 and later get 64 KiB of flash and earlier ones 32 KiB; highest follows as the
    // last byte, 0xFFFF or 0x7FFF.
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
    // Byte addresses: all 0x20000 bytes are programmable.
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
    // In bytes this is 0x800..0x2A7FF, so the 2048 bytes at each end of the 0x2B000 image are left
    // alone.
    s.highest = 0x153FF;
    return s;
}

bool readBootloaderSection(const IniFile& ini, const QString& section, const QString& baseDir,
                           BootloaderSetup& setup, QString* error) {
    SectionReader k(ini, section, error);
    // Flags and the date take the value already in setup as their fallback, so an absent key keeps
    // the factory default.
    setup.present = k.flag(QStringLiteral("Present"), setup.present);
    if (k.has(QStringLiteral("Identification")))
        setup.identification = k.text(QStringLiteral("Identification")).toLatin1();
    k.integerInto(QStringLiteral("Answer"), setup.answer, 0, 255);
    k.integerInto(QStringLiteral("WindowMs"), setup.windowMs, 1, 60000);
    k.integerInto(QStringLiteral("AnswerMs"), setup.answerMs, 0, 60000);
    k.integerInto(QStringLiteral("WriteMs"), setup.writeMs, 0, 60000);
    k.integerInto(QStringLiteral("EepromWriteMs"), setup.eepromWriteMs, 0, 60000);
    k.integerInto(QStringLiteral("EraseMs"), setup.eraseMs, 0, 600000);
    setup.firmwareAfterUpdate = k.date(QStringLiteral("FirmwareAfterUpdate"), setup.firmwareAfterUpdate);
    setup.faults.staysInBootloader =
        k.flag(QStringLiteral("StaysInBootloader"), setup.faults.staysInBootloader);
    k.integerInto(QStringLiteral("SilentBlock"), setup.faults.silentBlock, 0, 1 << 20);
    k.integerInto(QStringLiteral("WrongAckBlock"), setup.faults.wrongAckBlock, 0, 1 << 20);
    k.integerInto(QStringLiteral("WrongAck"), setup.faults.wrongAck, 0, 255);
    k.integerInto(QStringLiteral("SilentEepromByte"), setup.faults.silentEepromByte, 0, 1 << 20);
    k.integerInto(QStringLiteral("PullAfterBlocks"), setup.faults.pullAfterBlocks, 0, 1 << 20);
    if (setup.kind == BootloaderKind::Ardel2015) {
        // For the stock setup the last word is 0x2B000 / 2 - 1 = 0x157FF; Lowest and Highest are
        // word addresses here.
        const auto words = static_cast<int64_t>(setup.flashSize / 2 - 1);
        k.integerInto(QStringLiteral("Lowest"), setup.lowest, 0, words);
        k.integerInto(QStringLiteral("Highest"), setup.highest, 0, words);
        k.integerInto(QStringLiteral("BlockSize"), setup.reportedBlockSize, 0, 65535);
        k.integerInto(QStringLiteral("GeometryBytes"), setup.geometryLength, 0, 13);
        // The check runs after both keys are read, so a bound kept from the factory is compared
        // with one taken from the file.
        if (setup.lowest > setup.highest)
            k.fail(QStringLiteral("Highest"), QStringLiteral("a word address not below Lowest"));
    }
    if (k.has(QStringLiteral("FlashFile"))) {
        QFile f(QDir(baseDir).filePath(k.text(QStringLiteral("FlashFile"))));
        // The size is compared with flashSize as it stands before anything is read; a relative
        // file name resolves against baseDir.
        if (!f.open(QIODevice::ReadOnly) || static_cast<size_t>(f.size()) > setup.flashSize)
            k.fail(QStringLiteral("FlashFile"),
                   QStringLiteral("a readable file of at most %1 bytes").arg(setup.flashSize));
        else {
            const QByteArray bytes = f.readAll();
            // The image starts at address 0 and may be shorter than flashSize.
            setup.initialFlash.assign(bytes.begin(), bytes.end());
        }
    }
    return !k.failed();
}

} // namespace vesk::sim
