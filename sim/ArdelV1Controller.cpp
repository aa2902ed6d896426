/*
 * Models a version 1 controller's memory and modes. It keeps a 48-byte configuration block (ID at
 * 0, password at 16..31, name at 32..47), a flash image with a 256-byte code table followed by
 * 32-byte card slots, and a record memory of 32-byte records. Cards are appended at writeSlot_,
 * which construction and restart set to the number of used leading slots. Config and super mode
 * are entered separately and cleared together. Door commands are deciphered with a login key and
 * must begin with a fixed tag.
 */
#include "sim/ArdelV1Controller.h"

#include "cipher/FactorySettings.h"
#include "cipher/ArdelFirmwareConstants.h"
#include "cipher/Cipher.h"
#include "cipher/SecureRandom.h"

#include <algorithm>

namespace vesk::sim {

namespace {

// Packs two decimal digits into nibbles, so 24 becomes 0x24; this is meaningful only for 0..99.
uint8_t bcd(int v) {
    return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

void copyPadded(std::span<uint8_t> dst, const QByteArray& src, uint8_t pad) {
    // Pads the whole field first, then copies; a source longer than the field is cut to the
    // field's size.
    std::fill(dst.begin(), dst.end(), pad);
    std::copy_n(src.begin(), std::min<size_t>(static_cast<size_t>(src.size()), dst.size()), dst.begin());
}

} // namespace

ArdelV1Controller::ArdelV1Controller() : ArdelV1Controller(Options{}) {}

ArdelV1Controller::ArdelV1Controller(const Options& options)
    : firmwareDay(options.firmwareDay), firmwareMonth(options.firmwareMonth),
      firmwareYear(options.firmwareYear), options_(options),
      capacity_(std::clamp(options.capacity, 0, 65535)), clockBase_(options.clockStart) {
    config = factoryConfig(1, FactorySettings::current().password.toUtf8(), QByteArrayLiteral("Vchod"));
    // The flash must be sized before setCodeTable copies into its first 256 bytes.
    flash.assign(256 + static_cast<size_t>(capacity_) * 32, 0xFF);
    setCodeTable(FactorySettings::current().codeTable);
    records.assign(65536, 0xFF);
    if (options.sampleContents)
        fillSampleContents();
    // Taken after any sample cards, so appends continue behind them.
    writeSlot_ = cardCount();
}

ArdelV1Controller::ArdelV1Controller(const Options& options, std::span<const uint8_t> configBlock,
                                     std::vector<uint8_t> flashImage, std::vector<uint8_t> recordImage)
    : flash(std::move(flashImage)), records(std::move(recordImage)), firmwareDay(options.firmwareDay),
      firmwareMonth(options.firmwareMonth), firmwareYear(options.firmwareYear), options_(options),
      clockBase_(options.clockStart) {
    config.fill(0xFF);
    // Bytes the given block does not cover stay 0xFF.
    std::copy_n(configBlock.begin(), std::min(configBlock.size(), config.size()), config.begin());
    // The code table always exists; the card slots are what follows it.
    if (flash.size() < 256)
        flash.resize(256, 0xFF);
    // Example: a 1000-byte flash gives (1000-256)/32 = 23 slots, and the flash is trimmed to 992
    // bytes so that no partial slot remains.
    capacity_ = static_cast<int>(std::min<size_t>((flash.size() - 256) / 32, 65535));
    flash.resize(256 + static_cast<size_t>(capacity_) * 32);
    if (options.sampleContents)
        fillSampleContents();
    writeSlot_ = cardCount();
}

std::array<uint8_t, 48> ArdelV1Controller::factoryConfig(uint8_t id, const QByteArray& password,
                                                         const QByteArray& name) {
    std::array<uint8_t, 48> block{};
    const uint8_t head[13] = {id, 30, 20, 15, 5, 30, 123, 3, 0, 2, 0, 0, 0};
    std::copy(std::begin(head), std::end(head), block.begin());
    const std::span<uint8_t> pw = std::span<uint8_t>(block).subspan(16, 16);
    // An empty password is stored as sixteen 0xFF bytes; unlock and password() read 0xFF at byte
    // 16 as no password.
    if (password.isEmpty())
        std::fill(pw.begin(), pw.end(), 0xFF);
    else
        copyPadded(pw, password, 0);
    copyPadded(std::span<uint8_t>(block).subspan(32, 16), name, 0);
    return block;
}

// Fills five card slots and six records; record slot 4 is left 0xFF.
void ArdelV1Controller::fillSampleContents() {
    setCard(0, 1, QByteArray::fromHex("0A1B2C3D4E"), "Spravce");
    setCard(1, 3, QByteArray::fromHex("01A2B3C4D5E6"), "Servis");
    setCard(2, 0, QByteArray::fromHex("003C012D11"), "Novak Jan");
    setCard(3, 2, QByteArray::fromHex("0102030405F0"), "Dvorak Petr");
    setCard(4, 0, QByteArray::fromHex("7F00AA5501"), "Svobodova Eva");

    const QDateTime t0(QDate(2024, 5, 16), QTime(7, 2));
    setRecord(0, 4, t0, QByteArray::fromHex("0001"), {});
    setRecord(1, 0, t0.addSecs(600), QByteArray::fromHex("003C012D11"), "Novak Jan");
    setRecord(2, 2, t0.addSecs(1260), QByteArray::fromHex("0102030405F0"), "Dvorak Petr");
    setRecord(3, 14, t0.addSecs(1800), QByteArray::fromHex("01"), {});
    // Slot 4 stays empty, as after a failed write.
    setRecord(5, 1, t0.addSecs(7200), QByteArray::fromHex("0A1B2C3D4E"), "Spravce");
    setRecord(6, 0, t0.addSecs(86400), QByteArray::fromHex("7F00AA5501"), "Svobodova Eva");
}

QString ArdelV1Controller::maintenanceKeyText() const {
    return maintenanceKeyLine(options_.maintenanceKey);
}

bool ArdelV1Controller::unlock(std::span<const uint8_t, 16> password) {
    // With no password set, any 16 bytes enter config mode; otherwise all 16 must match, including
    // the zero padding.
    const bool none = config[16] == 255;
    if (!none && !std::equal(password.begin(), password.end(), config.begin() + 16))
        return false;
    configMode_ = true;
    return true;
}

bool ArdelV1Controller::enterSuperMode(std::span<const uint8_t, 16> key) {
    // Super mode does not depend on config mode; only endConfig clears both.
    if (!std::equal(key.begin(), key.end(), options_.maintenanceKey.begin()))
        return false;
    superMode_ = true;
    return true;
}

void ArdelV1Controller::endConfig() {
    configMode_ = false;
    superMode_ = false;
}

void ArdelV1Controller::restart() {
    endConfig();
    // Moving the append position to the first unused slot keeps later appends from overwriting
    // stored cards.
    writeSlot_ = cardCount();
}

CodeTable ArdelV1Controller::codeTable() const {
    CodeTable t{};
    std::copy_n(flash.begin(), t.size(), t.begin());
    return t;
}

void ArdelV1Controller::setCodeTable(const CodeTable& table) {
    std::copy(table.begin(), table.end(), flash.begin());
}

std::span<uint8_t> ArdelV1Controller::cardSlot(int index) {
    if (index < 0 || index >= capacity_)
        return {};
    return std::span<uint8_t>(flash).subspan(256 + static_cast<size_t>(index) * 32, 32);
}

int ArdelV1Controller::cardCount() const {
    int n = 0;
    // Stops at the first slot whose first byte is 0xFF. Example: slots 0 and 1 used, 2 empty, 3
    // used gives 2.
    while (n < capacity_ && flash[256 + static_cast<size_t>(n) * 32] != 0xFF)
        ++n;
    return n;
}

void ArdelV1Controller::eraseCards() {
    // The code table in the first 256 bytes is kept.
    std::fill(flash.begin() + 256, flash.end(), 0xFF);
    writeSlot_ = 0;
}

bool ArdelV1Controller::appendCard(std::span<const uint8_t, 32> record) {
    std::span<uint8_t> slot = cardSlot(writeSlot_);
    // cardSlot returns an empty span once writeSlot_ reaches the capacity, so a full memory
    // refuses the append.
    if (slot.empty())
        return false;
    std::copy(record.begin(), record.end(), slot.begin());
    ++writeSlot_;
    return true;
}

void ArdelV1Controller::eraseRecords() {
    std::fill(records.begin(), records.end(), 0xFF);
}

void ArdelV1Controller::setPassword(const QByteArray& password) {
    std::span<uint8_t> field = std::span<uint8_t>(config).subspan(16, 16);
    if (password.isEmpty())
        std::fill(field.begin(), field.end(), 0xFF);
    else
        copyPadded(field, password, 0);
}

QByteArray ArdelV1Controller::password() const {
    if (config[16] == 255)
        return {};
    const auto begin = config.begin() + 16;
    // The password ends at the first zero within its 16 bytes, or runs the full 16 bytes when
    // there is none.
    return QByteArray(reinterpret_cast<const char*>(&*begin),
                      std::find(begin, begin + 16, uint8_t{0}) - begin);
}

QByteArray ArdelV1Controller::name() const {
    const auto begin = config.begin() + 32;
    return QByteArray(reinterpret_cast<const char*>(&*begin),
                      std::find(begin, begin + 16, uint8_t{0}) - begin);
}

void ArdelV1Controller::doorCommand(uint8_t argument) {
    // A release only clears the held state and is not counted as an opening; any other argument
    // counts one, and only the hold-open argument keeps the door held.
    if (argument == firmware::kV1DoorRelease) {
        doorHeldOpen = false;
        return;
    }
    ++doorOpenings;
    doorHeldOpen = argument == firmware::kV1DoorHoldOpen;
}

void ArdelV1Controller::setCard(int index, uint8_t type, const QByteArray& id, const QByteArray& name) {
    std::span<uint8_t> slot = cardSlot(index);
    if (slot.empty())
        return;
    slot[0] = type;
    copyPadded(slot.subspan(1, 15), id, 0xFF);
    copyPadded(slot.subspan(16, 16), name, 0xFF);
}

void ArdelV1Controller::setRecord(int index, uint8_t event, const QDateTime& when, const QByteArray& id,
                                  const QByteArray& name) {
    // A record memory given smaller by the installation holds fewer records.
    if (index < 0 || static_cast<size_t>(index + 1) * 32 > records.size())
        return;
    std::span<uint8_t> r = std::span<uint8_t>(records).subspan(static_cast<size_t>(index) * 32, 32);
    r[0] = event;
    // Only years 2000..2099 fit the two BCD digits.
    r[1] = bcd(when.date().year() - 2000);
    r[2] = bcd(when.date().month());
    r[3] = bcd(when.date().day());
    r[4] = bcd(when.time().hour());
    r[5] = bcd(when.time().minute());
    copyPadded(r.subspan(6, 10), id, 0xFF);
    copyPadded(r.subspan(16, 16), name, 0xFF);
}

QDateTime ArdelV1Controller::clockAt(int64_t nowMs) const {
    // The clock advances with simulation time from the moment of the last setClock.
    return clockBase_.addMSecs(nowMs - clockBaseMs_);
}

void ArdelV1Controller::setClock(const QDateTime& t, int64_t nowMs) {
    clockBase_ = t;
    clockBaseMs_ = nowMs;
}

void ArdelV1Controller::presentCard(uint8_t kind, const QByteArray& id) {
    lastKind = kind;
    copyPadded(lastId, id, 0xFF);
}

int ArdelV1Controller::proximityAt(int64_t nowMs) const {
    const int top = std::max<int>(config[2], 1);
    // A triangle wave stepping every 200 ms between 0 and config byte 2 (at least 1). Example:
    // with a top of 3, phases 0..5 give 0, 1, 2, 3, 2, 1.
    const int phase = static_cast<int>((nowMs / 200) % (2 * top));
    return phase < top ? phase : 2 * top - phase;
}

std::optional<uint8_t> ArdelV1Controller::acceptDoorCommand(const LoginKey& loginKey,
                                                            std::span<const uint8_t, 16> block) const {
    std::array<uint8_t, 16> plain{};
    // Deciphering a copy leaves the caller's block unchanged; the byte right after the tag is the
    // command argument.
    std::copy(block.begin(), block.end(), plain.begin());
    DecipherBlock(codeTable(), loginKey, plain, 160);
    const auto& tag = firmware::kV1DoorCommandTag;
    if (!std::equal(tag.begin(), tag.end(), plain.begin()))
        return std::nullopt;
    return plain[tag.size()];
}

LoginKey ArdelV1Controller::newChallenge() const {
    LoginKey key{};
    // Each call yields a fresh random key, so two challenges are not expected to repeat.
    FillSecureRandom(key);
    return key;
}

} // namespace vesk::sim
