/*
 * Builds a simulated Installation from an INI file. readInstallation first fills the behaviour,
 * unit timing, configurator and its bootloader, and the USB RFID reader from fixed sections. Each
 * section whose name starts with Unit or BluetoothDevice then becomes a unit or a Bluetooth peer,
 * in ini.sections() order, and the Bluetooth section is read last. Every reader wraps one section
 * in a SectionReader that is handed the caller's error pointer, and stops once r.failed() reports
 * a problem; fromIni then drops the whole installation. Units are created through add, which wires
 * each one to the shared fault plan, the simulated clock and the factory settings.
 */
#include "sim/Installation.h"

#include "base/IniFile.h"
#include "cipher/FactorySettings.h"
#include "sim/Ardel2015Controller.h"
#include "sim/Pn512Firmware.h"
#include "sim/ReaderInterfaceFirmware.h"
#include "sim/SectionReader.h"
#include "sim/UnitCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vesk::sim {

namespace {

// Upper bound on an image file's size and on every <Name>Size value, 16 MiB.
constexpr qint64 kMaxImageFile = 16 * 1024 * 1024;

// One memory image of a unit, already at its size: <Name>Fill, <Name>File, <Name>Data.
bool readImage(SectionReader& r, const QString& name, Bytes& image, const QString& baseDir, bool& given) {
    // given reports whether a File or Data key supplied contents; a Fill alone does not count, so
    // a filled EEPROM still gets the bus ID in byte 0 from readUnit.
    given = false;
    // Fill runs first, so File and Data applied afterwards overwrite only their own leading bytes
    // and the rest keeps the fill value; e.g. a 1024-byte image with Fill=255 and 4 bytes of Data
    // ends with bytes 4..1023 at 255.
    if (r.has(name + QStringLiteral("Fill"))) {
        const int fill = r.integer(name + QStringLiteral("Fill"), 0, 0, 255);
        std::fill(image.begin(), image.end(), static_cast<uint8_t>(fill));
    }
    if (r.has(name + QStringLiteral("File"))) {
        // Relative names are resolved against baseDir, which load sets to the INI file's folder
        // and demo leaves empty.
        const QString path = QDir(baseDir).filePath(r.text(name + QStringLiteral("File")));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxImageFile) {
            r.fail(name + QStringLiteral("File"), QStringLiteral("a readable file of at most 16 MiB"));
            return false;
        }
        const QByteArray bytes = f.readAll();
        // A file longer than the image grows it only when no explicit <Name>Size was given; with
        // one, the size is a limit and a longer file is an error. E.g. a 40000-byte file over a
        // 32768-byte layout size grows the image to 40000 bytes.
        if (static_cast<size_t>(bytes.size()) > image.size()) {
            if (r.has(name + QStringLiteral("Size"))) {
                r.fail(name + QStringLiteral("File"),
                       QStringLiteral("a file no larger than ") + name + QStringLiteral("Size"));
                return false;
            }
            image.resize(static_cast<size_t>(bytes.size()), 0);
        }
        // The file lands at offset 0; a shorter file leaves the image's tail as it was, with its
        // fill or factory contents.
        std::copy(bytes.begin(), bytes.end(), image.begin());
        given = true;
    }
    // Data is applied after File, so it overwrites the file's first bytes; unlike File it never
    // grows the image.
    if (auto data = r.hex(name + QStringLiteral("Data"))) {
        if (data->size() > image.size()) {
            r.fail(name + QStringLiteral("Data"),
                   QStringLiteral("no more bytes than ") + name + QStringLiteral("Size"));
            return false;
        }
        std::copy(data->begin(), data->end(), image.begin());
        given = true;
    }
    // Also reports failures r recorded for the Fill key.
    return !r.failed();
}

// Addresses must be unique across controller modules and standalone devices alike; the key named
// in the error is whichever of the two address keys this section uses.
bool addBluetoothPeer(SectionReader& r, Installation& inst, BluetoothPeer peer) {
    if (inst.bluetooth.find(peer.address)) {
        r.fail(r.has(QStringLiteral("Address")) ? QStringLiteral("Address")
                                                : QStringLiteral("BluetoothAddress"),
               QStringLiteral("an address no other device has"));
        return false;
    }
    inst.bluetooth.peers.push_back(std::move(peer));
    return true;
}

