#include "sim/Ardel2015Controller.h"

#include "app/FactorySettings.h"
#include "controllers/ArdelFirmwareConstants.h"
#include "readers/Cipher.h"
#include "sim/Ardel2015Codes.h"

#include <algorithm>

namespace vesk::sim {

using namespace ardel2015;

namespace {

// Short commands (type 3, byte 5).
constexpr uint8_t kShortChallenge = 3;
constexpr uint8_t kShortLevel = 5;
constexpr uint8_t kShortMemorySize = 11;
constexpr uint8_t kShortVerify = 26;

// Login results (type 3, byte 5).
constexpr uint8_t kLoginGranted = 5;
constexpr uint8_t kLoginRefused = 8;

// Type 4 messages from the PC: byte 5, byte 6.
constexpr uint8_t kLoginCommand = 17;
constexpr uint8_t kSuperCommand = 25;
constexpr uint8_t kLoginSub = 5;
constexpr uint8_t kClockSetCommand = 8;
constexpr uint8_t kClockSetSub = 15;
constexpr uint8_t kTextSub = 19;
constexpr size_t kTextStart = 16;

constexpr uint8_t kClockCode = 11;

std::optional<int> fromBcd(uint8_t b) {
    if ((b >> 4) > 9 || (b & 0x0F) > 9)
        return std::nullopt;
    return (b >> 4) * 10 + (b & 0x0F);
}

uint8_t rotl(uint8_t x, unsigned n) {
    n &= 7;
    return n ? static_cast<uint8_t>((x << n) | (x >> (8 - n))) : x;
}

// Text up to the first byte below 32 (zero padding included).
QByteArray textOf(std::span<const uint8_t> s) {
    const auto end = std::find_if(s.begin(), s.end(), [](uint8_t b) { return b < 32; });
    return QByteArray(reinterpret_cast<const char*>(s.data()), end - s.begin());
}

} // namespace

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

Ardel2015Controller::Ardel2015Controller(UnitSpec spec) : Ardel2015Controller(std::move(spec), Options{}) {}

Ardel2015Controller::Ardel2015Controller(UnitSpec spec, const Options& o)
    : UnitFirmware(std::move(spec)), options(o), page_(kPageSize, 0xFF),
      rng_(o.randomSeed ? o.randomSeed : QRandomGenerator::global()->generate()) {
    // The first page (code table and settings) is part of every controller.
    if (spec_.memory.size() < kCardsAddress)
        spec_.memory.resize(kCardsAddress, 0xFF);
    spec_.traits.hasClock = true;
    loginKey_ = newChallenge();
    initialiseSettings();
}

// --- settings block

std::span<uint8_t> Ardel2015Controller::settings() {
    return std::span<uint8_t>(spec_.memory).subspan(kSettingsAddress, kSettingsSize);
}

uint32_t Ardel2015Controller::config1() const {
    const auto& m = spec_.memory;
    const size_t at = kSettingsAddress + kConfig1;
    return static_cast<uint32_t>(m[at]) | static_cast<uint32_t>(m[at + 1]) << 8 |
           static_cast<uint32_t>(m[at + 2]) << 16 | static_cast<uint32_t>(m[at + 3]) << 24;
}

void Ardel2015Controller::setConfig1(uint32_t value) {
    putU32(settings(), kConfig1, value);
    loadSettings();
}

int Ardel2015Controller::remoteAccess() const {
    return spec_.memory[kSettingsAddress + kRemoteAccess];
}

void Ardel2015Controller::setRemoteAccess(int value) {
    settings()[kRemoteAccess] = static_cast<uint8_t>(value);
}

int Ardel2015Controller::memoryType() const {
    return spec_.memory[kSettingsAddress + kMemoryType];
}

void Ardel2015Controller::setMemoryType(int type) {
    settings()[kMemoryType] = static_cast<uint8_t>(type);
    loadSettings();
}

void Ardel2015Controller::writePassword(const QByteArray& password) {
    putPadded(settings().subspan(kPassword, 16), password.left(16), 0);
    loadSettings();
}

void Ardel2015Controller::writeName(const QByteArray& name) {
    putPadded(settings().subspan(kName, 32), name.left(32), 0);
    loadSettings();
}

CodeTable Ardel2015Controller::codeTable() const {
    CodeTable t{};
    std::copy_n(spec_.memory.begin() + kCodeTableAddress, t.size(), t.begin());
    return t;
}

void Ardel2015Controller::initialiseSettings() {
    const auto s = settings();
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
        putU32(s, kConfig1, 123);
        putU32(s, 15, 3);
        s[68] = 2;
        s[69] = 2;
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
    s[kDevId] = static_cast<uint8_t>(id());
    putPadded(s.subspan(kPassword, 16), spec_.password.left(16), 0);
    putPadded(s.subspan(kName, 32), spec_.name.left(32), 0);
    loadSettings();
}

void Ardel2015Controller::loadSettings() {
    const auto s = settings();
    if (s[kDevId] != id()) {
        setId(s[kDevId]);
        if (!spec_.eeprom.empty())
            spec_.eeprom[0] = s[kDevId];
    }
    spec_.password = textOf(s.subspan(kPassword, 16));
    spec_.name = textOf(s.subspan(kName, 32));
    bluetoothOn_ = (config1() & kBluetoothOn) != 0;
    const size_t records = recordMemorySize(memoryType());
    if (spec_.records.size() != records)
        spec_.records.assign(records, 0xFF);
}

// --- access

int Ardel2015Controller::freeLevel(bool direct) const {
    if (!direct && !(config1() & kRemoteConfig))
        return 0;
    if (spec_.password.isEmpty())
        return kLevelFull;
    static constexpr int byRemoteAccess[4] = {0, kLevelRead, kLevelCards, kLevelFull};
    return byRemoteAccess[remoteAccess() & 3];
}

int Ardel2015Controller::level(bool direct) const {
    return superMode_ ? kLevelSuper : std::max(level_, freeLevel(direct));
}

bool Ardel2015Controller::enciphered(bool direct) const {
    // The direct links carry everything in clear; super mode is the maker's and reads plain too.
    return !direct && (config1() & kCoded) && !superMode_;
}

uint8_t Ardel2015Controller::levelByte(bool direct) const {
    const int l = level(direct);
    return static_cast<uint8_t>(l | (l > 0 && l != kLevelSuper && enciphered(direct) ? kVerifyBit : 0));
}

std::array<uint8_t, 16> Ardel2015Controller::passwordBlock() const {
    std::array<uint8_t, 16> b{};
    std::copy_n(spec_.password.begin(), std::min<qsizetype>(spec_.password.size(), 16), b.begin());
    return b;
}

std::array<uint8_t, 16> Ardel2015Controller::superResponse(const LoginKey& c) const {
    using firmware::kSuperModeRotationP;
    using firmware::kSuperModeRotationQ;
    const auto& k = options.maintenanceKey;
    std::array<uint8_t, 16> r{};
    for (size_t j = 0; j < 8; ++j) {
        r[j] = rotl(k[j], kSuperModeRotationP) ^ rotl(c[j], kSuperModeRotationQ);
        r[8 + j] =
            static_cast<uint8_t>(rotl(k[8 + j], kSuperModeRotationQ) + rotl(c[j], kSuperModeRotationP));
    }
    return r;
}

LoginKey Ardel2015Controller::newChallenge() {
    LoginKey k{};
    for (uint8_t& b : k)
        b = static_cast<uint8_t>(rng_.bounded(256));
    return k;
}

void Ardel2015Controller::configModeChanged(bool on) {
    if (on)
        return;
    level_ = 0;
    superMode_ = false;
    challenge_.reset();
    // A page written and not committed is lost with the session.
    pageAddress_.reset();
}

void Ardel2015Controller::clearAccess() {
    UnitFirmware::clearAccess();
    writePassword(spec_.password);
}

// --- dispatch

bool Ardel2015Controller::handleMessage(const MessageView& m, UnitPort& port) {
    if (!port.pointToPoint() && !options.onBus)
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
        break;
    }
    const bool handled = UnitFirmware::handleRequest(m, port);
    // An ID change by command 24 (or over EEPROM byte 0) is kept in the settings block as well.
    if (settings()[kDevId] != id())
        settings()[kDevId] = static_cast<uint8_t>(id());
    return handled;
}

