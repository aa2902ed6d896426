/*
 * Checks how a simulated installation is built: from INI text through Installation::fromIni, from
 * the built-in demo, and from the demo adapter source, along with the USB RFID reader. The INI
 * tests read back the parsed options of the installation, the configurator and each unit. They
 * also check that every bad value is reported with its section and key first. The adapter tests
 * talk to opened links through a small helper that writes, sleeps and reads on a virtual clock.
 */
#include "sim/SimHarness.h"

#include "cipher/FactorySettings.h"
#include "base/IniFile.h"
#include "link/UnitTypes.h"
#include "sim/ArdelV1BusFirmware.h"
#include "sim/Demo.h"
#include "sim/SimAdapterSource.h"
#include "sim/UsbRfidReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <set>

namespace vesk::test {
namespace {

using sim::Installation;

// Parses the text and builds an installation. File names such as FLASHFile are looked up in dir.
// On failure the result is null and error is set.
std::unique_ptr<Installation> parse(const QByteArray& text, QString* error, const QString& dir = {}) {
    IniFile ini;
    ini.parse(text);
    return Installation::fromIni(ini, dir, error);
}

TEST(InstallationFile, UnitsWithImagesAndOptions) {
    QTemporaryDir dir;
    QFile bin(dir.filePath(QStringLiteral("flash.bin")));
    ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
    // These three bytes must appear at the start of the unit's flash image.
    bin.write(QByteArray("\x01\x02\x03", 3));
    bin.close();

    QString error;
    const auto inst = parse(R"(
[Installation]
ReplyPoll=mix
HoldPolls=1
BusBaud=19200
Faults=drop-answer:unit=3,count=2; short-line-d

[Configurator]
Hardware=1
Date=5.12.2011
Card=40 AA BB

[Unit Vstup]
ID=3
Type=57
Name=Vstup
Password=heslo1
Version=1.2.2020
Jumper=1
FLASHFile=flash.bin
EEPROMSize=16
EEPROMFill=0xFF

[Unit Rele]
ID=20
Type=12
Version=none
EEPROMData=14 00 01
)",
                            &error, dir.path());
    ASSERT_TRUE(inst) << qPrintable(error);
    EXPECT_EQ(inst->behaviour.pollAgain, sim::PollAgain::Mix);
    EXPECT_TRUE(inst->behaviour.holdPolls);
    EXPECT_EQ(inst->behaviour.busBaud, 19200);
    // The short-line-d item of Faults sets the shortOnLineD flag.
    EXPECT_TRUE(inst->shortOnLineD);
    EXPECT_FALSE(inst->faults.empty());
    EXPECT_EQ(inst->configurator.hardware, 1);
    // Hardware=1 gives this description even though the section names none.
    EXPECT_EQ(inst->configurator.description, QStringLiteral("Vesk configurator"));
    // Dates are day.month.year, so 5.12.2011 is 5 December 2011, and Version=1.2.2020 below is 1
    // February 2020.
    EXPECT_EQ(inst->configurator.firmwareDate, QDate(2011, 12, 5));
    EXPECT_EQ(inst->configurator.card, (Bytes{0x40, 0xAA, 0xBB}));
    EXPECT_FALSE(inst->rfidReader.present);

    const sim::UnitFirmware* vstup = inst->unit(3);
    ASSERT_TRUE(vstup);
    EXPECT_EQ(vstup->type(), UnitPN512);
    EXPECT_EQ(vstup->name(), QByteArray("Vstup"));
    EXPECT_EQ(vstup->password(), QByteArray("heslo1"));
    EXPECT_EQ(vstup->setup().version, QDate(2020, 2, 1));
    EXPECT_TRUE(vstup->jumper());
    EXPECT_EQ(vstup->eeprom().size(), 16u);
    EXPECT_EQ(vstup->eeprom()[0], 3); // the ID, whatever the fill
    EXPECT_EQ(vstup->eeprom()[1], 0xFF);
    // The image is 480 bytes long although the file has three. The byte after them equals the
    // factory code table's entry 3.
    ASSERT_EQ(vstup->flash().size(), 480u);
    EXPECT_EQ(Bytes(vstup->flash().begin(), vstup->flash().begin() + 4),
              (Bytes{1, 2, 3, FactorySettings::current().codeTable[3]}));

