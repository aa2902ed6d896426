/*
 * Simulates the PN512 reader on top of UnitFirmware and keeps every setting in a 480-byte FLASH
 * image at fixed offsets, which the helpers and accessors read and write. handleRequest serves
 * service sub-commands only in configuration mode. It switches FLASH reads and writes to the
 * enciphered view when configuration mode and a level-2 login with a key coincide. Hardware holds
 * what the PC sets through service requests and reads back as pins, and the bench wiring is timed
 * from the last pin-control request. Leaving configuration mode drops manual control and may adopt
 * the ID the PC wrote into FLASH.
 */
#include "sim/Pn512Firmware.h"

#include "sim/BusCodes.h"

#include <algorithm>

namespace vesk::sim {

namespace {
constexpr size_t kIdAt = 0x100;
constexpr size_t kPasswordAt = 0x188;
constexpr size_t kPasswordBytes = 16;
constexpr size_t kNameAt = 0x198;
constexpr size_t kNameBytes = 32;
constexpr size_t kFlashSize = 480;

constexpr uint8_t kSetOutputs = 1;
constexpr uint8_t kReadPins = 2;
constexpr uint8_t kBeep = 3;
constexpr uint8_t kChipVersion = 4;
constexpr uint8_t kPinControl = 5;
constexpr uint8_t kManualOn = 81;
constexpr uint8_t kLastChip = 14;
constexpr uint8_t kExpiredKey = 3;
constexpr uint8_t kEncipheredLevel = 2;
constexpr int kChipMs = 10;

constexpr uint8_t kRedLed = 1, kGreenLed = 2, kD1 = 8;
constexpr uint8_t kBeepIn = 4;

// Reads at most size bytes, stopping early at the first zero byte or at the image's end. For
// example, "abc" followed by zeros gives "abc", and 16 bytes with no zero give all 16.
QByteArray textAt(const Bytes& image, size_t at, size_t size) {
    QByteArray out;
    for (size_t i = at; i < at + size && i < image.size() && image[i] != 0; ++i)
        out.append(static_cast<char>(image[i]));
    return out;
}

// Text longer than size is cut and shorter text is padded with zeros, so "abc" written into 16
// bytes leaves 13 zero bytes behind it.
void putText(Bytes& image, size_t at, size_t size, const QByteArray& text) {
    for (size_t i = 0; i < size && at + i < image.size(); ++i)
        image[at + i] =
            i < static_cast<size_t>(text.size()) ? static_cast<uint8_t>(text[static_cast<qsizetype>(i)]) : 0;
}

} // namespace

Pn512Firmware::Pn512Firmware(UnitSetup setup) : UnitFirmware(std::move(setup)) {
    // Pads a short image with 0xFF so that every fixed offset, up to the settings behind the name,
    // lies inside it.
    if (setup_.flash.size() < kFlashSize)
        setup_.flash.resize(kFlashSize, 0xFF);
}

void Pn512Firmware::fillFactoryFlash(Bytes& flash, uint8_t id, const QByteArray& password,
                                     const QByteArray& name) {
    if (flash.size() < kFlashSize)
        flash.resize(kFlashSize, 0);
    // Everything from the ID onwards is zeroed before the defaults are laid in, and the code table
    // below 0x100 is kept. Bytes the steps below leave alone stay zero.
    std::fill(flash.begin() + kIdAt, flash.end(), uint8_t{0});
    flash[kIdAt] = id;
    // Report to unit 7 with data, message 153, relay 5 s, full lock access, loudest beep, no auto
    // beep, length or type change, no ciphering, no LED, sounds 17, 21, 22.
    const uint8_t head[] = {7, 2, 153, 50, 0, 0, 255, 0, 0, 0, 0, 0, 0, 17, 21, 22};
    std::copy(std::begin(head), std::end(head), flash.begin() + 0x101);
    for (uint8_t i = 0; i < 8; ++i)
        flash[0x111 + i] = static_cast<uint8_t>(i + 1);
    flash[0x119] = 1; // send the chip's ID
    // DESFire application 1, file 1, AES scheme and key, key 0, 16 data bytes.
    const uint8_t desfire[] = {0, 0, 0, 1, 1, 0xAA, 4, 0, 16};
    std::copy(std::begin(desfire), std::end(desfire), flash.begin() + 0x13D);
    const char fixed[] = "Vodarenska";
    std::copy(std::begin(fixed), std::end(fixed) - 1, flash.begin() + 0x15E);
    std::fill_n(flash.begin() + 0x176, 15, uint8_t{0xFF});
    putText(flash, kPasswordAt, kPasswordBytes, password);
    putText(flash, kNameAt, kNameBytes, name);
    for (size_t k = 0; k < 8; ++k)
        flash[0x1B9 + 2 * k] = 2;
    flash[0x1C8] = 3;
    flash[0x1C9] = 1;
    flash[0x1CA] = 1;
    flash[0x1CB] = 2;
    flash[0x1CC] = 3;
}

QByteArray Pn512Firmware::password() const {
    return textAt(setup_.flash, kPasswordAt, kPasswordBytes);
}

void Pn512Firmware::setPassword(QByteArray password) {
    putText(setup_.flash, kPasswordAt, kPasswordBytes, password);
}

QByteArray Pn512Firmware::name() const {
    return textAt(setup_.flash, kNameAt, kNameBytes);
}

void Pn512Firmware::setId(int id) {
    // The ID's low byte also goes into the image so that 0x100 reads back the same ID. A shorter
    // image is left untouched.
    UnitFirmware::setId(id);
    if (setup_.flash.size() > kIdAt)
        setup_.flash[kIdAt] = static_cast<uint8_t>(id);
}

void Pn512Firmware::configModeChanged(bool on) {
    flashWrites_.clear();
    if (on)
        return;
    hardware_.manual = false;
    hardware_.outputs = 0;
    // The ID written into the image takes effect once the reader runs again.
    const int written = setup_.flash.size() > kIdAt ? setup_.flash[kIdAt] : 0;
    // Only 1..254 is adopted. Example: the PC writes 9 at 0x100 while the unit answers as 5, and
    // on leaving the unit becomes 9. The base setId is called because the image already holds the
    // value.
    if (written >= 1 && written <= 254 && written != id())
        UnitFirmware::setId(written);
}

bool Pn512Firmware::wired(const std::optional<int64_t>& afterMs, int64_t nowMs) const {
    // Without a wiring time the terminal never counts as wired. With pinControlAt 1000 and a
    // wiring time of 500, it is wired from 1500 on.
    return afterMs && nowMs >= hardware_.pinControlAt + *afterMs;
}

bool Pn512Firmware::enciphered() const {
    return level() == kEncipheredLevel && loginKey().has_value();
}

uint8_t Pn512Firmware::outputPins(int64_t nowMs) const {
    // The PC's outputs count only under manual control, and a wired LED terminal sets its bit
    // whatever the PC wrote.
    uint8_t pins = hardware_.manual ? hardware_.outputs : 0;
    if (wired(redToPlusFrom, nowMs))
        pins |= kRedLed;
    if (wired(greenToPlusFrom, nowMs))
        pins |= kGreenLed;
    return pins;
}

uint8_t Pn512Firmware::inputPins(int64_t nowMs) const {
    // The BEEP bit is masked out of otherInputs so that only the wiring decides it: wired with D1
    // off gives 0x02 | 0x04 = 0x06.
    uint8_t pins = otherInputs & static_cast<uint8_t>(~kBeepIn);
    // The comparator reads the wired D1 line: set while D1 is off.
    if (wired(beepWiredFrom, nowMs) && (outputPins(nowMs) & kD1) == 0)
        pins |= kBeepIn;
    return pins;
}

bool Pn512Firmware::handleRequest(const MessageView& m, UnitPort& port) {
    // Without configuration mode and an enciphered login, reads and writes go plainly to
    // UnitFirmware.
    const bool memory = inConfigMode() && enciphered();
    switch (m.code()) {
    case CmdPassThrough:
        return inConfigMode() && handleService(m, port);
    case CmdFlashRead:
        return memory ? readEnciphered(m, port) : UnitFirmware::handleRequest(m, port);
    case CmdFlashWrite:
        // The empty write that closes a FLASH write only confirms.
        if (m.at(8) == 0 && !confirmsFlashClose)
            return true;
        return memory && m.at(8) != 0 ? writeEnciphered(m, port) : UnitFirmware::handleRequest(m, port);
    default:
        return UnitFirmware::handleRequest(m, port);
    }
}

// [1, U, PC, 10, seq, 15, addr lo, addr hi, n] -> the plain read's answer with the enciphered view.
bool Pn512Firmware::readEnciphered(const MessageView& m, UnitPort& port) {
    // The count is capped at 245. The answer echoes both address bytes and the capped count before
    // the enciphered bytes.
    const uint8_t n = std::min<uint8_t>(m.at(8), 245);
    Bytes data{m.at(6), m.at(7), n};
    const Bytes part = encipheredSlice(setup_.flash, m.u16(6), n, codeTable(), *loginKey());
    data.insert(data.end(), part.begin(), part.end());
    answer(port, m, m.code(), data, 0, m.seq());
    return true;
}

bool Pn512Firmware::writeEnciphered(const MessageView& m, UnitPort& port) {
    const uint8_t n = m.at(8);
    // A request that is not exactly n + 10 bytes long is refused with false, and nothing is
    // written.
    if (m.size() != size_t{n} + 10)
        return false;
    flashWrites_.write(setup_.flash, m.u16(6), m.bytes().subspan(9, n), codeTable(), *loginKey());
    const uint8_t echo[] = {m.at(6), m.at(7), n};
    answer(port, m, setup_.traits.flashWriteAnswerCode, echo, timing_.write, m.seq());
    return true;
}

bool Pn512Firmware::handleService(const MessageView& m, UnitPort& port) {
    const uint8_t sub = m.at(6);
    const int64_t now = port.now();
    switch (sub) {
    case kSetOutputs:
        // Without manual control the new outputs are ignored, yet the sub-command is still
        // answered with [1].
        if (hardware_.manual)
            hardware_.outputs = m.at(7);
        answer(port, m, CmdPassThrough, std::span(&sub, 1));
        return true;
    case kReadPins: {
        const uint8_t data[] = {sub, outputPins(now), inputPins(now)};
        answer(port, m, CmdPassThrough, data);
        return true;
    }
    case kBeep:
        ++hardware_.beeps;
        hardware_.lastBeep[0] = m.at(7);
        hardware_.lastBeep[1] = m.at(8);
        answer(port, m, CmdPassThrough, std::span(&sub, 1));
        return true;
    case kChipVersion: {
        const uint8_t data[] = {sub, chipVersion, selfTestLength, selfTestResult};
        answer(port, m, CmdPassThrough, data, kChipMs);
        return true;
    }
    case kPinControl:
        // Every sub-command 5 restarts the clock that wired() measures from, even one that
        // switches manual control off.
        hardware_.pinControlAt = now;
        // Any value other than 81 switches manual control off.
        hardware_.manual = m.at(7) == kManualOn;
        if (!hardware_.manual)
            hardware_.outputs = 0;
        answer(port, m, CmdPassThrough, std::span(&sub, 1));
        return true;
    default:
        return false;
    }
}

bool Pn512Firmware::handleShortCommand(uint8_t command, uint8_t value, const MessageView& m, UnitPort& port) {
    if (command != kLastChip)
        return UnitFirmware::handleShortCommand(command, value, m, port);
    if (keyExpired) {
        sendStatus(port, m.src(), kExpiredKey, 0, 1);
        return true;
    }
    if (lastChip.empty())
        return true;
    // The stored chip data goes to the asking unit as a login message, with its length as the
    // count, after the turnaround time plus one.
    sendMessage(port,
                makeMessage(MsgLogin, m.src(), static_cast<uint8_t>(id()), 0,
                            static_cast<uint8_t>(lastChip.size()), lastChip),
                timing_.turnaround + 1);
    return true;
}

} // namespace vesk::sim
