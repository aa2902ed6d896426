/*
 * Reads and erases a controller's access-record memory, choosing the path by controller version
 * and by the kind of adapter that is open. ReadAccessRecords clears the unit's log and then reads
 * in one of three ways: over the version 1 USB block stream, over the version 2 direct link, or
 * over the bus as the whole memory in 32-byte records. Every path hands each record through append
 * to the decoder, so empty slots drop out. EraseAccessRecords first makes sure a link is up. The
 * version 1 USB port erases through EraseV1Records; the other paths enter super mode, and then
 * either the direct link erases or a bus erase is sent and waited out with FollowEraseProgress.
 * All paths share ctx: the unit list, the login level and key, and one progress window whose
 * closing counts as Stop.
 */
#include "controllers/AccessRecordOperations.h"

#include "cipher/Cipher.h"
#include "cipher/SuperModeKey.h"
#include "controllers/ArdelV1BlockStream.h"
#include "controllers/ArdelV1Erase.h"
#include "controllers/ControllerAccess.h"
#include "controllers/DirectLinkPaths.h"
#include "link/AdapterKinds.h"
#include "link/ArdelV1Protocol.h"
#include "link/Bus.h"
#include "link/BusCodes.h"
#include "link/UnitTypes.h"
#include "session/BlockTransfer.h"
#include "session/DeviceContext.h"

#include <algorithm>
#include <vector>