// Returns the parsed address, or nothing after the failure has been recorded on r.
std::optional<uint64_t> bluetoothAddress(SectionReader& r, const QString& key) {
    const auto address = parseBluetoothAddress(r.text(key));
    if (!address)
        r.fail(key, QStringLiteral("an address like 00:1A:7D:DA:71:13"));
    return address;
}

// The keys only an Ardel 2015 controller has; the settings block is already filled from ID, Name and
// Password.
bool readArdel2015(SectionReader& r, Ardel2015Controller& c, Installation& inst) {
    using namespace ardel2015;
    c.options.onBus = r.flag(QStringLiteral("Bus"), true);
    c.options.eraseNeedsSuperMode = r.flag(QStringLiteral("EraseNeedsSuperMode"), true);
    c.options.readCheckBlock = r.flag(QStringLiteral("ReadCheckBlock"), false);
    // bt stays empty when the section has no BluetoothAddress; one that is present but does not
    // parse ends the read at once.
    std::optional<uint64_t> bt;
    if (r.has(QStringLiteral("BluetoothAddress")) &&
        !(bt = bluetoothAddress(r, QStringLiteral("BluetoothAddress"))))
        return false;
    // An explicit Config1 replaces the whole word, so the module bits are not added to it; only
    // without Config1 are they ORed into the unit's current value.
    if (r.has(QStringLiteral("Config1")))
        c.setConfig1(static_cast<uint32_t>(r.integer(QStringLiteral("Config1"), 0, 0, 0x7FFFFFFF)));
    else if (bt) // a module the installation lists is switched on, visible and open to configuration
        c.setConfig1(c.config1() | kBluetoothOn | kBluetoothVisible | kBluetoothConfig);
    if (r.has(QStringLiteral("RemoteAccess")))
        c.setRemoteAccess(r.integer(QStringLiteral("RemoteAccess"), 0, 0, 3));
    if (r.has(QStringLiteral("MemoryType")))
        c.setMemoryType(r.integer(QStringLiteral("MemoryType"), 0, 0, 4));
    // Such controllers are listed in usbAttached as well as among the installation's units.
    if (r.flag(QStringLiteral("UsbPort"), false))
        inst.usbAttached.push_back(&c);
    if (r.failed())
        return false;
    if (!bt)
        return true;
    BluetoothPeer peer;
    peer.address = *bt;
    // The peer advertises the controller's name unless BluetoothName overrides it, and
    // kControllerDeviceClass unless BluetoothClass does.
    peer.name = r.text(QStringLiteral("BluetoothName"), QString::fromLatin1(c.name()));
    peer.classOfDevice = r.integer(QStringLiteral("BluetoothClass"), kControllerDeviceClass, 0, 0xFFFFFF);
    // Installers pair with their controllers.
    peer.remembered = peer.authenticated = true;
    // The unit is owned through a unique_ptr in units_, so this pointer stays valid while the
    // Installation lives, even as more units are added.
    peer.controller = &c;
    return !r.failed() && addBluetoothPeer(r, inst, std::move(peer));
}

// The reader interface's hardware as its self-tests see it.
bool readReaderInterface(SectionReader& r, ReaderInterfaceFirmware& unit) {
    // Empty entries are skipped; a single entry that does not parse as a PinFault rejects the
    // whole list.
    for (const QString& entry : r.text(QStringLiteral("PinFaults")).split(u';', Qt::SkipEmptyParts)) {
        const std::optional<PinFault> fault = parsePinFault(entry);
        if (!fault) {
            r.fail(QStringLiteral("PinFaults"),
                   QStringLiteral("faults like short:4-7, gnd:3, vcc:2, novoltage:5-6, failure:8 or leak:9 "
                                  "separated by ';'"));
            return false;
        }
        unit.pinFaults.push_back(*fault);
    }
    unit.serialLoopback5V = r.flag(QStringLiteral("SerialLoopback5V"), true);
    unit.serialLoopbackRS232 = r.flag(QStringLiteral("SerialLoopbackRS232"), true);
    return !r.failed();
}

