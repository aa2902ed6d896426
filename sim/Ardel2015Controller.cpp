/*
 * Runs the Ardel 2015 controller on top of the shared unit firmware. Its settings live in a block
 * of the FLASH image and are read and written in place, with factory values written when the block
 * is blank. After each change, loadSettings() derives the Bluetooth switch and the record-memory
 * size from that block. handleMessage() notes whether a message came over a direct link, and the
 * level, enciphering, configuration and login rules read that flag. The clock is an offset to the
 * wall clock, set by a BCD message.
 */
#include "sim/Ardel2015Controller.h"

#include "cipher/FactorySettings.h"
#include "sim/Ardel2015Codes.h"

#include <algorithm>

namespace vesk::sim {

using namespace ardel2015;

namespace {

// Type 4 messages from the PC: byte 5, byte 6.
constexpr uint8_t kClockSetCommand = 8;
constexpr uint8_t kClockSetSub = 15;
constexpr uint8_t kTextSub = 19;
constexpr size_t kTextStart = 16;

// Rejects any nibble above 9, so 0x59 gives 59 and 0x5A gives no value.
std::optional<int> fromBcd(uint8_t b) {
    if ((b >> 4) > 9 || (b & 0x0F) > 9)
        return std::nullopt;
    return (b >> 4) * 10 + (b & 0x0F);
}

// Text up to the first byte below 32 (zero padding included).
QByteArray textOf(std::span<const uint8_t> s) {
    // A field filled to its end with no byte below 32 yields all of its bytes.
    const auto end = std::find_if(s.begin(), s.end(), [](uint8_t b) { return b < 32; });
    return QByteArray(reinterpret_cast<const char*>(s.data()), end - s.begin());
}

} // namespace

// Any other type, 0 and 4 included, gives 64 KiB.
size_t ardel2015::recordMemorySize(int memoryType) {
    switch (memoryType) {
    case 1:
        return 131072;
    case 2:
        return 262144;
    case 3:
        return 524288;
    default:
        return 65536;
    }
}

Ardel2015Controller::Ardel2015Controller(UnitSetup setup)
    : Ardel2015Controller(std::move(setup), Options{}) {}

Ardel2015Controller::Ardel2015Controller(UnitSetup setup, const Options& o)
    : UnitFirmware(std::move(setup)), options(o), page_(kPageSize, 0xFF) {
    // The first page (code table and settings) is part of every controller.
    if (memory().size() < kCardsAddress)
        memory().resize(kCardsAddress, 0xFF);
    setup_.traits.hasClock = true;
    // Runs after the resize above, so the settings block at 256 lies inside the image.
    initialiseSettings(setup_.id);
    // The installation's open level and "Šifrovat" are settings the controller keeps in its block.
    if (setup_.openLevel) {
        const int l = *setup_.openLevel;
        // Maps the level to a remote-access setting, the inverse of openLevel's table: level 5 and
        // above gives 3, levels 3 and 4 give 2, levels 1 and 2 give 1, and lower gives 0.
        setRemoteAccess(l >= kLevelFull ? 3 : l >= kLevelCards ? 2 : l >= kLevelRead ? 1 : 0);
    }
    // Sets or clears the bit; setConfig1 then reloads the derived settings.
    if (setup_.coded)
        setConfig1(*setup_.coded ? config1() | kCoded : config1() & ~kCoded);
    // Comes last, so the record memory already has the size that the memory type gives.
    if (setup_.sampleContents)
        fillSampleContents();
}

// --- settings block

std::span<uint8_t> Ardel2015Controller::settings() {
    return std::span<uint8_t>(memory()).subspan(kSettingsAddress, kSettingsSize);
}

int Ardel2015Controller::id() const {
    return memory()[kSettingsAddress + kDevId];
}

void Ardel2015Controller::setId(int id) {
    settings()[kDevId] = static_cast<uint8_t>(id);
    // Keeps the first EEPROM byte in step with the ID.
    if (!setup_.eeprom.empty())
        setup_.eeprom[0] = static_cast<uint8_t>(id);
}

QByteArray Ardel2015Controller::name() const {
    return textOf(std::span<const uint8_t>(memory()).subspan(kSettingsAddress + kName, 32));
}

void Ardel2015Controller::writeName(const QByteArray& name) {
    // A 32-byte name fills the field with no zero after it, and name() still reads it whole.
    putPadded(settings().subspan(kName, 32), name.left(32), 0);
}

QByteArray Ardel2015Controller::password() const {
    return textOf(std::span<const uint8_t>(memory()).subspan(kSettingsAddress + kPassword, 16));
}

void Ardel2015Controller::setPassword(QByteArray password) {
    putPadded(settings().subspan(kPassword, 16), password.left(16), 0);
}

uint32_t Ardel2015Controller::config1() const {
    const auto& m = memory();
    const size_t at = kSettingsAddress + kConfig1;
    return static_cast<uint32_t>(m[at]) | static_cast<uint32_t>(m[at + 1]) << 8 |
           static_cast<uint32_t>(m[at + 2]) << 16 | static_cast<uint32_t>(m[at + 3]) << 24;
}

void Ardel2015Controller::setConfig1(uint32_t value) {
    putU32(settings(), kConfig1, value);
    // Reloading keeps bluetoothOn_ and the record memory in step with the new bits.
    loadSettings();
}

int Ardel2015Controller::remoteAccess() const {
    return memory()[kSettingsAddress + kRemoteAccess];
}

void Ardel2015Controller::setRemoteAccess(int value) {
    settings()[kRemoteAccess] = static_cast<uint8_t>(value);
}

int Ardel2015Controller::memoryType() const {
    return memory()[kSettingsAddress + kMemoryType];
}

void Ardel2015Controller::setMemoryType(int type) {
    settings()[kMemoryType] = static_cast<uint8_t>(type);
    loadSettings();
}

void Ardel2015Controller::initialiseSettings(int id) {
    const auto s = settings();
    // A block of all zeros or all 0xFF counts as never set.
    const bool blank = std::all_of(s.begin(), s.end(), [](uint8_t b) { return b == 0; }) ||
                       std::all_of(s.begin(), s.end(), [](uint8_t b) { return b == 0xFF; });
    if (blank) {
        // The controller's factory settings.
        std::fill(s.begin(), s.end(), uint8_t{0});
        putU16(s, 2, 30); // lock time 3 s
        s[4] = 2;         // cards that cannot be deleted at the reader
        s[6] = 21;
        s[7] = 22;
        s[10] = 255; // volume
        // The value 123 sets bits 0, 1, 3, 4, 5 and 6, so remote configuration is on while kCoded
        // and kBluetoothOn are off.
        putU32(s, kConfig1, 123);
        putU32(s, 15, 3);
        s[68] = 2;
        s[69] = 2;
        // The PIN is cut to 8 bytes, so the 9-byte field always keeps a zero after it.
        putPadded(s.subspan(kBtPin, 9), FactorySettings::current().btPin.toLatin1().left(8), 0);
        s[79] = 2;
        putU16(s, 81, 60);
        putU16(s, 85, 1440);
        s[89] = 127;
        for (int i = 0; i < 8; ++i)
            s[90 + i] = s[98 + i] = static_cast<uint8_t>(i + 1);
        s[157] = 6;
        s[158] = 1;
    }
    // The installation's ID, name and password are what the controller holds.
    setId(id);
    setPassword(setup_.password);
    writeName(setup_.name);
    loadSettings();
}

void Ardel2015Controller::loadSettings() {
    bluetoothOn_ = (config1() & kBluetoothOn) != 0;
    const size_t size = recordMemorySize(memoryType());
    // The record memory is resized and erased only when its size changes, so keeping the same
    // memory type keeps the records.
    if (records().size() != size)
        records().assign(size, 0xFF);
}

// --- access

bool Ardel2015Controller::remoteConfig() const {
    return (config1() & kRemoteConfig) != 0;
}

uint8_t Ardel2015Controller::openLevel() const {
    // Over the bus without remote configuration nothing is free. An empty password frees
    // everything. Otherwise the low two bits of the remote-access byte choose the level; for
    // example 2 gives kLevelCards.
    if (!direct_ && !remoteConfig())
        return 0;
    if (password().isEmpty())
        return kLevelFull;
    static constexpr uint8_t byRemoteAccess[4] = {0, kLevelRead, kLevelCards, kLevelFull};
    return byRemoteAccess[remoteAccess() & 3];
}

bool Ardel2015Controller::coded() const {
    return !direct_ && (config1() & kCoded) != 0;
}

bool Ardel2015Controller::enciphered() const {
    return coded() && !superMode();
}

LoginKey Ardel2015Controller::transferKey() const {
    // Without a login key, the default-constructed key is used.
    return loginKey().value_or(LoginKey{});
}

void Ardel2015Controller::configModeChanged(bool on) {
    // A page written and not committed is lost with the session.
    if (!on)
        pageAddress_.reset();
}

void Ardel2015Controller::startNewFirmware(std::optional<QDate> version) {
    // Leaving configuration mode first drops any open page. Zeroing the settings makes
    // initialiseSettings see a blank block and write factory values; the record memory is not
    // touched.
    setConfigMode(false);
    const int keptId = id();
    auto& m = memory();
    std::fill(m.begin(), m.end(), uint8_t{0xFF});
    const CodeTable& table = FactorySettings::current().codeTable;
    std::copy_n(table.begin(), std::min(table.size(), m.size()), m.begin());
    std::fill(settings().begin(), settings().end(), uint8_t{0});
    // Without password support the password is empty, which frees the full level.
    setup_.password = setup_.traits.hasPassword ? env_.factoryPassword : QByteArray();
    setup_.name.clear();
    // The ID stays, so that the controller is found where it was.
    initialiseSettings(keptId);
    if (version)
        setup_.version = version;
}

// --- dispatch

bool Ardel2015Controller::handleMessage(const MessageView& m, UnitPort& port) {
    // Set for every message before any handler reads it through openLevel, coded, enterConfig or
    // the login check.
    direct_ = port.direct();
    if (!direct_ && !options.onBus)
        return false;
    if (m.type() == MsgClock)
        return clockMessage(m, port);
    return UnitFirmware::handleMessage(m, port);
}

bool Ardel2015Controller::handleRequest(const MessageView& m, UnitPort& port) {
    switch (m.code()) {
    case CmdEnterConfig:
        return enterConfig(m, port);
    case CmdMemoryRead:
        return readMemory(m, port, false);
    case CmdRecordsRead:
        return readMemory(m, port, true);
    case CmdMemoryWrite:
        return writeMemory(m, port);
    case CmdEraseRecords:
        return eraseRecords(m, port);
    case CmdPrepareMemory:
        return prepareMemory(m, port);
    default:
        return UnitFirmware::handleRequest(m, port);
    }
}

bool Ardel2015Controller::enterConfig(const MessageView& m, UnitPort& port) {
    // Bytes 6 and 7 must be 0x55 and 0xAA, or nothing is answered.
    if (m.size() < 9 || m.at(6) != 0x55 || m.at(7) != 0xAA)
        return false;
    if (direct_) {
        // Whoever holds the cable or the pairing gets configuration mode; the level guards the
        // memory.
        setConfigMode(true);
        answer(port, m, kAccepted);
        return true;
    }
    // On the bus, configuration needs remote configuration or super mode; otherwise the shared
    // firmware decides.
    if (!remoteConfig() && !superMode()) {
        answer(port, m, kPasswordNeeded); // configuration only over the controller's own links
        return true;
    }
    return UnitFirmware::handleRequest(m, port);
}

bool Ardel2015Controller::handleShortCommand(uint8_t command, uint8_t value, const MessageView& m,
                                             UnitPort& port) {
    if (command != kShortMemorySize)
        return UnitFirmware::handleShortCommand(command, value, m, port);
    // The card area, so that memory size / 32 is the number of card slots.
    Bytes data(4);
    // Reports the capacity times 32, so a card area of 1000 slots reports 32000.
    putU32(data, 0, static_cast<uint32_t>(cardCapacity()) * kSlotSize);
    sendMessage(port, makeMessage(MsgValue, m.src(), static_cast<uint8_t>(id()), 0, command, data),
                timing_.turnaround + 1);
    return true;
}

bool Ardel2015Controller::handleLoginMessage(const MessageView& m, UnitPort& port) {
    const uint8_t kind = m.code();
    const uint8_t sub = m.at(6);
    if (sub == kTextSub) {
        // The display shows the characters from byte 16; the acknowledgement is the answer.
        displayText_.clear();
        // The characters run from byte 16 to the one before the last, at most 16 of them; a
        // 20-byte message gives three. Nothing is sent from here.
        if (m.size() > kTextStart + 1) {
            const auto chars = m.bytes().subspan(kTextStart, m.size() - kTextStart - 1);
            displayText_ = QByteArray(reinterpret_cast<const char*>(chars.data()),
                                      static_cast<qsizetype>(std::min<size_t>(chars.size(), 16)));
        }
        return true;
    }
    if (kind == kClockSetCommand && sub == kClockSetSub)
        return setClock(m, port);
    if (!direct_ && !remoteConfig() && kind == kBlockLength && sub == kCarriesPassword &&
        m.size() == kBlockMessage) {
        // No password login through the configurator; the challenge is spent all the same.
        takeChallenge();
        ++stats_.refusedLogins;
        sendStatus(port, m.src(), kLoginRefused, 0);
        return true;
    }
    return UnitFirmware::handleLoginMessage(m, port);
}

// --- clock

QDateTime Ardel2015Controller::clockAt(int64_t nowMs) const {
    return wallClock(nowMs).addMSecs(clockOffsetMs_);
}

bool Ardel2015Controller::clockMessage(const MessageView& m, UnitPort& port) {
    // Only a request with the clock code and zero in bytes 6 and 7 is answered.
    if (m.code() != kClockCode || m.at(6) != 0 || m.at(7) != 0)
        return false;
    sendClock(m, port, clockAt(port.now()));
    return true;
}

bool Ardel2015Controller::setClock(const MessageView& m, UnitPort& port) {
    // Seconds, minutes, hours, day, month, year and weekday in BCD; the weekday follows the date.
    if (m.size() < 15)
        return false;
    // v holds the seconds, minutes, hours, day, month and year from bytes 7 to 12; the weekday in
    // byte 13 is not read.
    int v[6];
    for (size_t i = 0; i < 6; ++i) {
        const auto n = fromBcd(m.at(7 + i));
        if (!n)
            return false;
        v[i] = *n;
    }
    // The year is two BCD digits after 2000, so 0x24 gives 2024; a date such as month 13 fails
    // isValid and is refused.
    const QDateTime t(QDate(2000 + v[5], v[4], v[3]), QTime(v[2], v[1], v[0]));
    if (!t.isValid())
        return false;
    // Only the difference is kept, so the set clock runs on with the wall clock.
    clockOffsetMs_ = wallClock(port.now()).msecsTo(t);
    return true;
}

} // namespace vesk::sim