namespace vesk {

namespace {

// The lowest login level, taken in the bits of bus::login::kLevelMask, at which the record memory
// can be read. GetRights is asked for it before a bus read or a direct read.
constexpr int kReadLevel = 1;
// This bit of the access level says the records come enciphered with the login key. readOverBus
// deciphers only when the bit is set.
constexpr int kEncipheredBit = 0x80;
constexpr int kReadAttempts = 5;
// The answer code that EraseRecords waits for after the erase command. 29 is the code of the
// unit's progress answers, which FollowEraseProgress watches.
constexpr int kEraseAnswer = 7;
constexpr int kEraseProgressAnswer = 29;
// Full scale of the erase gauge. A progress answer's byte 6 counts down towards 0 while the gauge
// goes up towards this value.
constexpr int kEraseGaugeMax = 255;

const QString kIncompatible = QStringLiteral("Vyberte kompatibilní hardware");
const QString kNoRights = QStringLiteral("Nemáte oprávnění");
const QString kUsbFailure = QStringLiteral("Chyba USB rozhraní");
const QString kEraseFailed = QStringLiteral("Chyba při vymazání paměti");

bool enciphered(const DeviceContext& ctx) {
    return (ctx.accessLevel() & kEncipheredBit) != 0;
}

// The version 2 direct link is either the 2015 USB adapter or Bluetooth to a unit whose type is
// the 2015 controller. Version 2 over any other adapter goes through the bus read.
bool directLink(const DeviceContext& ctx, size_t index) {
    const int kind = ctx.link.adapterKind();
    return kind == AdapterArdel2015Usb ||
           (kind == AdapterBluetooth && ctx.units[index].type == UnitArdel2015);
}

// Version 1 needs the configurator or the version 1 USB adapter. Version 2 needs the configurator,
// the 2015 USB adapter or Bluetooth. Any other pairing warns, and the read stops before the log is
// cleared.
bool compatible(DeviceContext& ctx, ControllerVersion version) {
    const int kind = ctx.link.adapterKind();
    const bool ok =
        version == ControllerVersion::V1
            ? kind == AdapterConfigurator || kind == AdapterArdelV1Usb
            : kind == AdapterConfigurator || kind == AdapterArdel2015Usb || kind == AdapterBluetooth;
    if (!ok)
        ctx.ui.showWarning(kIncompatible);
    return ok;
}

// A link that is not ready gets one hardware search. The USB error shows only if the link is still
// not ready after it. Only the erase calls this; the read does not.
bool ensureLink(DeviceContext& ctx) {
    if (ctx.link.ready())
        return true;
    if (ctx.devices.FindHardware() && ctx.link.ready())
        return true;
    ctx.ui.showError(kUsbFailure);
    return false;
}

// Empty slots and short buffers decode to nothing and are dropped, so the unit's log holds only
// real entries.
void append(DeviceContext& ctx, size_t index, ControllerVersion version, std::span<const uint8_t> record) {
    if (const auto p = DecodeAccessRecord(version, record))
        ctx.units[index].records.push_back(*p);
}

// The address is the number of bytes that came back. The count is of decoded entries, so empty
// slots before the stop are not included in it.
void tellWhereItStopped(DeviceContext& ctx, size_t index, uint32_t address) {
    ctx.ui.showError(QStringLiteral("Čtení záznamů se přerušilo na adrese %1. Přečteno záznamů: %2.")
                         .arg(address)
                         .arg(ctx.units[index].records.size()));
}

// The configurator reads the memory in 32-byte pieces; a record is deciphered whole (version 2)
// or as version 1 enciphers it: bytes 16..31 XORed with bytes 0..15, bytes 0..15 in 48 steps.
bool readOverBus(DeviceContext& ctx, size_t index, ControllerVersion version, uint32_t bytes) {
    const int id = ctx.units[index].id;
    const bool v1 = version == ControllerVersion::V1;
    // The result of GetRights is not checked; the level it leaves in ctx decides. Below the read
    // level, version 1 fails silently and version 2 shows a warning.
    GetRights(ctx, index, kReadLevel);
    if ((ctx.accessLevel() & bus::login::kLevelMask) < kReadLevel) {
        if (!v1)
            ctx.ui.showWarning(QStringLiteral("Nemáte oprávnění pro čtení záznamů"));
        return false;
    }
    Progress& progress = ctx.ui.progress();
    progress.setCaption(v1 ? QStringLiteral("Čtu přístupy") : QStringLiteral("Čtu záznamy"));
    // The buffer is sized to the whole record memory (65536 bytes for version 1), so ReadRecords
    // can fill it in one call. got is the byte count, and a negative result is clamped to 0.
    std::vector<uint8_t> memory(bytes);
    const int got = std::max(0, ReadRecords(ctx.bus, id, 0, memory, kReadAttempts, kAccessRecordBytes));
    const bool sealed = enciphered(ctx);
    // Only whole records are walked. With got = 70, the records at 0 and 32 are decoded and the
    // last 6 bytes are dropped.
    for (size_t at = 0; at + kAccessRecordBytes <= static_cast<size_t>(got); at += kAccessRecordBytes) {
        std::span<uint8_t> r(memory.data() + at, kAccessRecordBytes);
        // Version 1 is unsealed in reverse. Bytes 16..31 are unmasked with bytes 0..15 while those
        // are still enciphered, so the XOR must come before DecipherBlock changes them.
        if (sealed && v1) {
            for (int k = 0; k < 16; ++k)
                r[16 + k] ^= r[k];
            DecipherBlock(ctx.currentCodeTable, ctx.loginKey, r.first(16), kThreePassSteps16);
        } else if (sealed) {
            DecipherBlock(ctx.currentCodeTable, ctx.loginKey, r, kThreePassSteps32);
        }
        append(ctx, index, version, r);
    }
    // A read that returned the full memory counts as success, even if every slot in it was empty.
    if (static_cast<uint32_t>(got) >= bytes)
        return true;
    // Nothing at all from a version 2 controller ends quietly, as its firmware without a record
    // memory does; Stop is the user's own choice.
    if (progress.shown() && (v1 || got > 0))
        tellWhereItStopped(ctx, index, static_cast<uint32_t>(got));
    return false;
}

// The silent super-mode attempt comes before the stream. Blocks from a stopped or failed stream
// are still appended, but only the Complete end counts as a full read.
bool readV1OverUsb(DeviceContext& ctx, size_t index) {
    TryV1SuperMode(ctx.link);
    const V1StreamResult r = ReadV1Records(ctx.link, ctx.ui);
    for (const V1Block& b : r.blocks)
        append(ctx, index, ControllerVersion::V1, b);
    return r.end == V1StreamEnd::Complete;
}

bool readV2Direct(DeviceContext& ctx, size_t index) {
    // The records open from the read level on; the controller stays silent below it.
    if (!ReinitialiseBluetooth(ctx, index) || !GetRights(ctx, index, kReadLevel) ||
        (ctx.accessLevel() & bus::login::kLevelMask) < kReadLevel) {
        ctx.ui.showError(QStringLiteral("Chyba při inicializaci čtení dat"));
        return false;
    }
    // MemSize picks the slot count. The read succeeds only when the returned status equals
    // RecordSlotCount for this memory type.
    const int memoryType = ctx.units[index].config.MemSize;
    const ArdelSlotRead r = ReadArdel2015Records(ctx, index, memoryType);
    for (const ArdelSlot& slot : r.entries)
        append(ctx, index, ControllerVersion::V2, slot.bytes);
    return r.status == ArdelLink::RecordSlotCount(memoryType);
}

bool eraseV2(DeviceContext& ctx, size_t index) {
    const int id = ctx.units[index].id;
    const int memoryType = ctx.units[index].config.MemSize;
    // shift slows the time part of the erase gauge for memory types 1..3 and is 0 for any other
    // type. For example, with type 2 at 100 ms per step, 40 s gives 400 steps >> 2 = 100.
    const int shift = memoryType >= 1 && memoryType <= 3 ? memoryType : 0;
    Progress& progress = ctx.ui.progress();
    if (directLink(ctx, index)) {
        // Without the maintenance key file, the direct erase returns false without showing any
        // message.
        if (!SuperModeKeyFileExists())
            return false;
        if (!EnterSuperMode(ctx, index)) {
            ctx.ui.showError(kNoRights);
            return false;
        }
        progress.setCaption(QStringLiteral("Smazat záznamy"));
        progress.setSecondVisible(false);
        progress.show();
        // The progress window is shown but its gauge is not set here; the direct-link erase is
        // awaited as a whole.
        const bool ok = ArdelLinkFor(ctx, index).ArdelEraseRecords(id, memoryType);
        progress.hide();
        return ok;
    }
    if (!EnterSuperMode(ctx, index)) {
        ctx.ui.showError(kNoRights);
        return false;
    }
    if (!EraseRecords(ctx.bus, id, kEraseAnswer)) {
        ctx.ui.showError(kEraseFailed);
        return false;
    }
    // Version 2 on the bus uses 100 ms per time step, where the version 1 bus erase uses 50 ms.
    return FollowEraseProgress(ctx, id, 100, shift);
}

} // namespace

uint32_t V2RecordMemoryBytes(int memoryType) {
    return static_cast<uint32_t>(ArdelLink::RecordSlotCount(memoryType)) * kAccessRecordBytes;
}

bool FollowEraseProgress(DeviceContext& ctx, int unit, int msPerStep, int shift) {
    Progress& p = ctx.ui.progress();
    p.setCaption(QStringLiteral("Smazat záznamy"));
    p.setSecondVisible(false);
    p.setMaximum(Gauge::Main, kEraseGaugeMax);
    p.setPosition(Gauge::Main, 0);
    p.show();
    const int64_t start = ctx.clock.nowMs();
    int position = 0;
    // Each pass waits up to msPerStep for one progress answer. The loop ends when the gauge
    // reaches 255 or when the progress window has been closed.
    while (position < kEraseGaugeMax && p.shown()) {
        Reply a;
        if (ctx.bus.WaitAnswer(kEraseProgressAnswer, unit, msPerStep, a, true))
            position = std::max(position, kEraseGaugeMax - a[6]);
        const int64_t steps = ((ctx.clock.nowMs() - start) / msPerStep) >> shift;
        position = std::max<int>(position, static_cast<int>(std::min<int64_t>(steps, kEraseGaugeMax)));
        p.setPosition(Gauge::Main, position);
    }
    // Closing the window before the gauge is full returns false.
    const bool finished = position >= kEraseGaugeMax;
    p.hide();
    return finished;
}

// An index past the unit list, or an incompatible adapter, returns false while the old log is
// still kept. After that point the log is cleared even if the read then fails.
bool ReadAccessRecords(DeviceContext& ctx, size_t index, ControllerVersion version) {
    if (index >= ctx.units.size() || !compatible(ctx, version))
        return false;
    ctx.units[index].records.clear();
    // Version 1 uses its own USB block stream when that adapter is open. Otherwise it reads over
    // the bus with the fixed 64 KiB memory.
    if (version == ControllerVersion::V1)
        return ctx.link.adapterKind() == AdapterArdelV1Usb
                   ? readV1OverUsb(ctx, index)
                   : readOverBus(ctx, index, version, kV1RecordMemoryBytes);
    if (directLink(ctx, index))
        return readV2Direct(ctx, index);
    return readOverBus(ctx, index, version, V2RecordMemoryBytes(ctx.units[index].config.MemSize));
}

// Unlike the read, the erase first makes sure the link is up, before it checks compatibility.
bool EraseAccessRecords(DeviceContext& ctx, size_t index, ControllerVersion version) {
    if (index >= ctx.units.size() || !ensureLink(ctx) || !compatible(ctx, version))
        return false;
    if (version == ControllerVersion::V2)
        return eraseV2(ctx, index);
    // No EnterSuperMode call is made on this path; the result depends only on EraseV1Records
    // reporting Done.
    if (ctx.link.adapterKind() == AdapterArdelV1Usb)
        return EraseV1Records(ctx.link, ctx.ui) == V1EraseResult::Done;
    if (!EnterSuperMode(ctx, index)) {
        ctx.ui.showError(kNoRights);
        return false;
    }
    if (!EraseRecords(ctx.bus, ctx.units[index].id, kEraseAnswer)) {
        ctx.ui.showError(kEraseFailed);
        return false;
    }
    return FollowEraseProgress(ctx, ctx.units[index].id, 50, 0);
}

} // namespace vesk