// The PN512 reader's chip, bench and last presented chip as its self-test sees them: "ChipVersion",
// "SelfTestLength", "SelfTestResult", "BeepWiredMs", "RedLedToPlusMs", "GreenLedToPlusMs" (so long
// after the last pin-control request), "LastChip" (card message data in hexadecimal), "KeyExpired" and
// "ConfirmsFlashClose".
bool readPn512(SectionReader& r, Pn512Firmware& unit) {
    r.integerInto(QStringLiteral("ChipVersion"), unit.chipVersion, 0, 255);
    r.integerInto(QStringLiteral("SelfTestLength"), unit.selfTestLength, 0, 255);
    r.integerInto(QStringLiteral("SelfTestResult"), unit.selfTestResult, 0, 255);
    // The three timing keys are optional: an absent key leaves the std::optional as it was, a
    // present one is a delay in ms of at most one day (86400000).
    auto from = [&](const char* key, std::optional<int64_t>& at) {
        if (r.has(QString::fromLatin1(key)))
            at = r.integer(QString::fromLatin1(key), 0, 0, 86400000);
    };
    from("BeepWiredMs", unit.beepWiredFrom);
    from("RedLedToPlusMs", unit.redToPlusFrom);
    from("GreenLedToPlusMs", unit.greenToPlusFrom);
    if (const std::optional<Bytes> chip = r.hex(QStringLiteral("LastChip")))
        unit.lastChip = *chip;
    unit.keyExpired = r.flag(QStringLiteral("KeyExpired"), false);
    unit.confirmsFlashClose = r.flag(QStringLiteral("ConfirmsFlashClose"), true);
    return !r.failed();
}

// Access levels are 1..127: bit 7 of a level answer has a meaning of its own.
constexpr int kMaxLevel = 127;

// "Level", "Logins" (password:level pairs separated by ';'), "OpenLevel", "Coded",
// "MaintenanceKey", for controllers "SampleContents" and for version 1 controllers "DoorAnswerType".
bool readLogins(SectionReader& r, UnitSetup& setup) {
    // Level is required in 1..127; its default 0 lies below that range.
    setup.passwordLevel = static_cast<uint8_t>(r.integer(QStringLiteral("Level"), 0, 1, kMaxLevel));
    for (const QString& entry : r.text(QStringLiteral("Logins")).split(u';', Qt::SkipEmptyParts)) {
        // lastIndexOf lets a password contain ':' itself; e.g. "a:b:5" gives password "a:b" and
        // level 5. No colon, or one at position 0, leaves the password empty, which fails.
        const qsizetype colon = entry.lastIndexOf(u':');
        int64_t level = 0;
        const QString password = colon > 0 ? entry.left(colon).trimmed() : QString();
        if (password.isEmpty() || !IniFile::parseInteger(entry.mid(colon + 1), level) || level < 1 ||
            level > kMaxLevel) {
            r.fail(QStringLiteral("Logins"),
                   QStringLiteral("password:level pairs (level 1..127) separated by ';'"));
            return false;
        }
        // Stored as Latin-1 bytes, like Name and Password in readUnit.
        setup.logins.push_back({password.toLatin1(), static_cast<uint8_t>(level)});
    }
    // OpenLevel and Coded are set only when present, so the UnitSetup defaults stand otherwise.
    if (r.has(QStringLiteral("OpenLevel")))
        setup.openLevel = static_cast<uint8_t>(r.integer(QStringLiteral("OpenLevel"), 0, 0, kMaxLevel));
    if (r.has(QStringLiteral("Coded")))
        setup.coded = r.flag(QStringLiteral("Coded"), false);
    if (auto key = r.hex(QStringLiteral("MaintenanceKey"))) {
        // The key must have exactly the size of setup.maintenanceKey, which the error text gives
        // as 16 bytes.
        if (key->size() != setup.maintenanceKey.size())
            r.fail(QStringLiteral("MaintenanceKey"), QStringLiteral("16 hexadecimal bytes"));
        else
            std::copy(key->begin(), key->end(), setup.maintenanceKey.begin());
    }
    // Read for every unit, whatever its type makes of them.
    setup.sampleContents = r.flag(QStringLiteral("SampleContents"), false);
    // The range 3..7 only bounds the parse; the check below narrows it to exactly 3 or 7, so e.g.
    // 5 passes the range but fails.
    setup.doorAnswerType = static_cast<uint8_t>(r.integer(QStringLiteral("DoorAnswerType"), 3, 3, 7));
    if (setup.doorAnswerType != 3 && setup.doorAnswerType != 7)
        r.fail(QStringLiteral("DoorAnswerType"), QStringLiteral("3 or 7"));
    return !r.failed();
}