bool Ardel2015Controller::enterConfig(const MessageView& m, UnitPort& port) {
    if (m.size() < 9 || m.at(6) != 0x55 || m.at(7) != 0xAA)
        return false;
    const bool direct = port.pointToPoint();
    bool granted = true;
    if (!direct && !(config1() & kRemoteConfig) && !superMode_) {
        granted = false; // configuration only over the controller's own links
    } else if (m.size() >= 10) {
        // With the password (up to a zero byte) it is also a login.
        const auto body = m.bytes().subspan(8, m.size() - 9);
        const auto end = std::find(body.begin(), body.end(), uint8_t{0});
        const QByteArray given(reinterpret_cast<const char*>(body.data()), end - body.begin());
        granted = spec_.password.isEmpty() || spec_.jumper || given == spec_.password;
        if (granted)
            level_ = std::max(level_, kLevelFull);
    }
    // Without a password configuration mode opens; the access level guards the memory.
    if (granted)
        setConfigMode(true);
    answer(port, m, granted ? kAccepted : kRefused);
    return true;
}

bool Ardel2015Controller::handleShortCommand(uint8_t command, uint8_t value, const MessageView& m,
                                             UnitPort& port) {
    const bool direct = port.pointToPoint();
    const auto reply = [&](uint8_t type, uint8_t code, std::span<const uint8_t> data) {
        sendMessage(port, makeMessage(type, m.src(), static_cast<uint8_t>(id()), 0, code, data),
                    timing_.turnaround + 1);
    };
    switch (command) {
    case kShortLevel: {
        if (value == 0) {
            setConfigMode(false);
            configModeChanged(false);
            return true;
        }
        const uint8_t l[] = {levelByte(direct)};
        reply(MsgShort, kShortLevel, l);
        return true;
    }
    case kShortChallenge: {
        challenge_ = newChallenge();
        loginKey_ = *challenge_;
        Bytes data{kShortChallenge};
        data.insert(data.end(), challenge_->begin(), challenge_->end());
        reply(MsgLogin, kShortChallenge, data);
        return true;
    }
    case kShortVerify: {
        // A random block and the same block enciphered with the code table and the login key: the
        // PC deciphers the second and compares, which proves it holds the same table.
        std::array<uint8_t, 16> plain{};
        for (uint8_t& b : plain)
            b = static_cast<uint8_t>(rng_.bounded(256));
        std::array<uint8_t, 16> sealed = plain;
        EncipherBlock(codeTable(), *loginKey_, sealed, kLoginSteps);
        Bytes data{kShortVerify};
        data.insert(data.end(), plain.begin(), plain.end());
        data.insert(data.end(), sealed.begin(), sealed.end());
        reply(MsgLogin, kShortVerify, data);
        return true;
    }
    case kShortMemorySize: {
        // The card area, so that memory size / 32 is the number of card slots.
        Bytes data(4);
        putU32(data, 0, static_cast<uint32_t>(cardCapacity()) * kSlotSize);
        reply(MsgValue, kShortMemorySize, data);
        return true;
    }
    default:
        return UnitFirmware::handleShortCommand(command, value, m, port);
    }
}