    const sim::UnitFirmware* rele = inst->unit(20);
    ASSERT_TRUE(rele);
    // Version=none leaves the version unset.
    EXPECT_FALSE(rele->setup().version);
    EXPECT_TRUE(rele->password().isEmpty());
    // EEPROMData sets the first bytes from hex pairs.
    EXPECT_EQ(Bytes(rele->eeprom().begin(), rele->eeprom().begin() + 3), (Bytes{0x14, 0, 1}));
}

TEST(InstallationFile, LoginKeysAndTheV1ControllerBuiltFromItsImages) {
    QString error;
    const auto inst = parse(R"(
[Unit Sklad]
ID=2
Type=39
Name=Sklad
Password=tajne
Level=6
Logins=karty:3; cteni:1
OpenLevel=3
Coded=1
MaintenanceKey=01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10
MemorySize=576
RecordsSize=100
SampleContents=1

[Unit Ctecka]
ID=10
Type=60
)",
                            &error);
    ASSERT_TRUE(inst) << qPrintable(error);
    // Type 39 is built as an ArdelV1BusFirmware that holds a controller; the reference cast throws
    // if it is not.
    const auto& v1 = dynamic_cast<const sim::ArdelV1BusFirmware&>(*inst->unit(2));
    const sim::ArdelV1Controller& c = *v1.controller();
    EXPECT_EQ(c.password(), QByteArray("tajne"));
    EXPECT_EQ(c.name(), QByteArray("Sklad"));
    EXPECT_EQ(c.config[6], 0x6F); // 123 with remote access "cards" (bits 4-5 = 2) and enciphered (bit 2)
    EXPECT_EQ(c.capacity(), 10);  // (576 - 256) / 32
    // SampleContents fills in sample cards and records.
    EXPECT_EQ(c.cardCount(), 5);
    ASSERT_EQ(c.records.size(), 100u); // room for three of the sample records
    EXPECT_EQ(c.records[64], 2);       // the third: event 2
    // Past the third record, the last four bytes stay 0xFF, since a fourth 32-byte record starting
    // at 96 would need 128 bytes.
    EXPECT_EQ(c.records[96], 0xFF);
    // The 16 hex bytes of MaintenanceKey come back as decimal numbers joined by commas.
    EXPECT_EQ(c.maintenanceKeyText(), QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"));
    // OpenLevel sets the unit's level and Level sets the password level. Logins splits at
    // semicolons into name:level pairs.
    EXPECT_EQ(v1.level(), 3);
    EXPECT_EQ(v1.setup().passwordLevel, 6);
    ASSERT_EQ(v1.setup().logins.size(), 2u);
    EXPECT_EQ(v1.setup().logins[1].password, QByteArray("cteni"));
    EXPECT_EQ(v1.setup().logins[1].level, 1);
    // The images now live in the controller.
    EXPECT_EQ(&v1.memory(), &c.flash);
    EXPECT_TRUE(v1.eeprom().empty());

    const sim::UnitFirmware* reader = inst->unit(10);
    // A type 60 unit without options has level 0 and is not coded.
    EXPECT_EQ(reader->level(), 0);
    EXPECT_FALSE(reader->setup().coded);
}

TEST(InstallationFile, ErrorsNameSectionAndKey) {
    // Each text must fail with an error that starts with its section and key. Examples are an ID
    // of 255, the date 31.2.2020, the non-hex 0G, ten EEPROM bytes for type 47, a file missing
    // from the directory, and a login without a level.
    const std::pair<QByteArray, QString> cases[] = {
        {"[Unit A]\nType=60\n", QStringLiteral("[Unit A] ID")},
        {"[Unit A]\nID=255\nType=60\n", QStringLiteral("[Unit A] ID")},
        {"[Unit A]\nID=4\nType=60\nVersion=31.2.2020\n", QStringLiteral("[Unit A] Version")},
        {"[Unit A]\nID=4\nType=60\nEEPROMData=0G\n", QStringLiteral("[Unit A] EEPROMData")},
        {"[Unit A]\nID=4\nType=47\nEEPROMData=00 01 02 03 04 05 06 07 08 09\n",
         QStringLiteral("[Unit A] EEPROMData")},
        {"[Unit A]\nID=4\nType=60\nFLASHFile=missing.bin\n", QStringLiteral("[Unit A] FLASHFile")},
        {"[Installation]\nReplyPoll=5\n", QStringLiteral("[Installation] ReplyPoll")},
        {"[Installation]\nFaults=meltdown\n", QStringLiteral("[Installation] Faults")},
        {"[Configurator]\nHardware=3\n", QStringLiteral("[Configurator] Hardware")},
        {"[Unit A]\nID=4\nType=39\nLevel=0\n", QStringLiteral("[Unit A] Level")},
        {"[Unit A]\nID=4\nType=39\nLevel=128\n", QStringLiteral("[Unit A] Level")},
        {"[Unit A]\nID=4\nType=39\nLogins=karty\n", QStringLiteral("[Unit A] Logins")},
        {"[Unit A]\nID=4\nType=39\nLogins=:3\n", QStringLiteral("[Unit A] Logins")},
        {"[Unit A]\nID=4\nType=39\nLogins=karty:x\n", QStringLiteral("[Unit A] Logins")},
        {"[Unit A]\nID=4\nType=39\nOpenLevel=200\n", QStringLiteral("[Unit A] OpenLevel")},
        {"[Unit A]\nID=4\nType=39\nMaintenanceKey=0102\n", QStringLiteral("[Unit A] MaintenanceKey")},
        {"[Unit A]\nID=4\nType=39\nDoorAnswerType=5\n", QStringLiteral("[Unit A] DoorAnswerType")},
    };
    for (const auto& [text, where] : cases) {
        QString error;
        // A real directory is given, so FLASHFile=missing.bin is looked up there and found
        // missing.
        EXPECT_FALSE(parse(text, &error, QDir::tempPath())) << text.constData();
        EXPECT_TRUE(error.startsWith(where)) << qPrintable(error);
    }
}

TEST(DemoInstallation, EveryHandledTypeAnUnhandledOneAndAnOwnPassword) {
    const auto demo = Installation::demo();
    std::set<int> types;
    bool ownPassword = false, unhandled = false;
    for (const auto& u : demo->units()) {
        types.insert(u->type());
        // A unit counts as having its own password when it has one and it differs from the factory
        // password.
        ownPassword |=
            !u->password().isEmpty() && u->password() != FactorySettings::current().password.toLatin1();
        unhandled |= !IsHandledUnitType(u->type());
    }
    // Each of these types must appear among the demo units.
    for (int t : {39, 50, 55, 57, 58, 60, 61, 47})
        EXPECT_TRUE(types.count(t)) << t;
    EXPECT_TRUE(unhandled);
    EXPECT_TRUE(ownPassword);
    EXPECT_EQ(demo->unit(14)->eeprom().size(), 9u); // the RT37
}

TEST(DemoAdapters, ListedWithTheirDescriptionsAndReopeningKeepsMemory) {
    VirtualClock clock;
    auto source = sim::makeDemoAdapterSource(clock);
    const auto adapters = source->list();
    // The demo source lists its four adapters in this order.
    ASSERT_EQ(adapters.size(), 4u);
    EXPECT_EQ(adapters[0].description, QStringLiteral("Vesk configurator v2"));
    EXPECT_EQ(adapters[1].description, QStringLiteral("USB RFID Reader"));
    EXPECT_EQ(adapters[2].description, QStringLiteral("Pristupovy system v.1"));
    EXPECT_EQ(adapters[3].description, QStringLiteral("Pristupovy system v.2"));

    // Writes a frame, lets the virtual clock run for ms, then reads whatever has arrived, up to 64
    // bytes.
    const auto exchange = [&](Transport& t, const Bytes& frame, int ms) {
        size_t n = 0;
        t.write(frame, n);
        clock.sleepMs(ms);
        uint8_t buf[64];
        t.read(buf, n);
        return Bytes(buf, buf + n);
    };
    FtStatus status = FtStatus::OtherError;
    auto first = source->open(adapters[0], status);
    ASSERT_EQ(status, FtStatus::Ok);
    EXPECT_EQ(exchange(*first, {4, 2}, 5), (Bytes{10, 24, 3, 12}));
    // Give the RT37 (ID 14) a new relay time, then close.
    exchange(*first, busFrame(7, withCheck({1, 14, 255, 9, 0, 1, 0x55, 0xAA})), 50);
    // The configuration request before this one carries the 0x55 0xAA pair and no password. The
    // last byte of this write, 99, ends up as EEPROM byte 5, which is checked below.
    exchange(*first, busFrame(0, withCheck({1, 14, 255, 11, 0, 3, 5, 0, 1, 99})), 50);
    first->close();

    // Reopening the same adapter reaches the same installation, so changes made through the first
    // link remain.
    auto second = source->open(adapters[0], status);
    ASSERT_EQ(status, FtStatus::Ok);
    EXPECT_EQ(exchange(*second, {4, 2}, 5), (Bytes{10, 24, 3, 12})); // nothing stale before it
    auto& sourceImpl = static_cast<sim::SimAdapterSource&>(*source);
    EXPECT_EQ(sourceImpl.installation().unit(14)->eeprom()[5], 99);

    // A location the source does not list gives no link and DeviceNotFound.
    EXPECT_FALSE(source->open({QStringLiteral("x"), true, QStringLiteral("sim:demo/7")}, status));
    EXPECT_EQ(status, FtStatus::DeviceNotFound);
}

TEST(UsbRfidReader, PresentedCardAsTextAndAsReply23) {
    // The reader is built directly on an empty installation and reached through a SimTransport.
    auto inst = std::make_shared<Installation>();
    auto reader = std::make_shared<sim::UsbRfidReader>(inst);
    VirtualClock clock;
    sim::SimTransport link(reader, clock);
    const auto exchange = [&](const Bytes& frame) {
        size_t n = 0;
        link.write(frame, n);
        clock.sleepMs(5);
        uint8_t buf[64];
        link.read(buf, n);
        return Bytes(buf, buf + n);
    };
    EXPECT_EQ(exchange({0, 2}), Bytes{255});
    // Before any card is presented, reply 23 is the four bytes shown.
    EXPECT_EQ(exchange({23, 2}), (Bytes{23, 1, 1, 0}));
    reader->presentCard({0x04, 0x15, 0xA3, 0xC2, 0xD1});
    // The text is the card's bytes in upper-case hex followed by their XOR. Here 04^15^A3^C2^D1
    // gives A1, so the reader sends 0415A3C2D1A1.
    const QByteArray text = "0415A3C2D1" + QByteArray::number(0x04 ^ 0x15 ^ 0xA3 ^ 0xC2 ^ 0xD1, 16).toUpper();
    // An empty write only lets the clock run, then collects the text.
    EXPECT_EQ(exchange({}), Bytes(text.begin(), text.end()));
    // After the card is presented, reply 23 carries its five bytes.
    EXPECT_EQ(exchange({23, 2}), (Bytes{23, 6, 1, 32, 0x04, 0x15, 0xA3, 0xC2, 0xD1}));
}

TEST(UsbRfidReader, DemoPresentsItsCardAfterOpening) {
    VirtualClock clock;
    auto source = sim::makeDemoAdapterSource(clock);
    FtStatus status;
    // Adapter 1 is the USB RFID reader, which presents the demo card by itself once opened.
    auto link = source->open(source->list()[1], status);
    ASSERT_TRUE(link);
    // Waits up to 2000 virtual ms for the first bytes, then 10 ms more before reading the text.
    EXPECT_TRUE(link->waitReadable(2000));
    clock.sleepMs(10);
    uint8_t buf[32];
    size_t n = 0;
    link->read(buf, n);
    EXPECT_EQ(Bytes(buf, buf + n), sim::UsbRfidReader::cardText({0x04, 0x15, 0xA3, 0xC2, 0xD1}));
}

} // namespace
} // namespace vesk::test