bool readUnit(const IniFile& ini, const QString& section, const QString& baseDir, Installation& inst,
              QString* error) {
    SectionReader r(ini, section, error);
    // The error names whichever key is missing: Type when only ID is there, otherwise ID.
    if (!r.has(QStringLiteral("ID")) || !r.has(QStringLiteral("Type"))) {
        r.fail(r.has(QStringLiteral("ID")) ? QStringLiteral("Type") : QStringLiteral("ID"),
               QStringLiteral("a value"));
        return false;
    }
    UnitSetup setup;
    setup.label = section;
    // Bus IDs run 1..254.
    setup.id = r.integer(QStringLiteral("ID"), 1, 1, 254);
    setup.type = r.integer(QStringLiteral("Type"), 0, 0, 65535);
    // Traits are taken from the type before FlashAnswerCode may override one of them and before
    // the password default reads hasPassword.
    setup.traits = defaultTraits(setup.type);
    setup.name = r.text(QStringLiteral("Name")).toLatin1();
    // Without a Password key, only units whose traits have a password get the factory password;
    // the others get an empty one.
    setup.password = r.has(QStringLiteral("Password"))
                         ? r.text(QStringLiteral("Password")).toLatin1()
                         : (setup.traits.hasPassword ? inst.factoryPassword() : QByteArray());
    setup.version = r.date(QStringLiteral("Version"), QDate(2023, 11, 20));
    setup.versionMajor = static_cast<uint8_t>(r.integer(QStringLiteral("VersionMajor"), 1, 0, 255));
    setup.versionPreamble = r.integer(QStringLiteral("VersionPreamble"), 0, 0, 16);
    setup.jumper = r.flag(QStringLiteral("Jumper"), false);
    setup.silent = r.flag(QStringLiteral("Silent"), false);
    if (r.has(QStringLiteral("FlashAnswerCode")))
        setup.traits.flashWriteAnswerCode =
            static_cast<uint8_t>(r.integer(QStringLiteral("FlashAnswerCode"), 14, 0, 255));
    if (!readLogins(r, setup))
        return false;

    // Images start at the type's default layout sizes, which the <Name>Size defaults below are
    // taken from.
    const UnitLayout layout = defaultLayout(setup.type);
    setup.eeprom.assign(layout.eeprom, 0);
    setup.flash.assign(layout.flash, 0);
    setup.memory.assign(layout.memory, 0);
    setup.records.assign(layout.records, 0);
    setup.config.assign(layout.config, 0);
    // Sizes first, so that the factory contents land in images of their final size.
    for (auto [name, image] : {std::pair{QStringLiteral("EEPROM"), &setup.eeprom},
                               {QStringLiteral("FLASH"), &setup.flash},
                               {QStringLiteral("Memory"), &setup.memory},
                               {QStringLiteral("Records"), &setup.records},
                               {QStringLiteral("Config"), &setup.config}}) {
        // A <Name>Size key replaces the layout size and zeroes the image; e.g. FLASHSize=65536
        // yields 65536 zero bytes before the factory contents go in.
        const int size =
            r.integer(name + QStringLiteral("Size"), static_cast<int>(image->size()), 0, kMaxImageFile);
        image->assign(static_cast<size_t>(size), 0);
    }
    // Factory contents go in before the image keys, so File and Data overwrite their leading bytes
    // and a Fill replaces them entirely.
    fillFactoryImages(setup, inst.factoryCodeTable());
    // Only the EEPROM's flag is read below, for the bus ID in byte 0.
    bool eepromGiven = false;
    bool given = false;
    if (!readImage(r, QStringLiteral("EEPROM"), setup.eeprom, baseDir, eepromGiven) ||
        !readImage(r, QStringLiteral("FLASH"), setup.flash, baseDir, given) ||
        !readImage(r, QStringLiteral("Memory"), setup.memory, baseDir, given) ||
        !readImage(r, QStringLiteral("Records"), setup.records, baseDir, given) ||
        !readImage(r, QStringLiteral("Config"), setup.config, baseDir, given))
        return false;
    // EEPROM byte 0 is the unit's bus ID unless the image says otherwise.
    if (!eepromGiven && !setup.eeprom.empty())
        setup.eeprom[0] = static_cast<uint8_t>(setup.id);
    // add turns the setup into a firmware object through makeFirmware; the type-specific keys are
    // then read into that object, found by dynamic_cast, so the unit's kind decides which extra
    // keys are read.
    UnitFirmware& unit = inst.add(std::move(setup));
    if (auto* ardel = dynamic_cast<Ardel2015Controller*>(&unit))
        return readArdel2015(r, *ardel, inst);
    if (auto* readerInterface = dynamic_cast<ReaderInterfaceFirmware*>(&unit))
        return readReaderInterface(r, *readerInterface);
    if (auto* pn512 = dynamic_cast<Pn512Firmware*>(&unit))
        return readPn512(r, *pn512);
    return true;
}