bool Ardel2015Controller::handleLoginMessage(const MessageView& m, UnitPort& port) {
    const uint8_t kind = m.code();
    const uint8_t sub = m.at(6);
    if (sub == kTextSub) {
        // The display shows the characters from byte 16; the acknowledgement is the answer.
        if (m.size() > kTextStart + 1) {
            const auto chars = m.bytes().subspan(kTextStart, m.size() - kTextStart - 1);
            displayText_ = QByteArray(reinterpret_cast<const char*>(chars.data()),
                                      static_cast<qsizetype>(std::min<size_t>(chars.size(), 16)));
        } else {
            displayText_.clear();
        }
        return true;
    }
    if (kind == kClockSetCommand && sub == kClockSetSub)
        return setClock(m, port);
    if (kind == kLoginCommand && sub == kLoginSub && m.size() >= 24) {
        login(m, port, m.bytes().subspan(7, 16), false);
        return true;
    }
    if (kind == kSuperCommand && sub == kLoginSub && m.size() >= 32) {
        login(m, port, m.bytes().subspan(7, 16), true);
        return true;
    }
    return false;
}

void Ardel2015Controller::login(const MessageView& m, UnitPort& port, std::span<const uint8_t> block,
                                bool superForm) {
    const bool direct = port.pointToPoint();
    // A challenge answers one attempt only.
    const std::optional<LoginKey> challenge = std::exchange(challenge_, std::nullopt);
    std::optional<uint8_t> granted;
    // Over the bus super mode has a request of its own; on the direct links it shares the
    // password login's.
    if (challenge && (superForm || direct)) {
        const auto expected = superResponse(*challenge);
        if (std::equal(block.begin(), block.end(), expected.begin())) {
            superMode_ = true;
            setConfigMode(true);
            granted = static_cast<uint8_t>(kLevelSuper);
        }
    }
    if (!granted && !superForm && (direct || (config1() & kRemoteConfig))) {
        const auto expected = passwordBlock();
        bool ok = direct && std::equal(block.begin(), block.end(), expected.begin());
        if (!ok && challenge) {
            std::array<uint8_t, 16> b{};
            std::copy(block.begin(), block.end(), b.begin());
            DecipherBlock(codeTable(), *challenge, b, kLoginSteps);
            ok = b == expected;
        }
        if (ok) {
            level_ = std::max(level_, kLevelFull);
            setConfigMode(true);
            granted = levelByte(direct);
        }
    }
    const uint8_t result[] = {granted ? *granted : uint8_t{0}};
    sendMessage(port,
                makeMessage(MsgShort, m.src(), static_cast<uint8_t>(id()), 0,
                            granted ? kLoginGranted : kLoginRefused, result),
                timing_.turnaround + 1);
}