bool readBluetoothDevice(const IniFile& ini, const QString& section, Installation& inst, QString* error) {
    SectionReader r(ini, section, error);
    // An address that does not parse ends the section.
    const auto address = bluetoothAddress(r, QStringLiteral("Address"));
    if (!address)
        return false;
    BluetoothPeer peer;
    peer.address = *address;
    peer.name = r.text(QStringLiteral("Name"));
    // Standalone devices default to class 0 and to neither remembered nor authenticated, unlike
    // controller modules, which readArdel2015 marks as both.
    peer.classOfDevice = r.integer(QStringLiteral("Class"), 0, 0, 0xFFFFFF);
    peer.remembered = r.flag(QStringLiteral("Remembered"), false);
    peer.authenticated = r.flag(QStringLiteral("Authenticated"), false);
    return !r.failed() && addBluetoothPeer(r, inst, std::move(peer));
}

bool readPollAgain(SectionReader& r, PollAgain& out) {
    // Compared after trimming and lowering, so "MIX" and " 4 " are accepted; the default is 7.
    const QString v = r.text(QStringLiteral("ReplyPoll"), QStringLiteral("7")).trimmed().toLower();
    if (v == QLatin1String("4"))
        out = PollAgain::Four;
    else if (v == QLatin1String("7"))
        out = PollAgain::Seven;
    else if (v == QLatin1String("mix"))
        out = PollAgain::Mix;
    else {
        r.fail(QStringLiteral("ReplyPoll"), QStringLiteral("4, 7 or mix"));
        return false;
    }
    return true;
}

bool readInstallation(const IniFile& ini, const QString& baseDir, Installation& inst, QString* error) {
    SectionReader r(ini, QStringLiteral("Installation"), error);
    ConfiguratorBehaviour& b = inst.behaviour;
    // A bad ReplyPoll does not return early: the failure stays in r and is caught by the failed
    // check below, together with the other Installation keys.
    readPollAgain(r, b.pollAgain);
    // Each key defaults to the member's current value, so absent keys keep the
    // ConfiguratorBehaviour and UnitTiming defaults.
    b.pushAcks = r.flag(QStringLiteral("PushAcks"), b.pushAcks);
    b.holdPolls = r.flag(QStringLiteral("HoldPolls"), b.holdPolls);
    b.passBadCheckBytes = r.flag(QStringLiteral("PassBadCheckBytes"), b.passBadCheckBytes);
    b.replyDelayMs = r.integer(QStringLiteral("ReplyDelayMs"), b.replyDelayMs, 0, 1000);
    b.busBaud = r.integer(QStringLiteral("BusBaud"), b.busBaud, 300, 1000000);
    b.scanStepMs = r.integer(QStringLiteral("ScanStepMs"), b.scanStepMs, 1, 2000);
    b.scanProgressEvery = r.integer(QStringLiteral("ScanProgressEvery"), b.scanProgressEvery, 1, 254);
    b.answerWindowMs = r.integer(QStringLiteral("AnswerWindowMs"), b.answerWindowMs, 1, 10000);
    UnitTiming& t = inst.unitTiming;
    t.turnaround = r.integer(QStringLiteral("UnitTurnaroundMs"), t.turnaround, 0, 1000);
    t.write = r.integer(QStringLiteral("UnitWriteMs"), t.write, 0, 1000);
    t.erase = r.integer(QStringLiteral("UnitEraseMs"), t.erase, 0, 60000);
    t.restart = r.integer(QStringLiteral("UnitRestartMs"), t.restart, 0, 10000);
    t.configTimeout = r.integer(QStringLiteral("ConfigTimeoutMs"), t.configTimeout, 0, 24 * 3600 * 1000);
    // Read before Faults, so a short-line-d entry there, which sets the same flag through inject,
    // takes effect over it.
    inst.shortOnLineD = r.flag(QStringLiteral("ShortOnLineD"), false);
    if (r.has(QStringLiteral("Clock"))) {
        const QDateTime c = QDateTime::fromString(r.text(QStringLiteral("Clock")), Qt::ISODate);
        if (!c.isValid())
            r.fail(QStringLiteral("Clock"), QStringLiteral("a time yyyy-mm-ddThh:mm:ss"));
        else
            inst.clockStart = c;
    }
    // Each ';'-separated entry goes through inject; every failing entry is recorded, and the check
    // below stops the read.
    for (const QString& fault : r.text(QStringLiteral("Faults")).split(u';', Qt::SkipEmptyParts)) {
        QString why;
        if (!inst.inject(fault.trimmed(), &why))
            r.fail(QStringLiteral("Faults"), why);
    }
    if (r.failed())
        return false;

    SectionReader c(ini, QStringLiteral("Configurator"), error);
    ConfiguratorSetup& cs = inst.configurator;
    cs.hardware = c.integer(QStringLiteral("Hardware"), cs.hardware, 1, 2);
    // The Description default follows Hardware, read just above: 2 gives the v2 text.
    cs.description =
        c.text(QStringLiteral("Description"), cs.hardware == 2 ? QStringLiteral("Vesk configurator v2")
                                                               : QStringLiteral("Vesk configurator"));
    if (auto d = c.date(QStringLiteral("Date"), cs.firmwareDate))
        cs.firmwareDate = *d;
    cs.address = static_cast<uint8_t>(c.integer(QStringLiteral("Address"), cs.address, 0, 255));
    cs.setting = static_cast<uint8_t>(c.integer(QStringLiteral("Setting"), cs.setting, 0, 255));
    cs.lineVolts = c.number(QStringLiteral("LineVolts"), cs.lineVolts);
    // LineHighVolts stays empty unless given, and its default is lineVolts as already read.
    if (c.has(QStringLiteral("LineHighVolts")))
        cs.lineHighVolts = c.number(QStringLiteral("LineHighVolts"), cs.lineVolts);
    cs.lineLowVolts = c.number(QStringLiteral("LineLowVolts"), cs.lineLowVolts);
    // -1 means no measurement is ever answered, and likewise for resets below.
    cs.unansweredMeasurements =
        c.integer(QStringLiteral("LineNoAnswer"), cs.unansweredMeasurements, -1, 1000000);
    cs.unansweredResets = c.integer(QStringLiteral("ResetNoAnswer"), cs.unansweredResets, -1, 1000000);
    if (auto card = c.hex(QStringLiteral("Card")))
        cs.card = *card;
    cs.pullAfterMs = c.integer(QStringLiteral("PullAfterMs"), cs.pullAfterMs, -1, 24 * 3600 * 1000);
    if (c.failed())
        return false;
    // The bootloader starts from the defaults for cs.hardware, so Hardware must be read first;
    // without the section cs.bootloader stays empty.
    if (ini.sectionExists(QStringLiteral("ConfiguratorBootloader"))) {
        BootloaderSetup boot = BootloaderSetup::configurator(cs.hardware);
        if (!readBootloaderSection(ini, QStringLiteral("ConfiguratorBootloader"), baseDir, boot, error))
            return false;
        cs.bootloader = std::move(boot);
    }

    SectionReader u(ini, QStringLiteral("UsbRfidReader"), error);
    UsbRfidReaderSetup& rs = inst.rfidReader;
    // The reader is present by default only when its section exists; Present overrides that either
    // way.
    rs.present = u.flag(QStringLiteral("Present"), ini.sectionExists(QStringLiteral("UsbRfidReader")));
    rs.description = u.text(QStringLiteral("Description"), rs.description);
    if (auto d = u.date(QStringLiteral("Date"), rs.firmwareDate))
        rs.firmwareDate = *d;
    if (auto card = u.hex(QStringLiteral("Card")))
        rs.card = *card;
    rs.cardType = static_cast<uint8_t>(u.integer(QStringLiteral("CardType"), rs.cardType, 0, 255));
    rs.presentAfterMs = u.integer(QStringLiteral("PresentAfterMs"), rs.presentAfterMs, -1, 24 * 3600 * 1000);
    return !u.failed();
}

} // namespace