// --- clock

QDateTime Ardel2015Controller::clockAt(int64_t nowMs) const {
    return wallClock(nowMs).addMSecs(clockOffsetMs_);
}

bool Ardel2015Controller::clockMessage(const MessageView& m, UnitPort& port) {
    if (m.code() != kClockCode || m.at(6) != 0 || m.at(7) != 0)
        return false;
    const QDateTime t = clockAt(port.now());
    const QDate d = t.date();
    const QTime tm = t.time();
    const uint8_t data[] = {0,
                            7,
                            bcd(tm.second()),
                            bcd(tm.minute()),
                            bcd(tm.hour()),
                            bcd(d.day()),
                            bcd(d.dayOfWeek() % 7), // 0 = Sunday
                            bcd(d.month()),
                            bcd(d.year() - 2000)};
    sendMessage(port, makeMessage(MsgClock, m.src(), static_cast<uint8_t>(id()), 0, kClockCode, data),
                timing_.turnaround);
    return true;
}

bool Ardel2015Controller::setClock(const MessageView& m, UnitPort& port) {
    // Seconds, minutes, hours, day, month, year and weekday in BCD; the weekday follows the date.
    if (m.size() < 15)
        return false;
    int v[6];
    for (size_t i = 0; i < 6; ++i) {
        const auto n = fromBcd(m.at(7 + i));
        if (!n)
            return false;
        v[i] = *n;
    }
    const QDateTime t(QDate(2000 + v[5], v[4], v[3]), QTime(v[2], v[1], v[0]));
    if (!t.isValid())
        return false;
    clockOffsetMs_ = wallClock(port.now()).msecsTo(t);
    return true;
}

} // namespace vesk::sim