Installation::Installation() = default;
Installation::~Installation() = default;

// Read from FactorySettings::current() on every call, so each unit gets the settings as they are
// when it is added.
QByteArray Installation::factoryPassword() const {
    return FactorySettings::current().password.toLatin1();
}

// Copied into a fresh Bytes for the unit's environment.
Bytes Installation::factoryCodeTable() const {
    const CodeTable& t = FactorySettings::current().codeTable;
    return Bytes(t.begin(), t.end());
}

// Each unit gets a pointer to this installation's fault plan and a clock callback capturing this,
// which is why Installation cannot be copied. Timing is copied now, so later changes to unitTiming
// need applyTiming.
UnitFirmware& Installation::add(UnitSetup setup) {
    auto unit = makeFirmware(std::move(setup));
    UnitEnvironment env;
    env.faults = &faults;
    env.wallClock = [this](int64_t nowMs) { return clockAt(nowMs); };
    env.factoryPassword = factoryPassword();
    env.factoryCodeTable = factoryCodeTable();
    unit->setEnvironment(std::move(env));
    unit->setTiming(unitTiming);
    units_.push_back(std::move(unit));
    // The reference stays valid after later adds because units_ holds unique_ptrs.
    return *units_.back();
}

// The same defaults readUnit applies when a section gives only ID, Type and Name.
UnitFirmware& Installation::addFactoryUnit(int id, int type, const QByteArray& name) {
    UnitSetup setup;
    setup.label = QStringLiteral("Unit %1").arg(id);
    setup.id = id;
    setup.type = type;
    setup.name = name;
    setup.traits = defaultTraits(type);
    setup.password = setup.traits.hasPassword ? factoryPassword() : QByteArray();
    setup.version = QDate(2023, 11, 20);
    const UnitLayout layout = defaultLayout(type);
    setup.eeprom.assign(layout.eeprom, 0);
    setup.flash.assign(layout.flash, 0);
    setup.memory.assign(layout.memory, 0);
    setup.records.assign(layout.records, 0);
    setup.config.assign(layout.config, 0);
    fillFactoryImages(setup, factoryCodeTable());
    return add(std::move(setup));
}

// Linear search in insertion order; nothing prevents duplicate IDs, and the first unit added wins.
UnitFirmware* Installation::unit(int id) const {
    for (const auto& u : units_)
        if (u->id() == id)
            return u.get();
    return nullptr;
}

void Installation::applyTiming() {
    for (const auto& u : units_)
        u->setTiming(unitTiming);
}

// Simulated time starts at clockStart on the first call: that call's nowMs becomes the base, and
// later calls add the elapsed ms. E.g. with clockStart at 08:00:00 and a first call at nowMs 5000,
// a call at 65000 gives 08:01:00.
QDateTime Installation::clockAt(int64_t nowMs) {
    if (!clockStart)
        return QDateTime::currentDateTime();
    if (!clockBaseMs_)
        clockBaseMs_ = nowMs;
    return clockStart->addMSecs(nowMs - *clockBaseMs_);
}

bool Installation::inject(const QString& setup, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Only the first ':' splits the name from its parameters; without one the whole string is the
    // name and every parameter keeps its default: unit 0, count 1, ms 150, after 0, on.
    const qsizetype colon = setup.indexOf(u':');
    const QString name = (colon < 0 ? setup : setup.left(colon)).trimmed();
    int unitId = 0, count = 1, ms = 150, after = 0;
    bool on = true;
    if (colon >= 0) {
        for (const QString& part : setup.mid(colon + 1).split(u',', Qt::SkipEmptyParts)) {
            const QString key = part.section(u'=', 0, 0).trimmed().toLower();
            const QString value = part.section(u'=', 1).trimmed();
            int64_t v = 0;
            // Keys are case-insensitive; count also takes the word all, stored as -1.
            if (key == QLatin1String("count") && value == QLatin1String("all"))
                v = -1;
            else if (!IniFile::parseInteger(value, v))
                return fail(QStringLiteral("fault \"%1\": %2 needs a number").arg(setup, key));
            const auto within = [v](int64_t lo, int64_t hi) { return v >= lo && v <= hi; };
            // Range checks sit in the same chain as the key match, so a known key with an
            // out-of-range value gets the same error as an unknown key; e.g. ms=70000 is rejected.
            if (key == QLatin1String("unit") && within(0, 255))
                unitId = static_cast<int>(v);
            else if (key == QLatin1String("count") && within(-1, 1000000))
                count = static_cast<int>(v);
            else if (key == QLatin1String("ms") && within(0, 60000))
                ms = static_cast<int>(v);
            else if (key == QLatin1String("after") && within(0, 60000))
                after = static_cast<int>(v);
            else if (key == QLatin1String("on") && within(0, 1))
                on = v != 0;
            else
                return fail(
                    QStringLiteral("fault \"%1\": unknown key or value out of range: %2").arg(setup, part));
        }
    }
    // The switch faults act at once on the installation or a unit rather than through the fault
    // plan: short-line-d and silent use on, silent-reset uses count.
    if (name == QLatin1String("short-line-d")) {
        shortOnLineD = on;
        return true;
    }
    if (name == QLatin1String("silent-reset")) {
        configurator.unansweredResets = count;
        return true;
    }
    if (name == QLatin1String("silent")) {
        UnitFirmware* u = unit(unitId);
        if (!u)
            return fail(QStringLiteral("fault \"%1\": no unit with ID %2").arg(setup).arg(unitId));
        u->setSilent(on);
        return true;
    }
    // The remaining names are counted faults, queued in the shared plan with the parsed
    // parameters.
    const auto kind = FaultPlan::kindFromName(name);
    if (!kind)
        return fail(QStringLiteral("unknown fault \"%1\"").arg(name));
    faults.add({.kind = *kind, .unit = unitId, .count = count, .ms = ms, .afterMs = after});
    return true;
}

std::unique_ptr<Installation> Installation::fromIni(const IniFile& ini, const QString& baseDir,
                                                    QString* error) {
    auto inst = std::make_unique<Installation>();
    if (!readInstallation(ini, baseDir, *inst, error))
        return nullptr;
    // A controller's module and a BluetoothDevice with the same address fail on whichever section
    // comes second in this order.
    for (const QString& section : ini.sections()) {
        if (section.startsWith(QStringLiteral("Unit"), Qt::CaseInsensitive)) {
            if (!readUnit(ini, section, baseDir, *inst, error))
                return nullptr;
        } else if (section.startsWith(QStringLiteral("BluetoothDevice"), Qt::CaseInsensitive)) {
            if (!readBluetoothDevice(ini, section, *inst, error))
                return nullptr;
        }
    }
    // Read after the units, so the radio's default can count their peers: it is on when a
    // Bluetooth section exists or any peer was added.
    SectionReader bt(ini, QStringLiteral("Bluetooth"), error);
    inst->bluetooth.radio = bt.flag(QStringLiteral("Radio"), ini.sectionExists(QStringLiteral("Bluetooth")) ||
                                                                 !inst->bluetooth.peers.empty());
    inst->bluetooth.inquiryMs = bt.integer(QStringLiteral("InquiryMs"), inst->bluetooth.inquiryMs, 0, 60000);
    if (bt.failed())
        return nullptr;
    return inst;
}

std::unique_ptr<Installation> Installation::load(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return nullptr;
    }
    IniFile ini;
    ini.parse(f.readAll());
    // Image files named by the INI are resolved against its own folder.
    return fromIni(ini, QFileInfo(path).absolutePath(), error);
}

// The built-in text has to parse; any failure aborts through qFatal.
std::unique_ptr<Installation> Installation::demo() {
    IniFile ini;
    ini.parse(demoText());
    QString error;
    auto inst = fromIni(ini, QString(), &error);
    if (!inst)
        qFatal("built-in demo installation: %s", qPrintable(error));
    return inst;
}

} // namespace vesk::sim
